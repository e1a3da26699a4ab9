// The window-control facility on a real Qt main window of the host.

#include "host/platform/linux/qt_window_control.h"
#include "host_window_fixture.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QWindow>
#include <QScreen>
#include <QTest>

using engine::WindowControl;
using host::platform::linux_desktop::QtWindowControl;

namespace {

// Drives the window-control facility against a real Qt window and checks both sides: what the
// facility reports and what the QWidget, or its native QWindow, then shows. The control is built
// on the fixture's view before that view sits in a window; embed() puts it there, and from then on
// the actions apply to mainWindow(). The tests follow whole sequences of calls, because many
// settings depend on what was set before. They also cover the times before embedding and after the
// window is gone, when actions return false.
class WindowControlTest : public HostWindowFixture {
protected:
    void SetUp() override
    {
        // The base class goes first: it prepares the view that the control is built on.
        HostWindowFixture::SetUp();
        m_control = std::make_unique<QtWindowControl>(m_view);
    }

    // As a member of the derived class, it is destroyed before the members of the fixture it works
    // on.
    std::unique_ptr<QtWindowControl> m_control;
};

bool SameRect(const WindowControl::Rect& a, const WindowControl::Rect& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Counts the hide events a widget receives.
struct HideCounter final : QObject {
    // Qt drops the filter by itself when this object is destroyed, so a counter can be a local
    // that goes before the widget does.
    explicit HideCounter(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            ++count;
        // False passes the event on, so that counting does not change what the widget does.
        return false;
    }
    int count = 0;
};

} // namespace

TEST_F(WindowControlTest, ReadyOnlyOnceTheViewSitsInTheHostWindow)
{
    int ready = 0;
    m_control->waitUntilReadyToShow([&] { ++ready; });
    QCoreApplication::processEvents();
    EXPECT_EQ(ready, 0);
    // Nothing to act on yet: every action says it did nothing.
    EXPECT_FALSE(m_control->setFrameless(true));
    // These calls must fail quietly: the view exists, but there is no host window around it yet.
    EXPECT_FALSE(m_control->show());
    EXPECT_FALSE(m_control->center());
    EXPECT_TRUE(SameRect(m_control->bounds(), {}));

    embed();
    // The callback registered before embedding is kept until now and then runs from the event
    // loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ready == 1; }, 2000));
    // Once ready, a later wait runs on the next turn.
    m_control->waitUntilReadyToShow([&] { ++ready; });
    // Still 1 straight after the call: even when the window is ready, the callback does not run
    // inside waitUntilReadyToShow.
    EXPECT_EQ(ready, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ready == 2; }, 2000));
    EXPECT_FALSE(mainWindow()->isVisible()) << "getting ready shows nothing";
}

