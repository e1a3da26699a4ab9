#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/platform/geometry.h"
#include "host/platform/window_id.h"
#include "host/platform/window_system.h"

class QWidget;

namespace host::platform {

// Messages of the host's own windows, with their Windows values.
inline constexpr std::uint32_t kWmCreate = 0x0001u;
inline constexpr std::uint32_t kWmDestroy = 0x0002u;
inline constexpr std::uint32_t kWmSize = 0x0005u;
inline constexpr std::uint32_t kWmActivate = 0x0006u;
inline constexpr std::uint32_t kWmClose = 0x0010u;
inline constexpr std::uint32_t kWmQuit = 0x0012u;
inline constexpr std::uint32_t kWmFontChange = 0x001Du;
inline constexpr std::uint32_t kWmGetMinMaxInfo = 0x0024u;
inline constexpr std::uint32_t kWmDisplayChange = 0x007Eu;
inline constexpr std::uint32_t kWmNcCreate = 0x0081u;
inline constexpr std::uint32_t kWmTimer = 0x0113u;
inline constexpr std::uint32_t kWmMouseMove = 0x0200u;
inline constexpr std::uint32_t kWmLButtonDown = 0x0201u;
inline constexpr std::uint32_t kWmLButtonUp = 0x0202u;
inline constexpr std::uint32_t kWmLButtonDblClk = 0x0203u;
inline constexpr std::uint32_t kWmRButtonDown = 0x0204u;
inline constexpr std::uint32_t kWmRButtonUp = 0x0205u;
inline constexpr std::uint32_t kWmDpiChanged = 0x02E0u;
inline constexpr std::uint32_t kWmDwmColorizationColorChanged = 0x0320u;
inline constexpr std::uint32_t kWmApp = 0x8000u;

inline constexpr std::uint32_t kCsVRedraw = 0x0001u;
inline constexpr std::uint32_t kCsHRedraw = 0x0002u;

// What WM_GETMINMAXINFO's lParam points at (MINMAXINFO).
struct MinMaxInfo {
    Point reserved;
    Point maxSize;
    Point maxPosition;
    Point minTrackSize;
    Point maxTrackSize;
};

// A queued message (MSG).
struct Message {
    WindowId window = 0;
    std::uint32_t message = 0;
    std::uint64_t wParam = 0;
    std::int64_t lParam = 0;
};

// The class of the host's own top-level windows (RegisterClassExW).
struct HostWindowClass {
    std::u16string name;
    std::uint32_t style = 0;
    bool arrowCursor = false;
    int iconResource = 0;
    WindowProc proc; // gets every message of the class's windows, WM_NCCREATE first
};

// The host's own windows (the main window and the view embedded in it), their message queue and their timers:
// user32 for the process's own windows. Platform thread only: window procedures run on it, inside the calls
// below that send messages and inside dispatchMessage.
class HostWindowSystem {
public:
    virtual ~HostWindowSystem() = default;

    virtual bool registerClass(const HostWindowClass& windowClass) = 0; // false when it exists already
    virtual bool unregisterClass(std::u16string_view name) = 0;

    // CreateWindowExW of a top-level window, not visible. WM_NCCREATE (lParam = creationParameter) and then
    // WM_CREATE reach the class procedure before it returns. 0 on failure.
    virtual WindowId createWindow(std::u16string_view className, std::u16string_view title, std::uint32_t style,
                                  Point position, Size size, std::int64_t creationParameter) = 0;
    // DestroyWindow: WM_DESTROY reaches the procedure, then the window is gone.
    virtual bool destroyWindow(WindowId window) = 0;

    // GWLP_USERDATA: one value the window's owner keeps with it (0 at creation).
    virtual void setWindowUserData(WindowId window, std::int64_t value) = 0;
    [[nodiscard]] virtual std::int64_t windowUserData(WindowId window) = 0;

    // The UI engine's view as a child window of this system, not yet placed in a parent; the same id for the
    // same view. The view stays owned by the engine.
    virtual WindowId adoptView(QWidget* view) = 0;

    [[nodiscard]] virtual bool isWindow(WindowId window) = 0;
    [[nodiscard]] virtual bool isVisible(WindowId window) = 0;
    [[nodiscard]] virtual bool isIconic(WindowId window) = 0;
    [[nodiscard]] virtual std::optional<Rect> clientRect(WindowId window) = 0;
    // FindWindowW(NULL, title): a top-level window with that title, also of another process; 0 when none.
    [[nodiscard]] virtual WindowId findWindowByTitle(std::u16string_view title) = 0;

    virtual bool showWindow(WindowId window, ShowCommand command) = 0; // true when it was visible before
    virtual bool setForegroundWindow(WindowId window) = 0;
    virtual bool setWindowRect(WindowId window, Rect rect, std::uint32_t swpFlags) = 0; // SetWindowPos
    virtual WindowId setParent(WindowId child, WindowId newParent) = 0;
    virtual bool moveWindow(WindowId window, Rect rect, bool repaint) = 0; // in the parent's client coordinates
    virtual void setFocus(WindowId window) = 0;

    // DPI of the monitor nearest to a point (MonitorFromPoint, MONITOR_DEFAULTTONEAREST; 96 = 100 %).
    [[nodiscard]] virtual std::uint32_t dpiNearestTo(Point point) = 0;
    // EnableNonClientDpiScaling when the system offers it (looked up at run time); false when it does not.
    virtual bool enableNonClientDpiScaling(WindowId window) = 0;
    // DwmSetWindowAttribute(DWMWA_USE_IMMERSIVE_DARK_MODE = 20) with a 4-byte boolean.
    virtual bool setDarkTitleBar(WindowId window, bool dark) = 0;

    // The queue of this thread.
    virtual bool postMessage(const Message& message) = 0;
    virtual void postQuitMessage(int exitCode) = 0;
    // GetMessageW: waits for the next message; false when it is WM_QUIT (its exit code in message.wParam).
    virtual bool getMessage(Message& message) = 0;
    virtual std::int64_t dispatchMessage(const Message& message) = 0;
    // SetTimer / KillTimer: WM_TIMER (wParam = id) is posted every ms milliseconds; setting an existing timer
    // again restarts it.
    virtual bool setTimer(WindowId window, std::uint64_t id, std::uint32_t ms) = 0;
    virtual bool killTimer(WindowId window, std::uint64_t id) = 0;
    // DefWindowProcW.
    virtual std::int64_t defWindowProc(WindowId window, std::uint32_t message, std::uint64_t wParam,
                                       std::int64_t lParam) = 0;
};

} // namespace host::platform
