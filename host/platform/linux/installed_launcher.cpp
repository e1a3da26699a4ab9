#include "host/platform/linux/installed_launcher.h"

#include <QDir>
#include <QFileInfo>

namespace host::platform::linux_desktop {

QString InstalledLauncherPath(const QString& programPath, const QString& launcherFromProgram)
{
    if (programPath.isEmpty() || launcherFromProgram.isEmpty()) {
        return programPath;
    }
    const QFileInfo program(programPath);
    const QFileInfo launcher(QDir::cleanPath(program.absoluteDir().filePath(launcherFromProgram)));
    if (!launcher.isSymLink()) {
        return programPath;
    }
    const QString target = launcher.canonicalFilePath();
    if (target.isEmpty() || target != program.canonicalFilePath()) {
        return programPath;
    }
    return launcher.absoluteFilePath();
}

} // namespace host::platform::linux_desktop
