#pragma once

#include <QIcon>

namespace host::platform::linux_desktop {

// The program's icon (resource 101 of the Windows build), drawn at run time: the program ships no image files.
[[nodiscard]] QIcon AppIcon();

} // namespace host::platform::linux_desktop
