/*
 * Resolves the folders the module uses: a path stored by a setter wins, and an empty one falls
 * back to a default. Defaults are worked out again on each call, from the environment or the
 * program's own folder, so nothing is cached and an override counts from the next getter call.
 * Setting an empty path therefore undoes an override.
 */
#include "kit/core/standard_folders.h"

#include "kit/core/singleton.h"

#include <QCoreApplication>
#include <QDir>

namespace app::kit {

StandardFolders& StandardFolders::instance()
{
    return singleton<StandardFolders>();
}

QString StandardFolders::applicationSupport() const
{
    return m_applicationSupport.isEmpty() ? defaultApplicationSupport() : m_applicationSupport;
}

QString StandardFolders::temporary() const
{
    return m_temporary.isEmpty() ? defaultTemporary() : m_temporary;
}

QString StandardFolders::cache() const
{
    return m_cache.isEmpty() ? defaultCache() : m_cache;
}

QString StandardFolders::assets() const
{
    if (!m_assets.isEmpty()) {
        return m_assets;
    }
    // Needs the QCoreApplication to exist, as the program's folder is not known before it.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/data/assets"));
}

QString StandardFolders::defaultApplicationSupport()
{
    // A relative XDG_DATA_HOME is invalid and must be ignored.
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base)) {
        base = QDir::homePath() + QStringLiteral("/.local/share");
    }
    return QDir::cleanPath(base + QStringLiteral("/dusklane"));
}

QString StandardFolders::defaultCache()
{
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base)) {
        base = QDir::homePath() + QStringLiteral("/.cache");
    }
    return QDir::cleanPath(base + QStringLiteral("/dusklane"));
}

QString StandardFolders::defaultTemporary()
{
    // Not QDir::tempPath(): it gives nothing for a $TMPDIR that does not exist yet.
    const QString tmp = qEnvironmentVariable("TMPDIR");
    // A TMPDIR of "/var/tmp/" gives "/var/tmp", while a relative "build/tmp" gives "/tmp".
    return QDir::cleanPath(tmp.isEmpty() || QDir::isRelativePath(tmp) ? QStringLiteral("/tmp") : tmp);
}

} // namespace app::kit
