#include "services/library/asset_manifest_service.h"

#include "kit/core/failure.h"
#include "kit/core/file_ops.h"
#include "kit/core/json.h"
#include "kit/core/json_read.h"
#include "kit/core/log.h"
#include "kit/core/serial_file_writer.h"
#include "services/accounts/user_storage.h"

#include <QPointer>
#include <QRegularExpression>

namespace app::services {

namespace {
const QString kComponent = QStringLiteral("AssetManifestService");

bool isSafeExtension(const QString& extension)
{
    static const QRegularExpression pattern(QStringLiteral("^\\.[a-z0-9]{1,5}$"));
    return pattern.match(extension).hasMatch();
}
} // namespace

AssetManifestService& AssetManifestService::instance()
{
    return kit::singleton<AssetManifestService>();
}

QCoro::Task<kit::Json> AssetManifestService::load()
{
    // Always a copy: QCoro moves from an lvalue given to co_return, which would empty the cache.
    if (m_cache) {
        co_return kit::Json(*m_cache);
    }
    UserStorage& storage = UserStorage::instance();
    if (!storage.isReady()) {
        co_return kit::Json::object();
    }
    QPointer guard(this);
    const quint64 generation = m_generation;
    const QString path = storage.manifestPath();

    kit::Json map = kit::Json::object();
    QString error;
    try {
        auto checking = kit::ownFileExists(path);
        if (co_await std::move(checking)) {
            auto reading = kit::readWholeFile(path);
            const QByteArray bytes = co_await std::move(reading);
            map = kit::expectObject(kit::parseJson(bytes));
        }
    } catch (const std::exception& e) {
        error = kit::errorText(e);
    }
    if (!error.isEmpty()) {
        kit::logLine(QStringLiteral("[AssetManifestService] Erro ao ler manifesto: ") + error);
        // The next save replaces the file; keep the old one for whoever wants to look at it.
        auto moving = kit::moveAside(path, kComponent);
        co_await std::move(moving);
    }
    if (!guard || generation != m_generation) {
        co_return map;
    }
    if (!m_cache) {
        m_cache = std::move(map);
    }
    co_return kit::Json(*m_cache);
}

QCoro::Task<std::optional<QString>> AssetManifestService::getExtension(QString wallpaperId)
{
    const kit::Json map = co_await load();
    const kit::Json* entry = kit::presentMember(map, UserStorage::hashName(wallpaperId).toStdString());
    if (!entry) {
        co_return std::nullopt;
    }
    kit::expectKind(*entry, kit::JsonKind::Object, wallpaperId.toStdString());
    const std::optional<QString> extension = kit::optionalText(*entry, "ext");
    if (extension && !isSafeExtension(*extension)) {
        co_return std::nullopt;
    }
    co_return extension;
}

QCoro::Task<> AssetManifestService::put(QString wallpaperId, QString extension)
{
    QPointer guard(this);
    const quint64 generation = m_generation;
    co_await load();
    // A change meant for a user who has signed out in the meantime is not written into the next user's file.
    if (!guard || generation != m_generation) {
        co_return;
    }
    if (m_cache) {
        (*m_cache)[UserStorage::hashName(wallpaperId).toStdString()] =
            kit::Json{{"id", wallpaperId}, {"ext", extension}};
    }
    co_await save();
}

QCoro::Task<> AssetManifestService::remove(QString wallpaperId)
{
    QPointer guard(this);
    const quint64 generation = m_generation;
    co_await load();
    if (!guard || generation != m_generation) {
        co_return;
    }
    if (m_cache) {
        m_cache->erase(UserStorage::hashName(wallpaperId).toStdString());
    }
    co_await save();
}

QCoro::Task<> AssetManifestService::save()
{
    UserStorage& storage = UserStorage::instance();
    if (!storage.isReady()) {
        co_return;
    }
    // The content is taken now: the path belongs to the current user, and so must the map written to it.
    const QByteArray bytes = kit::toCompactJson(m_cache ? *m_cache : kit::Json::object());
    auto writing = kit::SerialFileWriter::instance().write(storage.manifestPath(), bytes);
    co_await std::move(writing);
}

void AssetManifestService::clearCache()
{
    m_cache.reset();
    ++m_generation;
}

} // namespace app::services
