#pragma once

struct _XDisplay;

namespace host::platform::linux_desktop {

// Whether a window with an alpha channel shows what is under it: on X11 only while a compositing manager holds
// the screen's _NET_WM_CM_Sn selection. Without one the X server still gives such a window a picture of its own,
// fills it from the screen when the window maps and copies it back on every update (12-15 ms of the server's
// time before a 1280 x 720 window's first frame), and shows its colours as if drawn over black.
bool CompositingManagerRunning(_XDisplay* display);

// The same for the application's display; true where it is not X11 (Wayland compositors blend every window).
bool DesktopShowsTranslucentWindows();

} // namespace host::platform::linux_desktop
