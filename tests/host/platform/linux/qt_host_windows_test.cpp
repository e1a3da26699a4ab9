/*
 * One window is taken from class registration to destruction under a procedure that logs the
 * messages it receives, and the log is compared with what Windows would send. The procedure
 * answers the size query and the close request itself and hands the rest to defWindowProc. Timer
 * ticks and posted messages are read back with getMessage. The steps share one window and depend
 * on their order.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>

#include <vector>

#include "host/platform/linux/qt_host_windows.h"

namespace host::testing {
namespace {

using namespace platform;
using platform::linux_desktop::QtHostWindows;

// The Qt windows deliver what Windows would: creation messages, close requests the procedure may refuse,
// its minimum tracking size as the window's minimum size, and timers through the queue.
TEST(QtHostWindows, WindowEventsArriveAsMessages)
{
    QtHostWindows windows;
    std::vector<std::uint32_t> received;
    HostWindowClass windowClass;
    windowClass.name = u"TEST_CLASS";
    windowClass.proc = [&](WindowId window, std::uint32_t message, std::uint64_t wParam, std::int64_t lParam) {
        received.push_back(message);
        if (message == kWmGetMinMaxInfo) {
            // lParam carries a pointer to the structure to fill in; the 900 x 600 written here
            // must come back as the widget's minimumSize.
            reinterpret_cast<MinMaxInfo*>(static_cast<std::intptr_t>(lParam))->minTrackSize = {900, 600};
            return std::int64_t{0};
        }
        if (message == kWmClose) {
            // Hiding without calling defWindowProc is how the close is refused: afterwards the
            // window is invisible but still exists.
            windows.showWindow(window, ShowCommand::Hide);
            return std::int64_t{0};
        }
        return windows.defWindowProc(window, message, wParam, lParam);
    };
    ASSERT_TRUE(windows.registerClass(windowClass));
    const WindowId window =
        windows.createWindow(u"TEST_CLASS", u"dusklane", kWsOverlappedWindow, {10, 10}, {1280, 720}, 42);
    ASSERT_NE(window, 0u);
    ASSERT_GE(received.size(), 2u);
    EXPECT_EQ(received[0], kWmNcCreate);
    EXPECT_EQ(received[1], kWmCreate);
    auto* widget = qobject_cast<QMainWindow*>(windows.widget(window));
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->minimumSize(), QSize(900, 600));
    // Created as "dusklane" and found as "DUSKLANE": the title search ignores case.
    EXPECT_EQ(windows.findWindowByTitle(u"DUSKLANE"), window);
    EXPECT_FALSE(windows.unregisterClass(u"TEST_CLASS")); // a window of it still exists

    windows.showWindow(window, ShowCommand::ShowNormal);
    EXPECT_TRUE(windows.isVisible(window));
    widget->close();
    EXPECT_EQ(received.back(), kWmClose);
    EXPECT_FALSE(windows.isVisible(window));
    EXPECT_TRUE(windows.isWindow(window));

    // A timer set twice ticks once per period; its tick comes through the queue.
    ASSERT_TRUE(windows.setTimer(window, 9001, 20));
    ASSERT_TRUE(windows.setTimer(window, 9001, 20));
    Message message;
    ASSERT_TRUE(windows.getMessage(message));
    EXPECT_EQ(message.message, kWmTimer);
    EXPECT_EQ(message.wParam, 9001u);
    // Stopped before the next reads, which expect the posted message and then the quit, with no
    // tick between them.
    EXPECT_TRUE(windows.killTimer(window, 9001));

    windows.postMessage({window, kWmDisplayChange, 32, 0});
    windows.postQuitMessage(3);
    ASSERT_TRUE(windows.getMessage(message));
    EXPECT_EQ(message.message, kWmDisplayChange);
    // The quit makes getMessage return false yet still fills the message, with the exit code 3 in
    // wParam.
    EXPECT_FALSE(windows.getMessage(message));
    EXPECT_EQ(message.wParam, 3u);

    EXPECT_TRUE(windows.destroyWindow(window));
    EXPECT_EQ(received.back(), kWmDestroy);
    EXPECT_FALSE(windows.isWindow(window));
    EXPECT_TRUE(windows.unregisterClass(u"TEST_CLASS"));
}

} // namespace
} // namespace host::testing