TEST_F(WindowControlTest, StartUpOptionsBringALeftMaximisedWindowBackCentredAndShowIt)
{
    embed();
    QWidget* window = mainWindow();
    // Two states at once, set while the window is hidden, as a window can be left in. They have to
    // be undone one by one.
    window->setWindowState(Qt::WindowMaximized | Qt::WindowMinimized);

    // The module's start-up sequence, in its order.
    EXPECT_TRUE(m_control->setFrameless(true));
    EXPECT_FALSE(m_control->isFullScreen());
    ASSERT_TRUE(m_control->isMaximized());
    EXPECT_TRUE(m_control->unmaximize());
    // Leaving the maximised state must not clear the minimised one as well, or restore() would
    // have nothing to undo here.
    ASSERT_TRUE(m_control->isMinimized());
    EXPECT_TRUE(m_control->restore());
    EXPECT_TRUE(m_control->center());
    EXPECT_TRUE(m_control->setMinimumSize(800, 600));
    EXPECT_TRUE(m_control->setBackgroundColor(0x00000000));
    EXPECT_TRUE(m_control->setSkipTaskbar(false));
    EXPECT_TRUE(m_control->show());
    EXPECT_TRUE(m_control->focus());

    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(m_control->isVisible());
    EXPECT_FALSE(window->isMaximized());
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    // The background colour set above has a zero alpha part, which calls for a translucent window.
    EXPECT_TRUE(window->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(window->minimumSize(), QSize(800, 600));
    const QRect area = window->screen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    // One pixel of tolerance, as the centre of a rectangle is rounded to whole pixels when a side
    // is even. The frame is compared, not the client area.
    EXPECT_LE(std::abs(frame.center().x() - area.center().x()), 1);
    EXPECT_LE(std::abs(frame.center().y() - area.center().y()), 1);

    // The widget itself is resized here, past the facility, to show that the minimum is held by
    // the window.
    window->resize(500, 400);
    EXPECT_EQ(window->size(), QSize(800, 600)) << "the window can't be made smaller than 800 x 600";
    // Leaving the taskbar is not something this window offers.
    EXPECT_FALSE(m_control->setSkipTaskbar(true));
}

TEST_F(WindowControlTest, CaptionActionsAndCloseThroughTheHost)
{
    embed();
    QWidget* window = mainWindow();
    ASSERT_TRUE(m_control->show());

    EXPECT_TRUE(m_control->maximize());
    EXPECT_TRUE(window->isMaximized());
    EXPECT_TRUE(m_control->isMaximized());
    EXPECT_TRUE(m_control->unmaximize());
    EXPECT_FALSE(m_control->isMaximized());

    EXPECT_TRUE(m_control->minimize());
    EXPECT_TRUE(m_control->isMinimized());
    EXPECT_TRUE(m_control->restore());
    EXPECT_FALSE(m_control->isMinimized());

    EXPECT_TRUE(m_control->setFullScreen(true));
    EXPECT_TRUE(m_control->isFullScreen());
    EXPECT_FALSE(m_control->startDragging()) << "no drag while full screen";
    EXPECT_TRUE(m_control->setFullScreen(false));
    EXPECT_FALSE(m_control->isFullScreen());

    // Close goes to the host's window procedure, which hides the window and keeps it.
    ASSERT_EQ(closeRequests(), 0);
    EXPECT_TRUE(m_control->close());
    // Exactly one request reaches the host, so closing is neither handled past it nor sent twice.
    EXPECT_EQ(closeRequests(), 1);
    EXPECT_FALSE(window->isVisible());
    ASSERT_TRUE(m_view);
    EXPECT_TRUE(m_windows.isWindow(m_main));
    // The hidden window is still usable: the same control can bring it back.
    EXPECT_TRUE(m_control->show());
    EXPECT_TRUE(window->isVisible());
}

TEST_F(WindowControlTest, MiniModeGeometryAndBackKeepTheRightEdge)
{
    embed();
    QWidget* window = mainWindow();
    ASSERT_TRUE(m_control->show());
    ASSERT_TRUE(m_control->setMinimumSize(800, 600));
    ASSERT_TRUE(m_control->setPosition(100, 50));
    ASSERT_TRUE(m_control->setSize(1280, 720));
    // Kept for the way back, and the base for the mini window's position.
    const WindowControl::Rect saved = m_control->bounds();
    EXPECT_TRUE(SameRect(saved, {100, 50, 1280, 720}));

    // Entering mini mode, each call in turn.
    EXPECT_TRUE(m_control->setResizable(true));
    // The minimum comes down from 800 x 600 before the maximum is set to a width of 340; the other
    // way round the minimum would for a while be above the maximum.
    EXPECT_TRUE(m_control->setMinimumSize(340, 480));
    EXPECT_TRUE(m_control->setMaximumSize(340, 2000));
    EXPECT_TRUE(m_control->setSize(340, 540));
    EXPECT_TRUE(m_control->setMaximizable(false));
    // Keeps the right edge in place: 100 + 1280 - 340 = 1040, and 1040 + 340 is again 1380.
    EXPECT_TRUE(m_control->setPosition(saved.x + saved.width - 340, saved.y));
    EXPECT_TRUE(SameRect(m_control->bounds(), {1040, 50, 340, 540}));
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(window->isVisible()) << "changing a window flag keeps the window on screen";
    // Both limits act at once: the width of 600 is cut to the maximum of 340, and the height of
    // 300 is raised to the minimum of 480.
    window->resize(600, 300);
    EXPECT_EQ(window->size(), QSize(340, 480)) << "limits of the mini window";

    // Leaving it.
    EXPECT_TRUE(m_control->setResizable(true));
    EXPECT_TRUE(m_control->setMaximizable(true));
    // Here the maximum goes up first, since a minimum width of 800 does not fit under the 340
    // still in force. The size follows after both limits, or it would be cut to the mini window's.
    EXPECT_TRUE(m_control->setMaximumSize(32768, 32768));
    EXPECT_TRUE(m_control->setMinimumSize(800, 600));
    EXPECT_TRUE(m_control->setSize(saved.width, saved.height));
    EXPECT_TRUE(m_control->setPosition(saved.x, saved.y));
    EXPECT_TRUE(SameRect(m_control->bounds(), saved));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
}

TEST_F(WindowControlTest, AlwaysOnTopKeepsTheWindowWhereItWas)
{
    embed();
    QWidget* window = mainWindow();
    ASSERT_TRUE(m_control->show());
    ASSERT_TRUE(m_control->setPosition(200, 120));
    const WindowControl::Rect before = m_control->bounds();

    // On, off and on again, so that clearing the flag is checked as well as setting it a second
    // time.
    for (const bool onTop : {true, false, true}) {
        SCOPED_TRACE(onTop);
        EXPECT_TRUE(m_control->setAlwaysOnTop(onTop));
        EXPECT_EQ(m_control->isAlwaysOnTop(), onTop);
        EXPECT_EQ(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
        EXPECT_TRUE(window->isVisible());
        // A window that is hidden and shown for a flag change may be placed anew by the window
        // manager; the bounds must be the same after each change.
        EXPECT_TRUE(SameRect(m_control->bounds(), before));
        EXPECT_EQ(m_view->window(), window) << "the view stays in the host's window";
    }
}

TEST_F(WindowControlTest, AShownWindowChangesItsFlagsWithoutLeavingTheScreen)
{
    // Hidden and shown again, a window can be withdrawn for good by a window manager still handling the hide.
    embed();
    QWidget* window = mainWindow();
    ASSERT_TRUE(m_control->show());
    // Installed after show(), so the count covers just the three flag changes below.
    HideCounter hides(window);
    EXPECT_TRUE(m_control->setFrameless(true));
    EXPECT_TRUE(m_control->setAlwaysOnTop(true));
    EXPECT_TRUE(m_control->setMaximizable(false));
    EXPECT_EQ(hides.count, 0);
    EXPECT_TRUE(window->isVisible());
    // The widget and its native window each hold a set of flags. Changing one alone would leave
    // them apart, so the last check compares the two as a whole.
    const Qt::WindowFlags native = window->windowHandle()->flags();
    EXPECT_TRUE(native.testFlag(Qt::FramelessWindowHint)) << "the window system is told too";
    EXPECT_TRUE(native.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(native.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(window->windowFlags(), native);
}

TEST_F(WindowControlTest, AFixedSizeWindowKeepsItsSizeUntilResizableAgain)
{
    embed();
    QWidget* window = mainWindow();
    ASSERT_TRUE(m_control->show());
    ASSERT_TRUE(m_control->setSize(1000, 700));
    EXPECT_TRUE(m_control->setResizable(false));
    EXPECT_FALSE(m_control->isResizable());
    // Accepted while the size is fixed, but it must not loosen it: the resize to 500 x 400 below
    // leaves 1000 x 700.
    EXPECT_TRUE(m_control->setMinimumSize(400, 300));
    window->resize(500, 400);
    EXPECT_EQ(window->size(), QSize(1000, 700));

    EXPECT_TRUE(m_control->setResizable(true));
    window->resize(500, 400);
    EXPECT_EQ(window->size(), QSize(500, 400)) << "the minimum set while fixed applies now";
    // Below the minimum of 400 x 300 that was set during the fixed phase, so the window stops
    // there.
    window->resize(100, 100);
    EXPECT_EQ(window->size(), QSize(400, 300));
}

TEST_F(WindowControlTest, AGoneViewMakesEveryCallFail)
{
    embed();
    ASSERT_TRUE(m_control->show());
    delete mainWindow(); // takes the view with it
    // The view pointer reads as null once the view is destroyed. The calls below rely on the
    // control noticing this too.
    ASSERT_FALSE(m_view);

    EXPECT_FALSE(m_control->show());
    EXPECT_FALSE(m_control->minimize());
    EXPECT_FALSE(m_control->close());
    EXPECT_FALSE(m_control->setAlwaysOnTop(true));
    EXPECT_FALSE(m_control->setSize(10, 10));
    EXPECT_FALSE(m_control->isVisible());
    EXPECT_FALSE(m_control->isAlwaysOnTop());
    EXPECT_TRUE(SameRect(m_control->bounds(), {}));
    int ready = 0;
    // With the view gone the window can never become ready, so the callback must not run at all.
    m_control->waitUntilReadyToShow([&] { ++ready; });
    QCoreApplication::processEvents();
    EXPECT_EQ(ready, 0);
}

TEST_F(WindowControlTest, AFramelessWindowKeepsAResizeBorder)
{
    embed();
    QWidget* window = mainWindow();
    ASSERT_TRUE(m_control->setFrameless(true));
    ASSERT_TRUE(m_control->show());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // Sends a mouse move to the native window at a point inside it and returns the shape of the
    // application's override cursor, or nothing when none is set. The real pointer is not needed
    // for this.
    const auto cursorAt = [&](QPoint at) -> std::optional<Qt::CursorShape> {
        QMouseEvent move(QEvent::MouseMove, at, window->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window->windowHandle(), &move);
        const QCursor* cursor = QGuiApplication::overrideCursor();
        return cursor ? std::optional(cursor->shape()) : std::nullopt;
    };
    const int w = window->width();
    const int h = window->height();
    // The points lie one to three pixels from an edge. Near one edge the cursor shows that single
    // direction; near a corner it shows the diagonal, with top left and bottom right sharing one
    // shape and top right having the other.
    EXPECT_EQ(cursorAt({2, h / 2}), Qt::SizeHorCursor);
    EXPECT_EQ(cursorAt({w - 1, h / 2}), Qt::SizeHorCursor);
    EXPECT_EQ(cursorAt({w / 2, h - 3}), Qt::SizeVerCursor);
    EXPECT_EQ(cursorAt({1, 1}), Qt::SizeFDiagCursor);
    EXPECT_EQ(cursorAt({w - 2, h - 2}), Qt::SizeFDiagCursor);
    EXPECT_EQ(cursorAt({w - 2, 2}), Qt::SizeBDiagCursor);
    EXPECT_EQ(cursorAt({w / 2, h / 2}), std::nullopt) << "inside, the page's own cursor";

    // No border where the window cannot be resized.
    ASSERT_TRUE(m_control->setResizable(false));
    EXPECT_EQ(cursorAt({2, h / 2}), std::nullopt);
    ASSERT_TRUE(m_control->setResizable(true));
    ASSERT_TRUE(m_control->maximize());
    // The height is read afresh because maximising changed it. After unmaximize() the stored h is
    // used again.
    EXPECT_EQ(cursorAt({2, window->height() / 2}), std::nullopt);
    ASSERT_TRUE(m_control->unmaximize());

    // A framed window has the window manager's border.
    EXPECT_EQ(cursorAt({2, h / 2}), Qt::SizeHorCursor);
    ASSERT_TRUE(m_control->setFrameless(false));
    // The move just before left a resize cursor set. Dropping the frameless mode has to take it
    // away at once, without waiting for another mouse move.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(cursorAt({2, h / 2}), std::nullopt);
}
