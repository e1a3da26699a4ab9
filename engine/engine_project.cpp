#include "engine/engine_project.h"

#include <QDir>

namespace engine {

EngineProject EngineProject::fromProgramFolder(const QString& programDir, std::vector<std::string> arguments,
                                               const QString& folder)
{
    EngineProject project;
    project.arguments = std::move(arguments);
    // Without the program's own folder there is nowhere to look: a relative or empty one would be taken
    // from the working directory, where anyone may have put a module.
    if (programDir.isEmpty() || QDir::isRelativePath(programDir)) {
        return project;
    }
    const QDir data(QDir(programDir).absoluteFilePath(folder));
    project.dataDir = QDir::cleanPath(data.absolutePath());
    project.modulePath = QDir::cleanPath(data.absoluteFilePath(kModuleFileName));
    project.assetsDir = QDir::cleanPath(data.absoluteFilePath(kAssetFolderName));
    return project;
}

} // namespace engine
