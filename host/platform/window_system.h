#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/platform/geometry.h"
#include "host/platform/window_id.h"

namespace host::platform {

// Window styles, flags and messages with their Windows values, so that a Windows backend passes them through.
inline constexpr std::uint32_t kWsPopup = 0x80000000u;
inline constexpr std::uint32_t kWsChild = 0x40000000u;
inline constexpr std::uint32_t kWsMinimize = 0x20000000u;
inline constexpr std::uint32_t kWsVisible = 0x10000000u;
inline constexpr std::uint32_t kWsClipSiblings = 0x04000000u;
inline constexpr std::uint32_t kWsMaximize = 0x01000000u;
inline constexpr std::uint32_t kWsOverlappedWindow = 0x00CF0000u;
inline constexpr std::uint32_t kSsBitmap = 0x0000000Eu;
inline constexpr std::uint32_t kWsExToolWindow = 0x00000080u;
inline constexpr std::uint32_t kWsExTopmost = 0x00000008u;

inline constexpr std::uint32_t kSwpNoSize = 0x0001u;
inline constexpr std::uint32_t kSwpNoMove = 0x0002u;
inline constexpr std::uint32_t kSwpNoZOrder = 0x0004u;
inline constexpr std::uint32_t kSwpNoActivate = 0x0010u;
inline constexpr std::uint32_t kSwpFrameChanged = 0x0020u;
inline constexpr std::uint32_t kSwpShowWindow = 0x0040u;
inline constexpr std::uint32_t kSwpHideWindow = 0x0080u;

// Insert-after values of setWindowPos besides a window (HWND_TOP, HWND_BOTTOM).
inline constexpr WindowId kHwndTop = 0;
inline constexpr WindowId kHwndBottom = 1;

inline constexpr std::uint32_t kWmEraseBkgnd = 0x0014u;
inline constexpr std::uint32_t kStmSetImage = 0x0172u;
inline constexpr std::uint64_t kImageBitmap = 0;
inline constexpr std::uint32_t kWmSpawnWorker = 0x052Cu; // asks the shell for the worker window behind the icons

// ShowWindow commands.
enum class ShowCommand : std::int32_t {
    Hide = 0,
    ShowNormal = 1,
    ShowMinimized = 2,
    ShowMaximized = 3,
    ShowNoActivate = 4,
    Show = 5,
    Minimize = 6,
    Restore = 9,
};

using WindowProc =
    std::function<std::int64_t(WindowId, std::uint32_t message, std::uint64_t wParam, std::int64_t lParam)>;

// A window class (RegisterClassExW).
struct WindowClass {
    std::u16string name;
    std::uint32_t style = 0;
    WindowProc proc;              // null: the default procedure
    bool blackBackground = false; // stock BLACK_BRUSH
    bool arrowCursor = false;
    int iconResource = 0; // 0: none
};

// CreateWindowExW; the position is in the parent's client coordinates (screen for top-level windows).
struct CreateWindowParams {
    std::uint32_t exStyle = 0;
    std::u16string className;
    std::u16string title;
    std::uint32_t style = 0;
    Point position;
    Size size;
    WindowId parent = 0;
};

// The window tree of the desktop: classes, creation, queries, placement and z-order, the STATIC control's
// bitmap, and messages to other windows. Safe from any thread; window procedures run on the calling thread.
class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    // Classes. "STATIC" is built in (with SS_BITMAP it shows the bitmap set by STM_SETIMAGE).
    virtual bool registerClass(const WindowClass& windowClass) = 0; // false when it exists already
    [[nodiscard]] virtual bool isClassRegistered(std::u16string_view name) = 0;

    virtual WindowId createWindow(const CreateWindowParams& params) = 0; // 0 on failure
    virtual bool destroyWindow(WindowId window) = 0;

