// Whether the X display blends windows with an alpha channel: a compositing manager holds the screen's
// _NET_WM_CM_Sn selection (as openbox on the test display does not).

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdlib>
#include <string>

#include "host/platform/linux/window_translucency.h"

namespace host::testing {
namespace {

using platform::linux_desktop::CompositingManagerRunning;

TEST(WindowTranslucency, OnlyAScreenWhoseCompositingSelectionIsHeldBlendsWindows)
{
    const char* name = std::getenv("DUSKLANE_X11_TEST_DISPLAY");
    if (!name || !*name) {
        GTEST_SKIP() << "no X test display (run under tests/support/x11/with-test-display)";
    }
    Display* ours = XOpenDisplay(name);
    Display* manager = XOpenDisplay(name);
    ASSERT_NE(ours, nullptr);
    ASSERT_NE(manager, nullptr);
    EXPECT_FALSE(CompositingManagerRunning(nullptr));
    EXPECT_FALSE(CompositingManagerRunning(ours)) << "a window manager that does not composite";

    // A compositing manager starts: it owns the selection through a window of its own.
    const int screen = DefaultScreen(manager);
    const Window owner = XCreateSimpleWindow(manager, RootWindow(manager, screen), 0, 0, 1, 1, 0, 0, 0);
    const std::string selection = "_NET_WM_CM_S" + std::to_string(screen);
    XSetSelectionOwner(manager, XInternAtom(manager, selection.c_str(), False), owner, CurrentTime);
    XSync(manager, False);
    EXPECT_TRUE(CompositingManagerRunning(ours));

    // And ends: its window goes, and the selection with it.
    XDestroyWindow(manager, owner);
    XSync(manager, False);
    EXPECT_FALSE(CompositingManagerRunning(ours));

    XCloseDisplay(manager);
    XCloseDisplay(ours);
}

} // namespace
} // namespace host::testing
