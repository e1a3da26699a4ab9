/*
 * Gives the application's data and temporary folder paths, taking an override when one is set and
 * working out the default at each call otherwise. The paths are only put together here; no folder
 * is created.
 */
#include "kit/standard_folders.h"

#include "kit/singleton.h"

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

QString StandardFolders::defaultApplicationSupport()
{
    // A relative XDG_DATA_HOME is invalid and must be ignored.
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // With /srv/data the result is /srv/data/dusklane; unset or with "data" it is
    // .local/share/dusklane in the home folder.
    if (base.isEmpty() || QDir::isRelativePath(base)) {
        base = QDir::homePath() + QStringLiteral("/.local/share");
    }
    return QDir::cleanPath(base + QStringLiteral("/dusklane"));
}

QString StandardFolders::defaultTemporary()
{
    return QDir::cleanPath(QDir::tempPath());
}

} // namespace app::kit
