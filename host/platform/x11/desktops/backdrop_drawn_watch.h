#pragma once

#include <QString>

#include <chrono>
#include <memory>

namespace host::platform::x11 {

class X11Connection;

// xfdesktop names its picture in the root's _XROOTPMAP_ID again each time it has drawn a monitor's
// backdrop. It does not survive a backdrop that changes while it still loads the last one, so its writers
// wait for that between changes. Watches from a connection of its own, from construction on.
class BackdropDrawnWatch {
public:
    // Inert without an X server (empty name: $DISPLAY).
    explicit BackdropDrawnWatch(const QString& displayName);
    ~BackdropDrawnWatch();
    BackdropDrawnWatch(const BackdropDrawnWatch&) = delete;
    BackdropDrawnWatch& operator=(const BackdropDrawnWatch&) = delete;

    // The workspace shown (_NET_CURRENT_DESKTOP); 0 when unknown.
    [[nodiscard]] int currentWorkspace() const;
    // Returns once xfdesktop has drawn since the last wait (or construction) and then stayed quiet for `quiet`
    // (it draws a burst of changes in one or a few goes), or after the timeout.
    void waitForDrawn(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout);

private:
    std::unique_ptr<X11Connection> m_connection;
    unsigned long m_property = 0;
};

} // namespace host::platform::x11
