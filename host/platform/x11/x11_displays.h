#pragma once

#include "host/platform/displays.h"

namespace host::platform::x11 {

class X11Connection;

// The monitors of the X screen from RandR. A monitor's handle is its first output's id and its device name
// the output's name (DUMMY0, HDMI-1, ...), both stable while the output exists and across runs. Order: the
// primary monitor first, then the others in RandR's order of their outputs. The work area is the window
// manager's _NET_WORKAREA cut to the monitor. Read fresh on every call.
class X11Displays final : public Displays {
public:
    explicit X11Displays(X11Connection& connection) : m_connection(connection) { }

    std::vector<MonitorId> enumerate() override;
    std::optional<MonitorInfo> info(MonitorId monitor) override;
    MonitorId fromPoint(Point point, Fallback fallback) override;
    MonitorId fromWindow(WindowId window, Fallback fallback) override;
    Size virtualScreenSize() override;
    Size primaryScreenSize() override;

    struct Monitor {
        MonitorId id = 0;
        MonitorInfo info;
    };
    [[nodiscard]] std::vector<Monitor> monitors();
    [[nodiscard]] Rect virtualScreen(); // the box around every monitor

    // The monitor a rectangle lies on most (fallback Null: none without overlap; Nearest: the closest).
    [[nodiscard]] static MonitorId monitorForRect(const std::vector<Monitor>& monitors, Rect rect, Fallback fallback);

private:
    X11Connection& m_connection;
};

} // namespace host::platform::x11
