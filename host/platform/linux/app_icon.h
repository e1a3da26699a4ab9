#pragma once

#include <QIcon>
#include <QImage>

#include <vector>

namespace host::platform::linux_desktop {

// The program's icon (resource 101 of the Windows build): the application's picture, built into the program, at
// the usual tray and window sizes. Empty only when the built-in picture is missing.
[[nodiscard]] QIcon AppIcon();

// The same pictures before they become an icon: decoding and scaling touch no pixmap, so this runs on a worker
// thread; IconFromImages then makes the icon on the UI thread.
[[nodiscard]] std::vector<QImage> AppIconImages();
[[nodiscard]] QIcon IconFromImages(const std::vector<QImage>& images);

} // namespace host::platform::linux_desktop
