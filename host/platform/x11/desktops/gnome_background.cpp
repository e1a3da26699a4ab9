#include "host/platform/x11/desktops/gnome_background.h"

namespace host::platform::x11 {

BackgroundKeys GnomeBackgroundKeys()
{
    BackgroundKeys keys;
    keys.desktop = "GNOME";
    keys.schema = "org.gnome.desktop.background";
    keys.picture = "picture-uri";
    keys.darkPicture = "picture-uri-dark"; // GNOME 42 and later
    keys.options = "picture-options";
    return keys;
}

} // namespace host::platform::x11
