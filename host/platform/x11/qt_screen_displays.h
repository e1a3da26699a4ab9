#pragma once

#include <memory>

#include "host/platform/displays.h"

namespace host::platform::x11 {

// The monitors as Qt sees them, for a session without an X server; device pixels, primary first. Needs the
// QGuiApplication; Qt's screens are read on the thread that owns them, so the list is kept as of the
// last change and read under a lock from any thread.
class QtScreenDisplays final : public Displays {
public:
    QtScreenDisplays();
    ~QtScreenDisplays() override;

    std::vector<MonitorId> enumerate() override;
    std::optional<MonitorInfo> info(MonitorId monitor) override;
    MonitorId fromPoint(Point point, Fallback fallback) override;
    MonitorId fromWindow(WindowId window, Fallback fallback) override;
    Size virtualScreenSize() override;
    Size primaryScreenSize() override;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace host::platform::x11
