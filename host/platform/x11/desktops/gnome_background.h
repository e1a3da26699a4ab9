#pragma once

#include "host/platform/x11/desktops/gsettings_background.h"

namespace host::platform::x11 {

// GNOME draws its own background from its settings (on X11 and on Wayland alike): the picture for the
// light and the dark style and the placement.
BackgroundKeys GnomeBackgroundKeys();

} // namespace host::platform::x11
