#pragma once

#include <QString>

namespace host::platform::x11 {

// GNOME draws its own background from its settings (on X11 and on Wayland alike); the root window's picture
// is hidden under it. This writes those settings: the picture for the light and the dark style and the
// option that matches the fit.
class GnomeBackground {
public:
    // Whether the session is GNOME's (XDG_CURRENT_DESKTOP names it).
    static bool sessionIsGnome();

    // option: GNOME's picture-options value (zoom, scaled, stretched, centered, wallpaper, spanned).
    // False when the settings tool cannot be started.
    bool apply(const QString& file, const QString& option);
};

} // namespace host::platform::x11
