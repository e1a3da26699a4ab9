#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/platform/geometry.h"

namespace host {

// What the foreground watcher knows of the foreground window.
struct WatcherForeground {
    bool exists = false;
    std::u16string className;
    bool toolWindow = false; // WS_EX_TOOLWINDOW
    bool maximised = false;  // GetWindowPlacement gives SW_SHOWMAXIMIZED
    platform::Rect rect;
};

enum class CoverageVerdict {
    Reset,     // nothing to watch (no render windows, or the videos are paused by someone else)
    Ignore,    // the shell itself or a tool window: nothing changes
    Covered,   // pause, unless the watcher already did
    Uncovered, // resume, if the watcher had paused
};

// The monitors are those of the render windows (a window without a monitor is left out).
[[nodiscard]] CoverageVerdict DecideForegroundCoverage(bool listEmpty, bool videosPaused,
                                                       const WatcherForeground& foreground,
                                                       const std::vector<platform::Rect>& renderMonitors);

// What the resource monitor knows of the foreground window.
struct MonitorForeground {
    bool exists = false;
    bool desktopOrShell = false; // the desktop window or the shell window
    std::u16string className;
    bool visible = false;
    bool iconic = false;
    bool zoomed = false;
    std::optional<platform::Rect> rect;    // nothing: GetWindowRect failed
    std::optional<platform::Rect> monitor; // its nearest monitor's full rectangle
    std::optional<platform::Rect> work;    // and work area
};

inline constexpr std::int32_t kCoverTolerancePx = 10;
inline constexpr std::int32_t kMemoryCheckEveryTicks = 5;

// Whether the foreground window covers its monitor, within 10 pixels of the work area or the full rectangle.
[[nodiscard]] bool ForegroundCoversMonitor(const MonitorForeground& foreground);

// The memory check of one pass: read on every fifth tick (tick 0 included), else the previous value.
[[nodiscard]] bool MemoryOverLimit(std::int32_t limitMb, std::uint64_t tick, bool previous,
                                   const std::function<std::optional<std::uint64_t>()>& readWorkingSetBytes);

enum class MonitorAction { None, PauseAndTrim, Resume };

// Acts only on a change of the monitor's own state.
[[nodiscard]] MonitorAction DecideResourceMonitorAction(bool overLimit, bool covered, bool previousOverLimit,
                                                        bool previousCovered);

} // namespace host
