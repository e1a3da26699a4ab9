#include "engine/engine_project.h"

#include <QDir>

namespace engine {

EngineProject EngineProject::fromProgramFolder(const QString& programDir, std::vector<std::string> arguments,
                                               const QString& folder)
{
    const QDir data(QDir(programDir).absoluteFilePath(folder));
    EngineProject project;
    project.dataDir = QDir::cleanPath(data.absolutePath());
    project.modulePath = QDir::cleanPath(data.absoluteFilePath(kModuleFileName));
    project.assetsDir = QDir::cleanPath(data.absoluteFilePath(kAssetFolderName));
    project.arguments = std::move(arguments);
    return project;
}

} // namespace engine
