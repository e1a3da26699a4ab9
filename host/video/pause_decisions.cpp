#include "host/video/pause_decisions.h"

namespace host {

namespace {

bool contains(const platform::Rect& outer, const platform::Rect& inner)
{
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
        outer.bottom >= inner.bottom;
}

bool withinTolerance(const platform::Rect& window, const platform::Rect& area)
{
    // In 64 bits: rectangles near the int32 limits must not overflow.
    const std::int64_t t = kCoverTolerancePx;
    return window.left <= area.left + t && window.top <= area.top + t && window.right >= area.right - t &&
        window.bottom >= area.bottom - t;
}

} // namespace

CoverageVerdict DecideForegroundCoverage(bool listEmpty, bool videosPaused, const WatcherForeground& foreground,
                                         const std::vector<platform::Rect>& renderMonitors)
{
    if (listEmpty || videosPaused) {
        return CoverageVerdict::Reset;
    }
    if (!foreground.exists) {
        return CoverageVerdict::Uncovered;
    }
    const auto& cls = foreground.className;
    if (cls == u"Shell_TrayWnd" || cls == u"WorkerW" || cls == u"Progman") {
        return CoverageVerdict::Ignore;
    }
    if (foreground.toolWindow) {
        return CoverageVerdict::Ignore;
    }
    if (foreground.maximised) {
        return CoverageVerdict::Covered;
    }
    for (const auto& monitor : renderMonitors) {
        if (contains(foreground.rect, monitor)) {
            return CoverageVerdict::Covered;
        }
    }
    return CoverageVerdict::Uncovered;
}

bool ForegroundCoversMonitor(const MonitorForeground& f)
{
    if (!f.exists || f.desktopOrShell || f.className == u"Progman" || f.className == u"WorkerW" || !f.visible ||
        f.iconic) {
        return false;
    }
    if (f.zoomed) {
        return true;
    }
    if (!f.rect || !f.monitor || !f.work) {
        return false;
    }
    return withinTolerance(*f.rect, *f.work) || withinTolerance(*f.rect, *f.monitor);
}

bool MemoryOverLimit(std::int32_t limitMb, std::uint64_t tick, bool previous,
                     const std::function<std::optional<std::uint64_t>()>& readWorkingSetBytes)
{
    if (limitMb < 1) {
        return false;
    }
    if (tick % kMemoryCheckEveryTicks != 0) {
        return previous;
    }
    const auto bytes = readWorkingSetBytes();
    return bytes && (*bytes >> 20) > static_cast<std::uint64_t>(limitMb);
}

MonitorAction DecideResourceMonitorAction(bool overLimit, bool covered, bool previousOverLimit, bool previousCovered)
{
    const bool wanted = overLimit || covered;
    const bool before = previousOverLimit || previousCovered;
    if (wanted && !before) {
        return MonitorAction::PauseAndTrim;
    }
    if (!wanted && before) {
        return MonitorAction::Resume;
    }
    return MonitorAction::None;
}

} // namespace host
