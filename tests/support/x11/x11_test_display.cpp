/*
 * Drives a live X server for tests: changes its monitor layout through the xrandr program, reads
 * the screen and root picture back, and puts up windows that act as other programs. The display
 * object holds just the server's name, so its operations start a process or open a connection of
 * their own. The two window classes keep a private Xlib connection instead, and stay inert if it
 * cannot be opened. Requests to the window manager return before it has acted, so their effect has
 * to be polled for with Eventually.
 */
#include "support/x11/x11_test_display.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <thread>

#include "host/platform/x11/root_image.h"
#include "host/platform/x11/x11_connection.h"

namespace testing_support {

// An unset and an empty variable count the same. The server is not contacted here, so a wrong name
// first shows when an operation fails.
std::optional<X11TestDisplay> X11TestDisplay::fromEnvironment()
{
    const QString name = qEnvironmentVariable("DUSKLANE_X11_TEST_DISPLAY");
    if (name.isEmpty())
        return std::nullopt;
    return X11TestDisplay(name);
}

bool X11TestDisplay::xrandr(const QStringList& arguments) const
{
    QProcess process;
    // A full copy of the environment keeps PATH and the rest for the child. This process's own
    // DISPLAY stays as it is.
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", m_name);
    process.setProcessEnvironment(env);
    process.start("xrandr", arguments);
    // The wait is false on a failed start or after 10 seconds. The exit code means something only
    // after a normal exit, so that is tested first.
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool X11TestDisplay::resetLayout() const
{
    // Outputs beyond the first three off first; a shrink of the root goes apart from the other changes.
    bool ok = xrandr({"--output", "DUMMY3", "--off"});
    // The call stands before "&& ok", so each later step still runs after a failed one and the
    // layout gets as close as it can.
    ok = xrandr({"--output", "DUMMY0", "--mode", "1920x1080", "--pos", "0x0", "--primary"}) && ok;
    ok = xrandr({"--output", "DUMMY1", "--mode", "1280x1024", "--pos", "1920x0"}) && ok;
    ok = xrandr({"--output", "DUMMY2", "--mode", "1366x768", "--pos", "0x1080"}) && ok;
    // Bounding box of the three monitors: 1920 + 1280 = 3200 wide, 1080 + 768 = 1848 high.
    ok = xrandr({"--fb", "3200x1848"}) && ok;
    return ok;
}

bool X11TestDisplay::twoMonitors() const
{
    if (!resetLayout())
        return false;
    // DUMMY2 covers rows 1080 to 1847, so it must be off before the root shrinks to 1080 rows;
    // xrandr refuses a size that cuts off an active output.
    return xrandr({"--output", "DUMMY2", "--off"}) && xrandr({"--fb", "3200x1080"});
}

QImage X11TestDisplay::screenshot() const
{
    auto connection = host::platform::x11::X11Connection::open(m_name.toLocal8Bit().constData());
    if (!connection)
        return {};
    // Declared after the connection, so it is released before the connection goes, on the early
    // return too.
    auto guard = connection->lock();
    Display* display = connection->display();
    const auto size = connection->rootSize();
    XImage* pixels = XGetImage(display, connection->root(), 0, 0, static_cast<unsigned>(size.width),
                               static_cast<unsigned>(size.height), AllPlanes, ZPixmap);
    if (!pixels)
        return {};
    QImage image(size.width, size.height, QImage::Format_RGB32);
    // 32-bit pixels in the server's usual layout are QImage's RGB32 already; anything else pixel by pixel.
    const bool direct = pixels->bits_per_pixel == 32 && pixels->red_mask == 0xFF0000 && pixels->green_mask == 0xFF00 &&
        pixels->blue_mask == 0xFF && pixels->byte_order == LSBFirst;
    if (direct) {
        for (int row = 0; row < image.height(); ++row) {
            // Rows are found by bytes_per_line, since the server may pad them beyond width * 4.
            const auto* from = reinterpret_cast<const quint32*>(pixels->data + row * pixels->bytes_per_line);
            auto* to = reinterpret_cast<quint32*>(image.scanLine(row));
            // The top byte of a server pixel is unused and may hold anything, while RGB32 expects
            // 0xFF there: 0x00336699 becomes 0xFF336699.
            for (int col = 0; col < image.width(); ++col)
                to[col] = 0xFF000000u | from[col];
        }
    } else {
        for (int y = 0; y < size.height; ++y) {
            auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
            for (int x = 0; x < size.width; ++x)
                line[x] = 0xFF000000u | static_cast<quint32>(XGetPixel(pixels, x, y));
        }
    }
    // Frees the pixel data along with the structure, so it has to follow the copy.
    XDestroyImage(pixels);
    return image;
}

std::optional<QImage> X11TestDisplay::rootPixmap() const
{
    return host::platform::x11::ReadRootImage(m_name);
}

bool X11TestDisplay::wipeRoot(QRgb colour) const
{
    // Xlib's default handler ends the process on a protocol error, which XKillClient causes when
    // the pixmap is already gone.
    host::platform::x11::X11Connection::installErrorHandler();
    Display* display = XOpenDisplay(m_name.toLocal8Bit().constData());
    if (!display)
        return false;
    const Window root = DefaultRootWindow(display);
    const Atom names[] = {XInternAtom(display, "_XROOTPMAP_ID", False),
                          XInternAtom(display, "ESETROOT_PMAP_ID", False)};
    std::optional<unsigned long> pixmaps[2];
    for (int i = 0; i < 2; ++i) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // Success is returned for a missing property too, so type, format and count decide. Xlib
        // hands out format 32 items as longs, even where a long has 64 bits.
        if (XGetWindowProperty(display, root, names[i], 0, 1, False, XA_PIXMAP, &type, &format, &count, &after,
                               &data) == Success &&
            data && type == XA_PIXMAP && format == 32 && count == 1)
            pixmaps[i] = *reinterpret_cast<const unsigned long*>(data);
        if (data)
            XFree(data);
        XDeleteProperty(display, root, names[i]);
    }
    // Killing by resource frees what a departed setter kept, so it is done only when both
    // properties agree on the pixmap. The first test matters: two empty optionals also compare
    // equal.
    if (pixmaps[0] && pixmaps[0] == pixmaps[1])
        XKillClient(display, *pixmaps[0]);
    XColor plain{};
    // Widens 8 bits to 16 over the full range: 255 * 257 = 65535, 128 * 257 = 32896.
    plain.red = static_cast<unsigned short>(qRed(colour) * 257);
    plain.green = static_cast<unsigned short>(qGreen(colour) * 257);
    plain.blue = static_cast<unsigned short>(qBlue(colour) * 257);
    const bool allocated = XAllocColor(display, DefaultColormap(display, DefaultScreen(display)), &plain) != 0;
    if (allocated) {
        XSetWindowBackground(display, root, plain.pixel);
        // Setting the background does not repaint; the clear makes it visible.
        XClearWindow(display, root);
    }
    XSync(display, False);
    XCloseDisplay(display);
    return allocated;
}

// Blocks until the window manager lists the window or Eventually times out. The timeout is not
// reported, so a caller that depends on it checks managed().
TestClientWindow::TestClientWindow(const X11TestDisplay& display, QRect geometry, const char* wmClass)
{
    host::platform::x11::X11Connection::installErrorHandler();
    m_display = XOpenDisplay(display.name().toLocal8Bit().constData());
    if (!m_display)
        return;
    const int screen = DefaultScreen(m_display);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = WhitePixel(m_display, screen);
    m_window = XCreateWindow(m_display, RootWindow(m_display, screen), geometry.x(), geometry.y(),
                             static_cast<unsigned>(geometry.width()), static_cast<unsigned>(geometry.height()), 0,
                             CopyFromParent, InputOutput, CopyFromParent, CWBackPixel, &attributes);
    XClassHint hint{const_cast<char*>("test-client"), const_cast<char*>(wmClass)};
    XSetClassHint(m_display, m_window, &hint);
    XSizeHints size{};
    // Marks the geometry as the user's choice, which window managers respect over their own
    // placement. Set before mapping, when they read it.
    size.flags = USPosition | USSize;
    size.x = geometry.x();
    size.y = geometry.y();
    size.width = geometry.width();
    size.height = geometry.height();
    XSetWMNormalHints(m_display, m_window, &size);
    XMapWindow(m_display, m_window);
    XSync(m_display, False);
    Eventually([this] { return managed(); });
}

TestBackgroundWindow::TestBackgroundWindow(const X11TestDisplay& display, QRect geometry, QRgb colour)
{
    host::platform::x11::X11Connection::installErrorHandler();
    m_display = XOpenDisplay(display.name().toLocal8Bit().constData());
    if (!m_display)
        return;
    const int screen = DefaultScreen(m_display);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = colour & 0xFFFFFFu; // the 24-bit TrueColor layout of the test display
    // The window manager leaves such a window alone, so the geometry applies exactly as given.
    attributes.override_redirect = True;
    m_window =
        XCreateWindow(m_display, RootWindow(m_display, screen), geometry.x(), geometry.y(),
                      static_cast<unsigned>(geometry.width()), static_cast<unsigned>(geometry.height()), 0,
                      CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWOverrideRedirect, &attributes);
    const Atom type = XInternAtom(m_display, "_NET_WM_WINDOW_TYPE", False);
    const Atom desktop = XInternAtom(m_display, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
    XChangeProperty(m_display, m_window, type, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&desktop), 1);
    // Reports mapping and restacking of the root's children. Selected before the window is mapped,
    // so later changes are not missed.
    XSelectInput(m_display, RootWindow(m_display, screen), SubstructureNotifyMask);
    XMapRaised(m_display, m_window);
    XSync(m_display, False);
    // Started last: from here until the join only this thread uses the connection.
    m_thread = std::thread([this] { keepOnTop(); });
}

void TestBackgroundWindow::keepOnTop()
{
    while (!m_stop) {
        bool raise = false;
        // XNextEvent blocks on an empty queue; asking XPending first keeps the loop returning to
        // m_stop. A burst of events leads to one raise.
        while (XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
            // The window's own events are left out, as its raise comes back as a ConfigureNotify
            // and must not cause another.
            raise = raise ||
                ((event.type == MapNotify && event.xmap.window != m_window) ||
                 (event.type == ConfigureNotify && event.xconfigure.window != m_window));
        }
        if (raise) {
            XRaiseWindow(m_display, m_window);
            XSync(m_display, False);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

TestBackgroundWindow::~TestBackgroundWindow()
{
    // No thread was started in this case, and joining one would throw.
    if (!m_display)
        return;
    // The thread must have ended before the window and connection it uses are destroyed.
    m_stop = true;
    m_thread.join();
    XDestroyWindow(m_display, m_window);
    XCloseDisplay(m_display);
}

TestClientWindow::~TestClientWindow()
{
    close();
}

bool TestClientWindow::managed() const
{
    if (!m_display || !m_window)
        return false;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    // Reads at most 4096 window ids. A missing property or one of another type gives no items,
    // hence false.
    if (XGetWindowProperty(m_display, DefaultRootWindow(m_display), XInternAtom(m_display, "_NET_CLIENT_LIST", False),
                           0, 4096, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        data) {
        const auto* windows = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < count; ++i)
            found = found || windows[i] == m_window;
    }
    if (data)
        XFree(data);
    return found;
}

void TestClientWindow::activate()
{
    if (!m_display)
        return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = m_window;
    event.xclient.message_type = XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2; // from a pager: the window manager obeys
    event.xclient.data.l[1] = CurrentTime;
    // Sent to the root with the substructure masks, because that is where the window manager
    // listens; the target is named inside the event.
    XSendEvent(m_display, DefaultRootWindow(m_display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    XSync(m_display, False);
}

// One message adds (1) or removes (0) up to two states together, so maximising is a single change:
// setMaximized(true) sends 1, vertical, horizontal, 2. The last value marks a pager as the source,
// as in activate().
void TestClientWindow::state(bool on, const char* first, const char* second)
{
    if (!m_display)
        return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = m_window;
    event.xclient.message_type = XInternAtom(m_display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = on ? 1 : 0;
    event.xclient.data.l[1] = static_cast<long>(XInternAtom(m_display, first, False));
    event.xclient.data.l[2] = second ? static_cast<long>(XInternAtom(m_display, second, False)) : 0;
    event.xclient.data.l[3] = 2;
    XSendEvent(m_display, DefaultRootWindow(m_display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    XSync(m_display, False);
}

void TestClientWindow::setFullscreen(bool on)
{
    state(on, "_NET_WM_STATE_FULLSCREEN", nullptr);
}

void TestClientWindow::setMaximized(bool on)
{
    state(on, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
}

// Resetting both fields makes a second call, such as the destructor's, do nothing. id() is 0
// afterwards, so read it earlier if it is still needed.
void TestClientWindow::close()
{
    if (!m_display)
        return;
    if (m_window)
        XDestroyWindow(m_display, m_window);
    XCloseDisplay(m_display);
    m_display = nullptr;
    m_window = 0;
}

// Runs the condition on the calling thread, possibly many times, and handles Qt events between
// tries so that queued work can make it true.
bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A last look catches a change during the final sleep, and gives a zero timeout one check.
    return condition();
}

} // namespace testing_support
