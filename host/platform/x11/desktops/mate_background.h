#pragma once

#include "host/platform/x11/desktops/gsettings_background.h"

namespace host::platform::x11 {

// MATE (Caja's desktop, or MATE's own background drawing) reads a plain file name and has no "none"
// placement: no picture is the empty file name.
BackgroundKeys MateBackgroundKeys();

} // namespace host::platform::x11
