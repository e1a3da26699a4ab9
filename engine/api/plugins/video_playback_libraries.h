#pragma once

#include "engine/api/plugins/plugin_facility.h"
#include "engine/api/plugins/plugin_names.h"

#include <string>

namespace engine {

// The native video playback libraries the video output builds on: whether they are present, and their version.
class VideoPlaybackLibraries : public PluginFacility {
public:
    static constexpr std::string_view kRegistrationName = kVideoPlaybackLibrariesPlugin;

    // available(): whether the libraries are present.
    [[nodiscard]] virtual std::string version() const = 0;
};

} // namespace engine
