#pragma once

#include <QIcon>

namespace host::platform::linux_desktop {

// The program's icon (resource 101 of the Windows build): the application's picture, built into the program, at
// the usual tray and window sizes. Empty only when the built-in picture is missing.
[[nodiscard]] QIcon AppIcon();

} // namespace host::platform::linux_desktop
