/*
 * Carries out window commands, such as show, resize or full screen, on the top-level window that
 * an embedded view sits in. Each command looks that window up again through window(), because the
 * host may embed the view late, and reports failure or an empty answer while there is none. Steps
 * that need the window are queued and run once it exists, on a later turn of the event loop. Size
 * commands share one set of remembered limits and a resizable flag, which applySizeLimits turns
 * into what Qt enforces.
 */
#include "host/platform/linux/qt_window_control.h"

#include "host/platform/linux/frameless_resize_border.h"
#include "host/platform/linux/window_translucency.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace host::platform::linux_desktop {
namespace {

constexpr int kNoLimit = QWIDGETSIZE_MAX;

// Re-runs a step when the watched widget changes its parent (the host embeds the view after the module started).
class ParentWatcher final : public QObject {
public:
    ParentWatcher(QObject* parent, std::function<void()> changed) : QObject(parent), m_changed(std::move(changed)) { }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ParentChange) {
            // Waits a turn so the steps run after the reparenting call has returned. The watcher
            // is the timer's context, so nothing fires once it is gone.
            QTimer::singleShot(0, this, [this] { m_changed(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_changed;
};

} // namespace

QtWindowControl::QtWindowControl(QWidget* view) : m_view(view)
{
    if (m_view) {
        m_view->installEventFilter(new ParentWatcher(&m_context, [this] { runWhenReady(); }));
    }
}

QtWindowControl::~QtWindowControl() = default;

QWidget* QtWindowControl::window() const
{
    if (!m_view) {
        return nullptr;
    }
    // A view without a parent is its own window(); that counts as not embedded, so commands do not
    // act on the bare view.
    QWidget* top = m_view->window();
    return top == m_view ? nullptr : top;
}

void QtWindowControl::waitUntilReadyToShow(std::function<void()> ready)
{
    if (!ready) {
        return;
    }
    m_ready.push_back(std::move(ready));
    QTimer::singleShot(0, &m_context, [this] { runWhenReady(); });
}

void QtWindowControl::runWhenReady()
{
    if (m_ready.empty() || !window()) {
        return;
    }
    // Taken out of the member first, so a step that calls waitUntilReadyToShow adds to a fresh
    // list and does not disturb this loop.
    auto ready = std::move(m_ready);
    m_ready.clear();
    // A step may destroy this object, and m_context with it; the loop then stops, having only
    // locals left to touch.
    QPointer<QObject> alive = &m_context;
    for (auto& step : ready) {
        if (!alive) {
            return;
        }
        step();
    }
}

bool QtWindowControl::setWindowFlag(Qt::WindowType flag, bool on)
{
    QWidget* w = window();
    if (!w) {
        return false;
    }
    if (w->windowFlags().testFlag(flag) == on) {
        return true;
    }
    const Qt::WindowFlags flags = on ? w->windowFlags() | flag : w->windowFlags() & ~flag;
    QWindow* native = w->windowHandle();
    if (w->isVisible() && native) {
        // A shown window takes its new flags in place. The widget's own way hides and shows it again, and a
        // window manager still busy with that hide can withdraw the window for good: the window never appears.
        w->overrideWindowFlags(flags);
        // overrideWindowFlags changes only the widget's record, so the native window has to be
        // given the flags too.
        native->setFlags(flags);
    } else {
        w->setWindowFlags(flags);
    }
    return w->windowFlags().testFlag(flag) == on;
}

bool QtWindowControl::setFrameless(bool frameless)
{
    if (!setWindowFlag(Qt::FramelessWindowHint, frameless)) {
        return false;
    }
    m_border.reset();
    if (frameless) {
        m_border = std::make_unique<FramelessResizeBorder>(window());
    }
    return true;
}

bool QtWindowControl::setBackgroundColor(std::uint32_t argb)
{
    QWidget* w = window();
    if (!w) {
        return false;
    }
    const QColor colour = QColor::fromRgba(argb);
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, colour);
    w->setPalette(palette);
    // Alpha is the top byte of argb. 0xFF202020 is filled and opaque; 0x80202020 has alpha 128, is
    // not filled and is translucent; 0x00000000 is translucent only where the desktop blends
    // windows.
    w->setAutoFillBackground(colour.alpha() == 255);
    // Where nothing blends windows (X11 without a compositing manager), a translucent window shows its transparent
    // parts black and the rest as drawn over black; an opaque window with a fully transparent background shows the
    // same, without the X server's copies of a translucent one.
    const bool translucent = colour.alpha() < 255 && (colour.alpha() > 0 || DesktopShowsTranslucentWindows());
    w->setAttribute(Qt::WA_TranslucentBackground, translucent);
    return true;
}

// Changes nothing: a request to skip the taskbar is refused, and a request to be listed succeeds
// when the window's type is already a listed one.
bool QtWindowControl::setSkipTaskbar(bool skip)
{
    QWidget* w = window();
    if (!w || skip) {
        return false;
    }
    // A normal top-level window is listed; a tool window or splash screen is not.
    const Qt::WindowType type = w->windowType();
    return type != Qt::Tool && type != Qt::SplashScreen && type != Qt::ToolTip && type != Qt::Popup;
}

bool QtWindowControl::show()
{
    QWidget* w = window();
    if (!w) {
        return false;
    }
    w->show();
    w->raise();
    w->activateWindow();
    return w->isVisible();
}

bool QtWindowControl::focus()
{
    QWidget* w = window();
    if (!w) {
        return false;
    }
    w->activateWindow();
    m_view->setFocus(Qt::ActiveWindowFocusReason);
    return true;
}

bool QtWindowControl::minimize()
{
    QWidget* w = window();
    if (!w) {
        return false;
    }
    // showMinimized would make a hidden window visible; setting the state alone keeps it hidden
    // until it is shown.
    if (w->isVisible()) {
        w->showMinimized();
    } else {
        w->setWindowState(w->windowState() | Qt::WindowMinimized);
    }
    return w->isMinimized();
}

bool QtWindowControl::restore()
{
    QWidget* w = window();
    if (!w) {
        return false;
    }
    // Only the minimized bit is cleared, so a window that was maximized before comes back
    // maximized.
    w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    return !w->isMinimized();
}

bool QtWindowControl::maximize()
{
    QWidget* w = window();
    if (!w) {
        return false;
    }
    if (w->isVisible()) {
        w->showMaximized();
    } else {
        w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    }
    return w->isMaximized();
}

bool QtWindowControl::unmaximize()
{
    QWidget* w = window();
    if (!w) {
        return false;
    }
    w->setWindowState(w->windowState() & ~Qt::WindowMaximized);
    return !w->isMaximized();
}

bool QtWindowControl::setFullScreen(bool fullScreen)
{
    QWidget* w = window();
    if (!w) {
        return false;
    }
    // The other state bits stay, so a maximized window is maximized again after full screen.
    w->setWindowState(fullScreen ? w->windowState() | Qt::WindowFullScreen : w->windowState() & ~Qt::WindowFullScreen);
    return w->isFullScreen() == fullScreen;
}

bool QtWindowControl::close()
{
    QWidget* w = window();
    if (!w) {
        return false;
    }
    // The close event reaches the host's window, which decides (it hides to the tray); the result only says
    // whether the window accepted to close, so it is not what this call reports.
    w->close();
    return true;
}

bool QtWindowControl::startDragging()
{
    QWidget* w = window();
    if (!w || w->isFullScreen()) {
        return false;
    }
    QWindow* handle = w->windowHandle();
    return handle && handle->startSystemMove();
}

bool QtWindowControl::center()
{
    QWidget* w = window();
    if (!w) {
        return false;
    }
    QScreen* screen = w->screen();
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    if (!screen) {
        return false;
    }
    const QRect area = screen->availableGeometry();
    const QSize outer = w->frameGeometry().size();
    // move() places the frame's corner, so the frame's size is what gets centred. An 800x600 frame
    // in a 1920x1040 area starting at (0, 40) goes to x = 1120 / 2 = 560 and y = 40 + 440 / 2 =
    // 260.
    w->move(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
    return true;
}

bool QtWindowControl::isVisible() const
{
    const QWidget* w = window();
    return w && w->isVisible();
}

bool QtWindowControl::isMinimized() const
{
    const QWidget* w = window();
    return w && w->isMinimized();
}

bool QtWindowControl::isMaximized() const
{
    const QWidget* w = window();
    return w && w->isMaximized();
}

bool QtWindowControl::isFullScreen() const
{
    const QWidget* w = window();
    return w && w->isFullScreen();
}

engine::WindowControl::Rect QtWindowControl::bounds() const
{
    const QWidget* w = window();
    if (!w) {
        return {};
    }
    // Position is the frame's corner and size excludes the frame, the same pair that setPosition
    // and setSize take, so bounds can be fed back unchanged.
    const QRect frame = w->frameGeometry();
    return {frame.x(), frame.y(), w->width(), w->height()};
}

bool QtWindowControl::setSize(int width, int height)
{
    QWidget* w = window();
    if (!w || width <= 0 || height <= 0) {
        return false;
    }
    if (!m_resizable) {
        // A fixed-size window takes the new size as its fixed size.
        w->setFixedSize(width, height);
        return true;
    }
    // Qt keeps this within the limits: 300x200 under a 400x300 minimum becomes 400x300.
    w->resize(width, height);
    return true;
}

bool QtWindowControl::setPosition(int x, int y)
{
    QWidget* w = window();
    if (!w) {
        return false;
    }
    w->move(x, y);
    return true;
}

void QtWindowControl::applySizeLimits(QWidget& w)
{
    // The window's own limits are recorded once, before the first fixing overwrites them.
    if (!m_limitsKnown) {
        m_minimum = w.minimumSize();
        m_maximum = w.maximumSize();
        m_limitsKnown = true;
    }
    if (!m_resizable) {
        // Makes minimum and maximum both the current size; the remembered limits stay in the
        // members for when resizing is allowed again.
        w.setFixedSize(w.size());
        return;
    }
    w.setMinimumSize(m_minimum);
    w.setMaximumSize(m_maximum);
}

bool QtWindowControl::setMinimumSize(int width, int height)
{
    QWidget* w = window();
    if (!w || width < 0 || height < 0) {
        return false;
    }
    // Records the window's own limits first. Otherwise the second call would do so and overwrite
    // the new minimum, say 400x300, with the old one. On a fixed-size window the new value is only
    // stored.
    applySizeLimits(*w);
    m_minimum = QSize(width, height);
    applySizeLimits(*w);
    return true;
}

bool QtWindowControl::setMaximumSize(int width, int height)
{
    QWidget* w = window();
    if (!w || width <= 0 || height <= 0) {
        return false;
    }
    applySizeLimits(*w);
    m_maximum = QSize(std::min(width, kNoLimit), std::min(height, kNoLimit));
    applySizeLimits(*w);
    return true;
}

bool QtWindowControl::setResizable(bool resizable)
{
    QWidget* w = window();
    if (!w) {
        return false;
    }
    applySizeLimits(*w); // takes the limits before a first fixing
    m_resizable = resizable;
    applySizeLimits(*w);
    return true;
}

bool QtWindowControl::isResizable() const
{
    return m_resizable && window() != nullptr;
}

bool QtWindowControl::setMaximizable(bool maximizable)
{
    // Affects the title bar's button only; maximize() does not look at this flag.
    return setWindowFlag(Qt::WindowMaximizeButtonHint, maximizable);
}

bool QtWindowControl::setAlwaysOnTop(bool onTop)
{
    return setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
}

bool QtWindowControl::isAlwaysOnTop() const
{
    const QWidget* w = window();
    // Reads the flag that was asked for, not the stacking the window manager really applies.
    return w && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

} // namespace host::platform::linux_desktop
