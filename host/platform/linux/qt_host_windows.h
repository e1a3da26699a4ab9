#pragma once

#include <QFutureWatcher>
#include <QIcon>
#include <QImage>
#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "host/platform/host_windows.h"

namespace host::platform::linux_desktop {

class InstanceLink;
class QtHostWindows;

// One of the host's top-level windows: a Qt main window whose events reach the window procedure as messages.
class HostMainWindow final : public QMainWindow {
public:
    HostMainWindow(QtHostWindows& owner, WindowId id);

    // The window's icon reaches the window manager as one large property (every size at once): sent while the
    // window is being shown it holds back the first frame, so a window on its way to the screen takes it after
    // its first frame; a hidden one that was shown before takes it at once.
    void takeIcon(const QIcon& icon);
    // The window shows the program's icon: decoded (QtHostWindows::withAppIcon) once its first frame is on the
    // screen, so that the decoding does not take a core from the way to that frame.
    void wantAppIcon();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void takeIconWhenFrameShown();
    void askForAppIconWhenFrameShown();

    QtHostWindows& m_owner;
    WindowId m_id;
    QIcon m_pendingIcon;
    bool m_wantsAppIcon = false;
};

// The host's own windows as real Qt windows on the user's desktop: a top-level window is a QMainWindow whose
// central widget is the embedded view; close requests, resizes, activation, font changes and changes of the
// screens arrive as the messages Windows would send; the queue and the timers run on the Qt event loop.
// A window of another instance is reached through the instance link.
class QtHostWindows final : public HostWindowSystem {
public:
    explicit QtHostWindows(InstanceLink* link = nullptr);
    ~QtHostWindows() override;

    bool registerClass(const HostWindowClass& windowClass) override;
    bool unregisterClass(std::u16string_view name) override;
    WindowId createWindow(std::u16string_view className, std::u16string_view title, std::uint32_t style, Point position,
                          Size size, std::int64_t creationParameter) override;
    bool destroyWindow(WindowId window) override;
    void setWindowUserData(WindowId window, std::int64_t value) override;
    std::int64_t windowUserData(WindowId window) override;
    WindowId adoptView(QWidget* view) override;
    bool isWindow(WindowId window) override;
    bool isVisible(WindowId window) override;
    bool isIconic(WindowId window) override;
    std::optional<Rect> clientRect(WindowId window) override;
    WindowId findWindowByTitle(std::u16string_view title) override;
    bool showWindow(WindowId window, ShowCommand command) override;
    bool setForegroundWindow(WindowId window) override;
    bool setWindowRect(WindowId window, Rect rect, std::uint32_t swpFlags) override;
    WindowId setParent(WindowId child, WindowId newParent) override;
    bool moveWindow(WindowId window, Rect rect, bool repaint) override;
    void setFocus(WindowId window) override;
    std::uint32_t dpiNearestTo(Point point) override;
    bool enableNonClientDpiScaling(WindowId window) override;
    bool setDarkTitleBar(WindowId window, bool dark) override;
    bool postMessage(const Message& message) override;
    void postQuitMessage(int exitCode) override;
    bool getMessage(Message& message) override;
    std::int64_t dispatchMessage(const Message& message) override;
    bool setTimer(WindowId window, std::uint64_t id, std::uint32_t ms) override;
    bool killTimer(WindowId window, std::uint64_t id) override;
    std::int64_t defWindowProc(WindowId window, std::uint32_t message, std::uint64_t wParam,
                               std::int64_t lParam) override;

    // A message sent to a window's procedure at once (SendMessageW); 0 when the window is gone.
    std::int64_t send(WindowId window, std::uint32_t message, std::uint64_t wParam = 0, std::int64_t lParam = 0);
    [[nodiscard]] QWidget* widget(WindowId window) const;
    // Hands the program's icon to `use` on the UI thread: at once when it is decoded, else once it is (decoding
    // runs on a worker, off the way to the first frame). Nothing is called once `receiver` or this object is gone.
    void withAppIcon(QObject* receiver, std::function<void(const QIcon&)> use);
    // Runs `run` on the UI thread once the window's first frame is on the screen: at once when the window is
    // hidden, gone or already exposed; else on the turn after the expose that paints it, or after
    // kFrameShownWaitMs when none comes (a window mapped under others). Nothing runs once `receiver` is gone.
    void whenFrameShown(WindowId window, QObject* receiver, std::function<void()> run);
    static constexpr int kFrameShownWaitMs = 1000;

private:
    friend class HostMainWindow;
    struct Window {
        std::u16string className;
        QPointer<QWidget> widget;
        std::int64_t userData = 0;
        bool topLevel = false;
    };
    static constexpr WindowId kRemoteWindow = 0x7FFF0001; // the main window of another instance

    [[nodiscard]] Window* find(WindowId window);
    [[nodiscard]] WindowId localWindowByTitle(const QString& title) const;
    void watchScreens();
    void broadcastDisplayChange();

    InstanceLink* m_link;
    std::map<std::u16string, HostWindowClass> m_classes;
    std::map<WindowId, Window> m_windows;
    std::map<std::pair<WindowId, std::uint64_t>, std::unique_ptr<QTimer>> m_timers;
    std::deque<Message> m_queue;
    std::vector<QPointer<QWidget>> m_destroyed; // deleted later; whatever is left goes with this object
    std::optional<int> m_quit;
    std::u16string m_remoteTitle;
    WindowId m_nextId = 0x1000;
    QIcon m_appIcon;
    bool m_appIconReady = false;
    std::vector<std::pair<QPointer<QObject>, std::function<void(const QIcon&)>>> m_appIconWaiters;
    QFutureWatcher<std::vector<QImage>>* m_appIconDecoding = nullptr; // a child of m_context
    QObject m_context; // owns the signal connections to the application and the screens
};

} // namespace host::platform::linux_desktop
