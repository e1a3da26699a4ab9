#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

namespace detail {
class ModulePreload;
}

// Where the engine finds the module: a folder ("data") beside the program holding the module file and its asset
// folder, plus the entry-point arguments handed to the module unchanged.
struct EngineProject {
    static constexpr const char* kDataFolderName = "data";
    static constexpr const char* kModuleFileName = "app.so";
    static constexpr const char* kAssetFolderName = "assets";

    QString dataDir;
    QString modulePath;
    QString assetsDir;
    std::vector<std::string> arguments; // UTF-8
    // The module's diagnostic lines, each with its line end (the program's log); empty: standard error.
    std::function<void(std::string_view line)> log;
    // The module file already being opened, if any: the engine takes it instead of opening the file again.
    std::shared_ptr<detail::ModulePreload> preload;

    // `folder` is resolved against the program's own folder, never the working directory. An empty or relative
    // program folder gives a project without paths (no module is looked for).
    [[nodiscard]] static EngineProject fromProgramFolder(const QString& programDir,
                                                         std::vector<std::string> arguments = {},
                                                         const QString& folder = kDataFolderName);
};

} // namespace engine
