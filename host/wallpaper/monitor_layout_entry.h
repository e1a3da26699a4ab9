#pragma once

#include <cstdint>
#include <string>

#include "engine/api/wallpaper_mode_name.h"

namespace host {

// One element of a per-monitor layout as the UI module sends it ("layout" of applyPerMonitorLayout),
// with the channel's defaults.
struct MonitorLayoutEntry {
    std::int32_t monitorIndex = 0; // monitor position (ListMonitors order)
    std::string type = "none";     // "video", "image" or "none"
    std::string path;              // UTF-8, as received
    std::string mode = std::string(engine::modeName(engine::WallpaperMode::Stretch));
    double zoom = 1.0;
    std::int32_t offsetX = 0;
    std::int32_t offsetY = 0;
    double playbackSpeed = 1.0;
    bool isMuted = true;
    double volume = 1.0;
};

} // namespace host
