#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/platform/geometry.h"
#include "host/platform/window_id.h"

namespace host::platform {

// Opaque monitor handle (HMONITOR); 0 is none.
using MonitorId = std::uint64_t;

// MONITORINFOEXW.
struct MonitorInfo {
    std::u16string deviceName; // szDevice, e.g. \\.\DISPLAY1
    Rect rect;                 // rcMonitor
    Rect work;                 // rcWork
    bool primary = false;      // MONITORINFOF_PRIMARY
};

// The display layout. Safe from any thread.
class Displays {
public:
    virtual ~Displays() = default;

    // EnumDisplayMonitors(NULL, NULL) in its order.
    [[nodiscard]] virtual std::vector<MonitorId> enumerate() = 0;
    // GetMonitorInfoW; nothing when the information cannot be read.
    [[nodiscard]] virtual std::optional<MonitorInfo> info(MonitorId monitor) = 0;

    enum class Fallback { Null, Nearest }; // MONITOR_DEFAULTTONULL / MONITOR_DEFAULTTONEAREST
    [[nodiscard]] virtual MonitorId fromPoint(Point point, Fallback fallback) = 0;
    [[nodiscard]] virtual MonitorId fromWindow(WindowId window, Fallback fallback) = 0;

    // GetSystemMetrics(SM_CXVIRTUALSCREEN / SM_CYVIRTUALSCREEN) and (SM_CXSCREEN / SM_CYSCREEN).
    [[nodiscard]] virtual Size virtualScreenSize() = 0;
    [[nodiscard]] virtual Size primaryScreenSize() = 0;
};

} // namespace host::platform
