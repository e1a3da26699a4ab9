#include "host/platform/x11/desktops/desktop_detection.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include "host/platform/x11/desktops/cinnamon_background.h"
#include "host/platform/x11/desktops/gnome_background.h"
#include "host/platform/x11/desktops/mate_background.h"
#include "host/platform/x11/desktops/plasma_wallpaper.h"
#include "host/platform/x11/desktops/xfce_backdrop.h"

namespace host::platform::x11 {

namespace {

std::unique_ptr<DesktopBackground> ByName(const QString& name, const QString& displayName)
{
    const auto is = [&](const char* known) { return name.compare(QLatin1String(known), Qt::CaseInsensitive) == 0; };
    if (is("GNOME")) {
        return std::make_unique<GSettingsBackground>(GnomeBackgroundKeys());
    }
    if (is("MATE")) {
        return std::make_unique<GSettingsBackground>(MateBackgroundKeys());
    }
    if (is("X-Cinnamon") || is("Cinnamon")) {
        return std::make_unique<GSettingsBackground>(CinnamonBackgroundKeys());
    }
    if (is("XFCE")) {
        return std::make_unique<XfceBackdrop>(displayName);
    }
    if (is("KDE")) {
        return std::make_unique<PlasmaWallpaper>();
    }
    return nullptr;
}

} // namespace

DesktopSession DesktopSession::current()
{
    DesktopSession session;
    session.names = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(':', Qt::SkipEmptyParts);
    session.running = [](const QString& busName) {
        const QDBusConnection bus = QDBusConnection::sessionBus();
        return bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(busName).value();
    };
    return session;
}

std::unique_ptr<DesktopBackground> DetectDesktopBackground(const DesktopSession& session)
{
    for (const QString& name : session.names) {
        if (auto background = ByName(name, session.displayName)) {
            return background;
        }
    }
    if (session.running) {
        if (session.running("org.xfce.xfdesktop")) {
            return std::make_unique<XfceBackdrop>(session.displayName);
        }
        if (session.running("org.kde.plasmashell")) {
            return std::make_unique<PlasmaWallpaper>();
        }
    }
    return nullptr;
}

} // namespace host::platform::x11
