#include "host/platform/x11/desktops/mate_background.h"

namespace host::platform::x11 {

BackgroundKeys MateBackgroundKeys()
{
    BackgroundKeys keys;
    keys.desktop = "MATE";
    keys.schema = "org.mate.background";
    keys.picture = "picture-filename";
    keys.pictureIsUri = false;
    keys.options = "picture-options";
    keys.hasNone = false;
    return keys;
}

} // namespace host::platform::x11
