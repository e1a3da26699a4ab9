#pragma once

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/platform/window_system.h"

namespace host::platform::x11 {

class X11Connection;
class X11Displays;

// The desktop's window tree over X11, shaped like the shell tree the render windows look for:
// - "Progman" is a stand-in top-level window (it has no X window) with a "SHELLDLL_DefView" child; asking it
//   for the worker window (0x052C) makes "WorkerW": our own window of type _NET_WM_WINDOW_TYPE_DESKTOP over
//   the whole virtual desktop, kept at the bottom of the stack (below a desktop-icons window when there is
//   one), without a taskbar entry, input passing through, showing the root's picture where no render
//   window covers it; while it holds render windows it lies just above another program's desktop window
//   that hides what is below it (xfdesktop's or Caja's backdrop), below every normal window, and while it
//   holds none it is withdrawn, so that such a desktop shows its icons again;
// - the windows made here (render windows, children of WorkerW) are real X windows; a "STATIC" one shows
//   the bitmap set with STM_SETIMAGE, a video one is black until its player draws into it;
// - every other top-level window is a client of the window manager (_NET_CLIENT_LIST_STACKING), with its
//   state (_NET_WM_STATE: maximised, hidden, fullscreen), type (dock: "Shell_TrayWnd", desktop: "Progman",
//   utility and menus: tool windows) and outer rectangle; the foreground window is _NET_ACTIVE_WINDOW.
// Window ids are X ids. Safe from any thread.
class X11WindowSystem final : public WindowSystem {
public:
    X11WindowSystem(X11Connection& connection, X11Displays& displays);
    ~X11WindowSystem() override;

    bool registerClass(const WindowClass& windowClass) override;
    bool isClassRegistered(std::u16string_view name) override;
    WindowId createWindow(const CreateWindowParams& params) override;
    bool destroyWindow(WindowId window) override;

    bool isWindow(WindowId window) override;
    bool isVisible(WindowId window) override;
    bool isIconic(WindowId window) override;
    bool isZoomed(WindowId window) override;
    std::optional<ShowCommand> placementShowCommand(WindowId window) override;
    std::u16string className(WindowId window) override;
    std::uint32_t style(WindowId window) override;
    std::uint32_t exStyle(WindowId window) override;
    WindowId parent(WindowId window) override;
    std::optional<Rect> windowRect(WindowId window) override;
    std::optional<Rect> clientRect(WindowId window) override;
    std::optional<Point> screenToClient(WindowId window, Point point) override;

    WindowId findWindow(std::u16string_view className) override;
    WindowId findWindowEx(WindowId parent, WindowId childAfter, std::u16string_view className) override;
    void enumWindows(const std::function<bool(WindowId)>& callback) override;
    std::vector<WindowId> children(WindowId window) override;

    WindowId foregroundWindow() override;
    WindowId desktopWindow() override;
    WindowId shellWindow() override;

    bool showWindow(WindowId window, ShowCommand command) override;
    bool setWindowPos(WindowId window, WindowId insertAfter, Point position, Size size, std::uint32_t flags) override;
    bool setWindowRegion(WindowId window, const std::vector<Rect>& visible) override;
    std::vector<Rect> windowRegion(WindowId window) override;
    WindowId setParent(WindowId child, WindowId newParent) override;

    std::int64_t sendMessage(WindowId window, std::uint32_t message, std::uint64_t wParam,
                             std::int64_t lParam) override;
    std::optional<std::int64_t> sendMessageTimeout(WindowId window, std::uint32_t message, std::uint64_t wParam,
                                                   std::int64_t lParam, std::uint32_t timeoutMs) override;

    BitmapId loadBitmapFromFile(std::u16string_view path, std::int32_t width, std::int32_t height) override;
    void deleteBitmap(BitmapId bitmap) override;

    std::string renderWindowsRefused() override;
    // Unseen: under another program's desktop window that hides it (more than half of it), or our desktop
    // window not mapped.
    std::string unseenReason(WindowId window) override;
    // A desktop known to cover every render window whatever the stacking: each is refused with this reason.
    void setRenderWindowsRefused(std::string reason);
    // While it holds render windows, puts our desktop window back above a background that came over it since
    // (a desktop program that started after the video); once per such background. Platform thread.
    void keepWorkerPlaced();

    // The worker window; 0 until the shell was asked for it.
    [[nodiscard]] WindowId workerWindow() const;
    // Shows the root's current picture in the worker window again (after the root picture changed) and
    // fits it to the virtual desktop.
    void refreshWorker();

    static constexpr WindowId kProgman = 0x7F000001u;
    static constexpr WindowId kDefView = 0x7F000002u;

private:
    struct OwnWindow {
        std::u16string className;
        std::uint32_t style = 0;
        std::uint32_t exStyle = 0;
        WindowId parent = 0;
        BitmapId bitmap = 0;
        std::vector<WindowId> children; // top first
    };

    [[nodiscard]] bool isOwn(WindowId window) const;
    [[nodiscard]] std::vector<WindowId> topLevel(); // top first
    [[nodiscard]] std::vector<WindowId> clientsTopFirst();
    [[nodiscard]] std::vector<unsigned long> states(WindowId window);
    [[nodiscard]] bool hasState(const std::vector<unsigned long>& states, const char* name);
    void ensureWorker();
    // Our desktop window where it is seen: just above the topmost background of another program while it
    // holds render windows, else at the bottom. Waits for the window manager to carry it out.
    void placeWorker();
    [[nodiscard]] std::vector<Rect> monitorRects();
    void forget(WindowId window);

    X11Connection& m_connection;
    X11Displays& m_displays;
    std::map<std::u16string, WindowClass> m_classes;
    std::map<WindowId, OwnWindow> m_own;
    WindowId m_worker = 0;
    std::string m_refused;
    std::chrono::steady_clock::time_point m_placedAt; // when our desktop window was last mapped or moved
    unsigned long m_unplaceable = 0;                  // the background ours last failed to get above
};

} // namespace host::platform::x11
