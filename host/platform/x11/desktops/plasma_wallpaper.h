#pragma once

#include "host/platform/x11/desktops/desktop_background.h"

namespace host::platform::x11 {

// KDE Plasma: its desktop scripting interface (org.kde.plasmashell /PlasmaShell evaluateScript on the
// session bus) sets the image wallpaper of every desktop containment, each by the geometry of its screen.
// Plasma has no placement over all monitors: a spanned picture comes to it cut per monitor.
class PlasmaWallpaper final : public DesktopBackground {
public:
    [[nodiscard]] QString name() const override { return QStringLiteral("KDE Plasma"); }
    [[nodiscard]] bool perMonitor() const override { return true; }
    [[nodiscard]] bool spans() const override { return false; }
    // Plasma's desktop shell draws the wallpaper in its own window above ours; a video there needs a
    // wallpaper plugin of Plasma's.
    [[nodiscard]] bool coversOtherDesktopWindows() const override { return true; }
    bool show(const std::vector<BackgroundPicture>& pictures) override;

    // The script for these pictures (the pictures travel as JSON data, never as script text).
    [[nodiscard]] static QString script(const std::vector<BackgroundPicture>& pictures);
};

} // namespace host::platform::x11
