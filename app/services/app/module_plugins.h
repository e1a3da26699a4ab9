#pragma once

#include "engine/api/plugin_registry.h"
#include "engine/api/plugins/file_dialog.h"
#include "engine/api/plugins/video_thumbnail.h"

#include <QCoroTask>

#include <optional>
#include <string>
#include <vector>

namespace app::services {

// The host's plugin registry as the module's entry point received it (filled by the host right after the entry
// point returned). Null outside the program, in tests.
void setPluginRegistry(engine::PluginRegistry* registry);
[[nodiscard]] engine::PluginRegistry* pluginRegistry();

// The host's facility of type T (engine/api/plugins/), or null when there is no registry or it was not registered.
template <class T>
[[nodiscard]] T* facility()
{
    engine::PluginRegistry* registry = pluginRegistry();
    return registry ? registry->find<T>() : nullptr;
}

// The file-open dialog as an await: the chosen paths (UTF-8), empty when cancelled or without the facility.
// Resumes on a later turn of the event loop.
QCoro::Task<std::vector<std::string>> chooseFiles(engine::FileDialog::Options options);

// A JPEG still of a video as an await: the written path, or nothing (no facility, no still).
QCoro::Task<std::optional<std::string>> makeVideoStill(engine::VideoThumbnail::Request request);

} // namespace app::services
