#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/platform/displays.h"

namespace host::platform::sim {

// One simulated monitor: what GetMonitorInfoW reports, and its device path for the desktop-wallpaper object.
struct SimMonitor {
    MonitorId id = 0;
    MonitorInfo info;
    std::u16string devicePath;
    bool readable = true;     // false: GetMonitorInfoW fails
    int readsBeforeFail = -1; // >= 0: that many reads succeed, then it fails (-1: no limit)
    std::uint32_t dpi = 96;
};

// The monitors, in enumeration order, and the desktop-wallpaper object's own device order, which tests may
// set differently. Safe from any thread.
class SimDisplays final : public Displays {
public:
    std::vector<MonitorId> enumerate() override;
    std::optional<MonitorInfo> info(MonitorId monitor) override;
    MonitorId fromPoint(Point point, Fallback fallback) override;
    MonitorId fromWindow(WindowId window, Fallback fallback) override;
    Size virtualScreenSize() override;
    Size primaryScreenSize() override;

    // test API. A device path left empty gets a made-up one.
    MonitorId addMonitor(Rect rect, Rect work, bool primary, std::u16string deviceName, std::u16string devicePath = {});
    MonitorId addMonitor(Rect rect, bool primary = false); // work area = rect, name \\.\DISPLAY<n>
    void removeMonitor(MonitorId monitor);
    void moveMonitor(MonitorId monitor, Rect rect, Rect work);
    void setReadable(MonitorId monitor, bool readable);
    void failAfterReads(MonitorId monitor, int reads);
    // The desktop-wallpaper device order, as monitor ids; monitors not named follow in enumeration order.
    void setDeviceOrder(std::vector<MonitorId> order);
    // Forces the metrics, e.g. to 0 x 0 to exercise the primary-screen fallback.
    void setVirtualScreenSizeOverride(std::optional<Size> size);
    // Lets the window system tell where a window is, for fromWindow.
    void setWindowRectLookup(std::function<std::optional<Rect>(WindowId)> lookup);

    [[nodiscard]] std::vector<SimMonitor> monitors() const;    // enumeration order
    [[nodiscard]] std::vector<SimMonitor> deviceOrder() const; // desktop-wallpaper order

private:
    [[nodiscard]] MonitorId nearest(Point point, Fallback fallback) const; // caller holds the lock

    mutable std::mutex m_mutex;
    std::vector<SimMonitor> m_monitors;
    std::vector<MonitorId> m_deviceOrder;
    std::optional<Size> m_virtualOverride;
    std::function<std::optional<Rect>(WindowId)> m_windowRect;
    MonitorId m_nextId = 0x1000;
    int m_added = 0;
};

} // namespace host::platform::sim
