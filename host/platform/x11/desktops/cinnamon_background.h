#pragma once

#include "host/platform/x11/desktops/gsettings_background.h"

namespace host::platform::x11 {

// Cinnamon keeps GNOME's keys under a schema of its own.
BackgroundKeys CinnamonBackgroundKeys();

} // namespace host::platform::x11
