#pragma once

#include <cstdint>
#include <string>

#include "host/platform/geometry.h"

namespace host {

// One monitor as the host reports it; its position in ListMonitors is the monitor index everywhere.
struct MonitorInfoEntry {
    std::string name; // display device name, UTF-8
    bool isPrimary = false;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t left = 0;
    std::int32_t top = 0;

    [[nodiscard]] platform::Rect rect() const { return {left, top, left + width, top + height}; }
};

} // namespace host
