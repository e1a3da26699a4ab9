#include "host/platform/x11/desktops/cinnamon_background.h"

namespace host::platform::x11 {

BackgroundKeys CinnamonBackgroundKeys()
{
    BackgroundKeys keys;
    keys.desktop = "Cinnamon";
    keys.schema = "org.cinnamon.desktop.background";
    keys.picture = "picture-uri";
    keys.options = "picture-options";
    return keys;
}

} // namespace host::platform::x11
