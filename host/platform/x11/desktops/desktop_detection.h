#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "host/platform/x11/desktops/desktop_background.h"

namespace host::platform::x11 {

// The session the program runs in: the desktops it names (XDG_CURRENT_DESKTOP, ':'-separated) and which
// session-bus names have an owner (what is running).
struct DesktopSession {
    QStringList names;
    std::function<bool(const QString& busName)> running;
    QString displayName; // the X server the desktop draws on; empty: $DISPLAY

    // This process's session.
    static DesktopSession current();
};

// The background of the desktop the session runs, by the first desktop it names that we know (GNOME, MATE,
// Cinnamon, XFCE, KDE); a session that names none of them is looked at for a running xfdesktop or Plasma
// shell. Null: nothing draws over the root window that we know of.
std::unique_ptr<DesktopBackground> DetectDesktopBackground(const DesktopSession& session);

} // namespace host::platform::x11