    // Queries; all give the empty answer for a handle that is not a window.
    [[nodiscard]] virtual bool isWindow(WindowId window) = 0;
    [[nodiscard]] virtual bool isVisible(WindowId window) = 0; // IsWindowVisible
    [[nodiscard]] virtual bool isIconic(WindowId window) = 0;
    [[nodiscard]] virtual bool isZoomed(WindowId window) = 0;
    [[nodiscard]] virtual std::optional<ShowCommand> placementShowCommand(WindowId window) = 0; // GetWindowPlacement
    [[nodiscard]] virtual std::u16string className(WindowId window) = 0;
    [[nodiscard]] virtual std::uint32_t style(WindowId window) = 0;
    [[nodiscard]] virtual std::uint32_t exStyle(WindowId window) = 0;
    [[nodiscard]] virtual WindowId parent(WindowId window) = 0;
    [[nodiscard]] virtual std::optional<Rect> windowRect(WindowId window) = 0; // screen coordinates
    [[nodiscard]] virtual std::optional<Rect> clientRect(WindowId window) = 0; // origin 0, 0
    [[nodiscard]] virtual std::optional<Point> screenToClient(WindowId window, Point point) = 0;

    // FindWindowW by class among top-level windows; FindWindowExW among the children of parent (0: the
    // top-level windows) in z-order, starting after childAfter (0: from the top).
    [[nodiscard]] virtual WindowId findWindow(std::u16string_view className) = 0;
    [[nodiscard]] virtual WindowId findWindowEx(WindowId parent, WindowId childAfter,
                                                std::u16string_view className) = 0;
    // EnumWindows: top-level windows, top of the z-order first, until the callback gives false.
    virtual void enumWindows(const std::function<bool(WindowId)>& callback) = 0;
    // The children of a window, top of its z-order first.
    [[nodiscard]] virtual std::vector<WindowId> children(WindowId window) = 0;

    [[nodiscard]] virtual WindowId foregroundWindow() = 0;
    [[nodiscard]] virtual WindowId desktopWindow() = 0;
    [[nodiscard]] virtual WindowId shellWindow() = 0;

    // Changes.
    virtual bool showWindow(WindowId window, ShowCommand command) = 0; // true when it was visible before
    // SetWindowPos; insertAfter is kHwndTop, kHwndBottom or a sibling; position in the parent's client
    // coordinates.
    virtual bool setWindowPos(WindowId window, WindowId insertAfter, Point position, Size size,
                              std::uint32_t flags) = 0;
    virtual WindowId setParent(WindowId child, WindowId newParent) = 0; // the previous parent; 0 on failure

    // Messages. sendMessageTimeout gives nothing when the receiver did not answer in time (SMTO_NORMAL).
    virtual std::int64_t sendMessage(WindowId window, std::uint32_t message, std::uint64_t wParam,
                                     std::int64_t lParam) = 0;
    virtual std::optional<std::int64_t> sendMessageTimeout(WindowId window, std::uint32_t message, std::uint64_t wParam,
                                                           std::int64_t lParam, std::uint32_t timeoutMs) = 0;

    // SetWindowRgn / GetWindowRgn: only these rectangles of the window (client coordinates) are drawn and seen;
    // none: the whole window. False where windows cannot be shaped.
    virtual bool setWindowRegion(WindowId window, const std::vector<Rect>& visible) = 0;
    [[nodiscard]] virtual std::vector<Rect> windowRegion(WindowId window) = 0;

    // Bitmaps for STATIC windows (LoadImageW with LR_LOADFROMFILE, DeleteObject); 0 on failure.
    virtual BitmapId loadBitmapFromFile(std::u16string_view path, std::int32_t width, std::int32_t height) = 0;
    virtual void deleteBitmap(BitmapId bitmap) = 0;

    // Whether windows under the worker window are seen. Windows' own shell always shows them; a desktop that
    // draws its own windows over them says why not, so that no call answers success for a picture nobody sees.
    // Why no render window would be seen in this session at all; empty when they can be.
    [[nodiscard]] virtual std::string renderWindowsRefused() { return {}; }
    // Why this render window is not seen where it lies (another program's desktop window over it); empty
    // when it is.
    [[nodiscard]] virtual std::string unseenReason(WindowId window)
    {
        (void)window;
        return {};
    }
};

} // namespace host::platform
