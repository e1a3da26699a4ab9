#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/platform/displays.h"
#include "host/platform/host_windows.h"

namespace host::platform::sim {

class SimDisplays;

// One of the host's own windows on the simulated desktop.
struct SimHostWindow {
    WindowId id = 0;
    std::u16string className;
    std::u16string title;
    std::uint32_t style = 0;
    Rect rect; // screen coordinates for top-level windows, the parent's client area for children
    bool visible = false;
    bool iconic = false;
    WindowId parent = 0;
    std::int64_t userData = 0;
    std::optional<bool> darkTitleBar; // the last value set
    bool nonClientDpiScaling = false;
    QPointer<QWidget> view; // an adopted engine view
    bool isView = false;
};

// The host's own windows, their message queue and their timers on a virtual clock. Window procedures run
// inside the calls that send messages and inside dispatchMessage, as on Windows. Platform thread only.
//
// getMessage never blocks: when the queue is empty it runs the next step that a test queued with whenIdle;
// with no step left it reports a stall (stalled() becomes true) and answers as if WM_QUIT had come, so a test
// never hangs.
class SimHostWindows final : public HostWindowSystem {
public:
    explicit SimHostWindows(SimDisplays& displays) : m_displays(displays) { }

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

    // ---- test API ----
    // SendMessageW: the window's procedure at once; 0 when the window is gone.
    std::int64_t send(WindowId window, std::uint32_t message, std::uint64_t wParam = 0, std::int64_t lParam = 0);
    // What a user does: the close button (WM_CLOSE), dragging the frame to a size (clamped by WM_GETMINMAXINFO,
    // then WM_SIZE), minimising.
    void userClose(WindowId window);
    void userResize(WindowId window, Size size);
    void userMinimize(WindowId window);
    // WM_DISPLAYCHANGE posted to every top-level window.
    void broadcastDisplayChange();
    // The virtual clock: due timers post WM_TIMER (one per timer however often it fell due), in due order.
    void advance(std::uint32_t ms);
    [[nodiscard]] std::uint64_t now() const { return m_now; }
    // Runs the posted messages until the queue is empty.
    void runUntilIdle();
    void whenIdle(std::function<void()> step);
    [[nodiscard]] bool stalled() const { return m_stalled; }
    void failNextCreate() { m_failNextCreate = true; }
    void setNonClientDpiScalingAvailable(bool available) { m_ncScalingAvailable = available; }
    // The DPI the UI engine reports for a monitor (otherwise the monitor's own record).
    void setMonitorDpi(MonitorId monitor, std::uint32_t dpi) { m_dpi[monitor] = dpi; }

    [[nodiscard]] const SimHostWindow* window(WindowId window) const;
    [[nodiscard]] std::vector<WindowId> topLevelWindows() const;
    [[nodiscard]] WindowId foreground() const { return m_foreground; }
    [[nodiscard]] bool hasTimer(WindowId window, std::uint64_t id) const;
    [[nodiscard]] std::size_t queuedMessages() const { return m_queue.size(); }
    [[nodiscard]] bool classRegistered(std::u16string_view name) const;
    // Every ShowWindow command given to a window, in order.
    [[nodiscard]] std::vector<ShowCommand> showCommands(WindowId window) const;
    [[nodiscard]] int foregroundRequests(WindowId window) const;
    // Each WM_TIMER that dispatchMessage delivered: (virtual time, window, id).
    struct TimerTick {
        std::uint64_t at;
        WindowId window;
        std::uint64_t id;
    };
    [[nodiscard]] const std::vector<TimerTick>& timerTicks() const { return m_ticks; }

private:
    struct Timer {
        std::uint64_t due = 0;
        std::uint32_t interval = 0;
        bool pending = false; // a WM_TIMER is in the queue
    };
    SimHostWindow* find(WindowId window);
    WindowProc procOf(WindowId window);

    SimDisplays& m_displays;
    std::map<std::u16string, HostWindowClass> m_classes; // by lower-cased name
    std::map<WindowId, SimHostWindow> m_windows;
    std::map<MonitorId, std::uint32_t> m_dpi;
    std::map<std::pair<WindowId, std::uint64_t>, Timer> m_timers;
    std::deque<Message> m_queue;
    std::deque<std::function<void()>> m_idleSteps;
    std::optional<int> m_quit;
    std::map<WindowId, std::vector<ShowCommand>> m_showCommands;
    std::map<WindowId, int> m_foregroundRequests;
    std::vector<TimerTick> m_ticks;
    WindowId m_foreground = 0;
    WindowId m_focus = 0;
    WindowId m_nextId = 0x20000;
    std::uint64_t m_now = 0;
    bool m_stalled = false;
    bool m_failNextCreate = false;
    bool m_ncScalingAvailable = true;
};

} // namespace host::platform::sim
