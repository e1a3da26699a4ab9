#pragma once

#include <array>
#include <cstdint>

#include "host/host_timings.h"
#include "host/video/video_engine_state.h"
#include "platform/platform.h"

namespace host {

// The per-monitor temporary bitmaps alternate between two names: one table of counters per kind of file,
// indexed by monitor position mod 16. Platform thread only.
struct TempImageCounters {
    std::array<std::uint32_t, 16> layoutBitmaps{}; // dkl_temp_monitor_<pos>_<n>.bmp
    std::array<std::uint32_t, 16> monitorImages{}; // dkl_temp_monitor_image_<pos>_<n>.bmp
};

// What the host keeps per process: the platform it runs on and the state its engines share. One object per
// host instance, never a global, so a test can make a fresh one (or two, for a second instance).
struct HostContext {
    explicit HostContext(platform::Platform& p) : platform(p) { }
    HostContext(const HostContext&) = delete;
    HostContext& operator=(const HostContext&) = delete;

    platform::Platform& platform;

    // still-image engine state
    TempImageCounters tempImageCounters;

    // video engine state
    HostTimings timings; // may be shrunk by tests before the engines start
    VideoEngineState video{timings};
};

} // namespace host
