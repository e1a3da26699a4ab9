#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <atomic>

struct _XDisplay;

namespace testing_support {

// The headless X server that tests/support/x11/with-test-display starts for the live-desktop tests (three
// dummy monitors and a window manager), named in DUSKLANE_X11_TEST_DISPLAY. Tests skip without it.
class X11TestDisplay {
public:
    // Nothing when no test display runs.
    static std::optional<X11TestDisplay> fromEnvironment();

    [[nodiscard]] const QString& name() const { return m_name; }

    // xrandr on this display; false when it fails.
    bool xrandr(const QStringList& arguments) const;
    // Back to the three monitors the server started with: 1920x1080+0+0 (primary, DUMMY0),
    // 1280x1024+1920+0 (DUMMY1), 1366x768+0+1080 (DUMMY2).
    bool resetLayout() const;
    // The first two of them only.
    bool twoMonitors() const;

    // What the screen shows (root window with every window on it).
    [[nodiscard]] QImage screenshot() const;
    // The picture the root properties (_XROOTPMAP_ID) name, read on a fresh connection.
    [[nodiscard]] std::optional<QImage> rootPixmap() const;
    // What another root-image setter or a new X session leaves: the root painted a plain colour, no picture
    // named in its properties and the last setter's kept pixmap freed. False without the server.
    bool wipeRoot(QRgb colour) const;

private:
    explicit X11TestDisplay(QString name) : m_name(std::move(name)) { }
    QString m_name;
};

// A client window of another program, on a connection of its own (no _NET_WM_PID of ours): managed by the
// window manager, which the tests ask to activate it, make it fullscreen or maximised, or close it.
class TestClientWindow {
public:
    TestClientWindow(const X11TestDisplay& display, QRect geometry, const char* wmClass = "TestClient");
    ~TestClientWindow();
    TestClientWindow(const TestClientWindow&) = delete;
    TestClientWindow& operator=(const TestClientWindow&) = delete;

    [[nodiscard]] unsigned long id() const { return m_window; }
    [[nodiscard]] bool managed() const; // in the window manager's client list
    void activate();
    void setFullscreen(bool on);
    void setMaximized(bool on);
    void close();

private:
    void state(bool on, const char* first, const char* second);
    _XDisplay* m_display = nullptr;
    unsigned long m_window = 0;
};

// Another program's opaque desktop background that nothing gets above: an override-redirect window of type
// _NET_WM_WINDOW_TYPE_DESKTOP that raises itself again whenever another window is mapped or restacked (on a
// connection and a thread of its own, while it lives).
class TestBackgroundWindow {
public:
    TestBackgroundWindow(const X11TestDisplay& display, QRect geometry, QRgb colour);
    ~TestBackgroundWindow();
    TestBackgroundWindow(const TestBackgroundWindow&) = delete;
    TestBackgroundWindow& operator=(const TestBackgroundWindow&) = delete;

private:
    void keepOnTop();
    _XDisplay* m_display = nullptr;
    unsigned long m_window = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Polls a condition of the real desktop (no clock to step there).
bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(10));

} // namespace testing_support
