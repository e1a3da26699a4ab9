// The personal imports of InstalledController: the user's own files, remembered by path in personal.dat.
#include "services/library/installed_controller.h"

#include "kit/core/async.h"
#include "kit/core/failure.h"
#include "kit/core/file_ops.h"
#include "kit/core/log.h"
#include "kit/core/serial_file_writer.h"
#include "services/accounts/user_storage.h"
#include "services/library/detail/library_files.h"

#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <exception>

namespace app::services {

namespace {
const QString kComponent = QStringLiteral("InstalledController");
}

// Publishes the stored imports whose files still exist and, when some were dropped, writes the
// shorter list back. When storage is not ready or the file is absent, m_personal stays as it was.
QCoro::Task<> InstalledController::loadPersonalWallpapers()
{
    UserStorage& storage = UserStorage::instance();
    if (!storage.isReady()) {
        co_return;
    }
    QPointer guard(this);
    const quint64 epoch = m_epoch;
    // Taken before the first wait, so a failure further down moves aside the file that was read,
    // even if another user has signed in by then.
    const QString path = storage.personalPath();
    // Carries the failure out of the catch block, because co_await is not allowed inside a
    // handler.
    QString error;
    bool dropped = false;
    try {
        auto checking = kit::ownFileExists(path);
        if (!co_await std::move(checking)) {
            co_return;
        }
        auto reading = kit::readWholeFile(path);
        const QByteArray bytes = co_await std::move(reading);
        const std::vector<PersonalWallpaperModel> records = detail::decodePersonalWallpapers(bytes);
        // One disk lookup per record, so the loop runs off the UI thread on its own copy of the
        // list. The stored order is kept.
        auto probing = kit::runInThreadPool([records] {
            std::vector<PersonalWallpaperModel> present;
            for (const auto& record : records) {
                if (QFileInfo::exists(record.filePath)) {
                    present.push_back(record);
                }
            }
            return present;
        });
        std::vector<PersonalWallpaperModel> present = co_await std::move(probing);
        // guard comes first, since m_epoch cannot be read once the controller is gone.
        if (!guard || epoch != m_epoch) {
            co_return;
        }
        // Comparing counts is enough because the probe can only leave records out: 5 read and 4
        // present gives true.
        dropped = present.size() != records.size();
        m_personal.publish(std::move(present));
    } catch (const std::exception& e) {
        error = kit::errorText(e);
    }
    if (!error.isEmpty()) {
        kit::logLine(QStringLiteral("Error loading personal wallpapers: ") + error);
        // Nothing was loaded; the next import must not replace the user's whole list with one entry.
        auto moving = kit::moveAside(path, kComponent);
        co_await std::move(moving);
        co_return;
    }
    if (dropped) {
        co_await savePersonalWallpapers();
    }
}

// Failures are caught here and do not reach the caller, so a published change stays on screen even
// when the write fails.
QCoro::Task<> InstalledController::savePersonalWallpapers()
{
    UserStorage& storage = UserStorage::instance();
    if (!storage.isReady()) {
        co_return;
    }
    QPointer guard(this);
    const quint64 epoch = m_epoch;
    // Encodes m_personal as it stands when the writer calls this, not as it was when the save was
    // requested. After an epoch change it gives no content, because m_personal may by then hold
    // another user's list.
    kit::SerialFileWriter::Producer produce = [guard, epoch]() -> std::optional<QByteArray> {
        if (!guard || guard->m_epoch != epoch) {
            return std::nullopt;
        }
        return detail::encodePersonalWallpapers(guard->m_personal.value());
    };
    try {
        auto writing = kit::SerialFileWriter::instance().write(storage.personalPath(), std::move(produce));
        co_await std::move(writing);
    } catch (const std::exception& e) {
        kit::logLine(QStringLiteral("Error saving personal wallpapers: ") + kit::errorText(e));
        // The list on screen would be gone at the next start (a full disk, a folder in the file's place).
        if (guard && guard->m_epoch == epoch) {
            m_errorMessage.set(QStringLiteral("Não foi possível salvar seus wallpapers pessoais. As últimas "
                                              "mudanças não estarão lá no próximo início."));
        }
    }
}

QCoro::Task<> InstalledController::addPersonalWallpaper(QString filePath)
{
    QPointer guard(this);
    const quint64 epoch = m_epoch;
    // isFile() turns away folders as well as missing paths.
    auto checking = kit::runInThreadPool([filePath] { return QFileInfo(filePath).isFile(); });
    const bool exists = co_await std::move(checking);
    if (!exists || !guard || epoch != m_epoch) {
        co_return;
    }
    // Looked at after the wait, so two imports of one file started together still keep one entry.
    const PersonalWallpaperModel record = PersonalWallpaperModel::fromPath(filePath);
    const auto& current = m_personal.value();
    if (std::any_of(current.begin(), current.end(), [&](const auto& other) { return other.isSameAs(record); })) {
        co_return;
    }
    // The new list is built in full before publishing, because current may refer to the value that
    // publish() replaces. Importing C into [B, A] gives [C, B, A].
    std::vector<PersonalWallpaperModel> records;
    records.reserve(current.size() + 1);
    records.push_back(record);
    records.insert(records.end(), current.begin(), current.end());
    m_personal.publish(std::move(records));
    co_await savePersonalWallpapers();
}

// No wait comes before the publish, so no guard or epoch check is needed here. An unknown id
// removes nothing, yet the list is still published and saved.
QCoro::Task<> InstalledController::removePersonalWallpaper(QString id)
{
    std::vector<PersonalWallpaperModel> records = m_personal.value();
    std::erase_if(records, [&](const PersonalWallpaperModel& record) { return record.id == id; });
    m_personal.publish(std::move(records));
    co_await savePersonalWallpapers();
}

} // namespace app::services
