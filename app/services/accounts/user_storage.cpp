/*
 * Turns a user id into a folder tree of that user's own and hands out the paths inside it. init
 * stores the hash and the base path before it first suspends, so the path methods answer at once,
 * and sets the ready flag after the folders are made. m_baseDir is the shared selection: the path
 * methods build on it, reset clears it, and a suspended init compares it with its own folder to
 * learn whether it is still current.
 */
#include "services/accounts/user_storage.h"

#include "kit/core/failure.h"
#include "kit/core/file_ops.h"
#include "kit/core/hex_hash.h"
#include "kit/core/log.h"
#include "kit/core/singleton.h"
#include "kit/core/standard_folders.h"
#include "services/library/asset_manifest_service.h"

#include <QPointer>

namespace app::services {

UserStorage& UserStorage::instance()
{
    return kit::singleton<UserStorage>();
}

QString UserStorage::hashName(const QString& text)
{
    return kit::sha256Hex(text);
}

QCoro::Task<> UserStorage::init(QString userId)
{
    QPointer guard(this);
    m_userHash = hashName(userId);
    m_baseDir = kit::StandardFolders::instance().applicationSupport() + QStringLiteral("/.sys/runtime/") + *m_userHash;
    // This call's own copy of the path: m_baseDir can change or be cleared during the awaits
    // below, and the object itself may be gone.
    const QString base = *m_baseDir;

    // Started together, awaited together.
    auto config = kit::createFolders(base + QStringLiteral("/data/config"));
    auto res = kit::createFolders(base + QStringLiteral("/data/assets/res"));
    auto render = kit::createFolders(base + QStringLiteral("/data/.cache/render"));
    std::exception_ptr failure;
    // Every task is awaited even after one has thrown, so none is left running when init ends. If
    // several fail, the first in the order config, res, render is rethrown.
    for (auto* task : {&config, &res, &render}) {
        try {
            co_await std::move(*task);
        } catch (...) {
            if (!failure) {
                failure = std::current_exception();
            }
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    // A reset or another user's init while the folders were being made has moved the selection on; marking it
    // ready now would claim folders that this init did not make (or no folder at all).
    if (guard && m_baseDir == base) {
        m_isReady = true;
    }
}

void UserStorage::reset()
{
    m_userHash.reset();
    m_baseDir.reset();
    m_isReady = false;
    AssetManifestService::instance().clearCache();
    kit::logLine(QStringLiteral("[UserStorage] Reset realizado."));
}

QString UserStorage::underBase(const QString& relative) const
{
    return m_baseDir ? *m_baseDir + QLatin1Char('/') + relative : QString();
}

QString UserStorage::configDir() const
{
    return underBase(QStringLiteral("data/config"));
}

QString UserStorage::prefPath() const
{
    return underBase(QStringLiteral("data/config/pref.dat"));
}

QString UserStorage::statePath() const
{
    return underBase(QStringLiteral("data/config/state.dat"));
}

QString UserStorage::libraryPath() const
{
    return underBase(QStringLiteral("data/config/lib.dat"));
}

QString UserStorage::personalPath() const
{
    return underBase(QStringLiteral("data/config/personal.dat"));
}

QString UserStorage::resDir() const
{
    return underBase(QStringLiteral("data/assets/res"));
}

QString UserStorage::assetPath(const QString& wallpaperId, const QString& extension) const
{
    // Without this check resDir() would be empty and the result would be a path at the file system
    // root, such as "/<hash>.jpg".
    if (!m_baseDir) {
        return {};
    }
    // Both "jpg" and ".jpg" end up as ".jpg"; an empty extension becomes a lone ".". The id is
    // hashed, so a slash in it cannot add a folder level.
    const QString ext = extension.startsWith(QLatin1Char('.')) ? extension : QLatin1Char('.') + extension;
    return resDir() + QLatin1Char('/') + hashName(wallpaperId) + ext;
}

QString UserStorage::manifestPath() const
{
    if (!m_baseDir) {
        throw kit::Failure(QStringLiteral("No user folder is selected"));
    }
    return *m_baseDir + QStringLiteral("/manifest.dat");
}

} // namespace app::services
