#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <string>

#include "host/platform/platform.h"

namespace host::platform::mpv {
class MpvMediaPlatform;
}

namespace host::platform {
class DebugOutput;
}

namespace host::platform::x11 {

class X11Connection;
class X11Displays;
class X11WindowSystem;
class X11Wallpapers;
class UserFileRegistry;

// The live Linux desktop behind the host: every platform service of the Linux program. In an X11 session the
// desktop is dressed on X11; in a Wayland session (XWayland's root is never seen there) still pictures work
// only through a desktop's own background settings (GNOME, KDE Plasma, ...); on GNOME the render windows go
// through XWayland (whose monitors are then the ones used), elsewhere the monitors come from Qt and everything
// else fails as the host's replies say. Needs the QGuiApplication; made and used on the platform thread.
class LiveDesktop {
public:
    struct Options {
        QString displayName;  // empty: $DISPLAY
        QString registryFile; // empty: $XDG_CONFIG_HOME/dusklane/registry.json
        QString stateFile;    // empty: $XDG_STATE_HOME/dusklane/desktop-wallpaper.json
        QString tempFolder;   // empty: $XDG_CACHE_HOME/dusklane/tmp
        // The desktop whose own background is also set, by its name in XDG_CURRENT_DESKTOP (GNOME, MATE,
        // X-Cinnamon, XFCE, KDE); empty: the session's, when detectDesktop.
        QString desktop;
        bool detectDesktop = true;
        std::string videoOutput; // libmpv's vo; empty: $DUSKLANE_VIDEO_OUTPUT, else DefaultVideoOutput()
        bool audio = true;
        std::optional<bool> waylandSession; // empty: XDG_SESSION_TYPE says

        DebugOutput* log = nullptr; // the desktop's own lines (a damaged per-user file); null: standard error
    };
    explicit LiveDesktop(Options options);
    ~LiveDesktop();
    LiveDesktop(const LiveDesktop&) = delete;
    LiveDesktop& operator=(const LiveDesktop&) = delete;

    [[nodiscard]] Platform& platform() { return m_platform; }
    [[nodiscard]] Registry& registry();
    [[nodiscard]] bool hasX() const { return m_connection != nullptr; }
    [[nodiscard]] X11WindowSystem* x11Windows() { return m_x11Windows; }
    [[nodiscard]] X11Wallpapers& wallpapers() { return *m_wallpapers; }

    // What does not work in this session, for one line to the user; empty when everything does.
    [[nodiscard]] QString unavailableFeatures() const;

private:
    struct Parts;
    Options m_options;
    std::unique_ptr<X11Connection> m_connection;
    std::unique_ptr<Parts> m_parts;
    X11WindowSystem* m_x11Windows = nullptr;
    X11Wallpapers* m_wallpapers = nullptr;
    bool m_rootShown = true; // false under a Wayland compositor, which never shows XWayland's root
    Platform m_platform;
};

} // namespace host::platform::x11
