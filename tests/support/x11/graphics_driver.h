#pragma once

namespace testing_support {

// libmpv's GPU output reaches Mesa's OpenGL driver through EGL, which loads the driver when a player starts and
// unloads it when the player stops. What the driver's own globals still pointed to then looks leaked, from an
// unknown module the leak checker cannot tell from ours. Opened here once for the life of the process, the
// software driver the test display gets stays mapped: its globals are scanned, and whatever it does leak names
// it (tests/lsan.supp suppresses it by that name). Without the driver this does nothing (the GPU output then
// falls back to the X11 one).
void KeepGraphicsDriverLoaded();

} // namespace testing_support
