/*
 * Answers a Win32-style window interface from an X server, so that callers can find a Progman, its
 * SHELLDLL_DefView and a WorkerW to put render windows in. kProgman and kDefView have no X window
 * behind them and are special cases throughout; windows created here are recorded in m_own with
 * style, parent and children; other windows are described from their properties. kWmSpawnWorker
 * makes the worker window, and placeWorker stacks it just above the session's own desktop
 * background once it has children. The records are guarded by the connection's lock, which methods
 * take again while holding it, so it has to stay re-entrant.
 */
#include "host/platform/x11/x11_window_system.h"

// Qt before Xlib: Xlib's macros (Status, None, ...) break Qt's headers.
#include <QImage>
#include <QString>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "host/platform/x11/desktop_stacking.h"
#include "host/platform/x11/x11_connection.h"
#include "host/platform/x11/x11_displays.h"

namespace host::platform::x11 {

namespace {

// Known without registration. Its windows have no procedure: sendMessage itself handles the one
// message they take, a new picture.
constexpr char16_t kStatic[] = u"STATIC";
constexpr char kCovered[] = "the desktop's own background covers video wallpapers on this desktop";
constexpr char kNotShown[] = "the window manager does not show the desktop window of video wallpapers";
// How long the window manager may take to map or restack our desktop window.
constexpr auto kWindowManagerWait = std::chrono::milliseconds(1500);
// How long the stacking is left to settle after our desktop window was mapped or moved before it is judged:
// a desktop program that keeps its window on top answers such a change within it.
constexpr auto kStackingSettle = std::chrono::milliseconds(150);

std::u16string Utf16(const std::string& text)
{
    return QString::fromStdString(text).toStdU16String();
}

// Folds ASCII letters only, so WORKERW equals WorkerW while letters beyond A to Z must match
// exactly.
bool SameClass(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto fold = [](char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; };
        if (fold(a[i]) != fold(b[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

X11WindowSystem::X11WindowSystem(X11Connection& connection, X11Displays& displays)
    : m_connection(connection), m_displays(displays)
{ }

X11WindowSystem::~X11WindowSystem()
{
    auto guard = m_connection.lock();
    if (m_worker) {
        // The server destroys the render windows inside the worker along with it.
        XDestroyWindow(m_connection.display(), m_worker);
    }
    for (const auto& [id, own] : m_own) {
        if (own.bitmap) {
            XFreePixmap(m_connection.display(), own.bitmap);
        }
    }
    XFlush(m_connection.display());
}

bool X11WindowSystem::isOwn(WindowId window) const
{
    // While there is no worker, m_worker is 0 and would equal a window of 0; the extra test keeps
    // 0 from counting as one of ours.
    return window == m_worker ? window != 0 : m_own.count(window) != 0;
}

bool X11WindowSystem::registerClass(const WindowClass& windowClass)
{
    auto guard = m_connection.lock();
    // emplace does not replace: registering a name a second time returns false and the first
    // procedure stays.
    return m_classes.emplace(windowClass.name, windowClass).second;
}

bool X11WindowSystem::isClassRegistered(std::u16string_view name)
{
    auto guard = m_connection.lock();
    return SameClass(name, kStatic) || m_classes.count(std::u16string(name)) != 0;
}

WindowId X11WindowSystem::createWindow(const CreateWindowParams& params)
{
    auto guard = m_connection.lock();
    if (!SameClass(params.className, kStatic) && !m_classes.count(params.className)) {
        return 0;
    }
    // Only our own windows and kProgman can be parents; any other parent makes the call return 0
    // before anything is created.
    if (params.parent && !isOwn(params.parent) && params.parent != kProgman) {
        return 0;
    }
    Display* display = m_connection.display();
    // kProgman is no X window, so its children are created on the root, while the record keeps
    // kProgman as the parent that parent() reports.
    const Window parent = (params.parent && params.parent != kProgman) ? params.parent : m_connection.root();
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(display, m_connection.screen());
    attributes.border_pixel = 0;
    attributes.event_mask = StructureNotifyMask | ExposureMask;
    // X refuses a width or height of 0, so an empty size becomes one pixel.
    const Window window = XCreateWindow(
        display, parent, params.position.x, params.position.y, static_cast<unsigned>(std::max(1, params.size.width)),
        static_cast<unsigned>(std::max(1, params.size.height)), 0, CopyFromParent, InputOutput, CopyFromParent,
        CWBackPixel | CWBorderPixel | CWEventMask, &attributes);
    if (!window) {
        return 0;
    }
    OwnWindow own;
    own.className = params.className;
    own.style = params.style;
    own.exStyle = params.exStyle;
    own.parent = params.parent;
    m_own[window] = own;
    // Added at the front because X puts a new window on top of its siblings and children() lists
    // the topmost first.
    if (auto found = m_own.find(params.parent); found != m_own.end()) {
        found->second.children.insert(found->second.children.begin(), window);
    } else if (params.parent == m_worker && m_worker) {
        m_own[m_worker].children.insert(m_own[m_worker].children.begin(), window);
    }
    if (params.style & kWsVisible) {
        XMapWindow(display, window);
    }
    XFlush(display);
    // A worker without children sits at the bottom or is withdrawn, so its first render window has
    // to bring it back and have it stacked above the background.
    if (m_worker && params.parent == m_worker) {
        // Withdrawn while it held nothing.
        if (!m_connection.isViewable(m_worker)) {
            XMapWindow(display, m_worker);
        }
        placeWorker();
    }
    return window;
}

void X11WindowSystem::forget(WindowId window)
{
    auto found = m_own.find(window);
    if (found == m_own.end()) {
        return;
    }
    for (const auto child : found->second.children) {
        forget(child);
    }
    if (found->second.bitmap) {
        XFreePixmap(m_connection.display(), found->second.bitmap);
    }
    if (auto parent = m_own.find(found->second.parent); parent != m_own.end()) {
        std::erase(parent->second.children, window);
    }
    m_own.erase(window);
}

bool X11WindowSystem::destroyWindow(WindowId window)
{
    auto guard = m_connection.lock();
    if (!isOwn(window)) {
        return false;
    }
    // Read before forget, which erases the record that holds it.
    const WindowId parentWindow = m_own.count(window) ? m_own[window].parent : 0;
    forget(window);
    // One request is enough for the whole tree, since the server destroys subwindows too.
    XDestroyWindow(m_connection.display(), window);
    if (window == m_worker) {
        m_worker = 0;
    }
    // Empty, it would only hide a desktop's own background and icons under the root's picture.
    if (m_worker && parentWindow == m_worker && m_own[m_worker].children.empty()) {
        // Withdrawing also tells the window manager that the window has gone for now, which a
        // plain unmap may not; createWindow maps it again for the next child.
        XWithdrawWindow(m_connection.display(), m_worker, m_connection.screen());
    }
    XFlush(m_connection.display());
    return true;
}

bool X11WindowSystem::isWindow(WindowId window)
{
    if (!window) {
        return false;
    }
    if (window == kProgman || window == kDefView) {
        return true;
    }
    auto guard = m_connection.lock();
    if (isOwn(window)) {
        return true;
    }
    XWindowAttributes attributes{};
    return XGetWindowAttributes(m_connection.display(), window, &attributes) != 0;
}

bool X11WindowSystem::isVisible(WindowId window)
{
    if (window == kProgman || window == kDefView) {
        return true;
    }
    return window && m_connection.isViewable(window);
}

std::vector<unsigned long> X11WindowSystem::states(WindowId window)
{
    if (!window || window == kProgman || window == kDefView) {
        return {};
    }
    return m_connection.atomList(window, "_NET_WM_STATE");
}

bool X11WindowSystem::hasState(const std::vector<unsigned long>& states, const char* name)
{
    const auto atom = m_connection.atom(name);
    return std::find(states.begin(), states.end(), atom) != states.end();
}

bool X11WindowSystem::isIconic(WindowId window)
{
    return hasState(states(window), "_NET_WM_STATE_HIDDEN");
}

bool X11WindowSystem::isZoomed(WindowId window)
{
    const auto s = states(window);
    // Both directions are needed: a window stretched only vertically does not count as maximised.
    return hasState(s, "_NET_WM_STATE_MAXIMIZED_VERT") && hasState(s, "_NET_WM_STATE_MAXIMIZED_HORZ");
}

std::optional<ShowCommand> X11WindowSystem::placementShowCommand(WindowId window)
{
    if (!isWindow(window)) {
        return std::nullopt;
    }
    const auto s = states(window);
    // Checked first because a minimised window may keep its maximised states; one with both is
    // reported as minimised.
    if (hasState(s, "_NET_WM_STATE_HIDDEN")) {
        return ShowCommand::ShowMinimized;
    }
    if (hasState(s, "_NET_WM_STATE_MAXIMIZED_VERT") && hasState(s, "_NET_WM_STATE_MAXIMIZED_HORZ")) {
        return ShowCommand::ShowMaximized;
    }
    return ShowCommand::ShowNormal;
}

std::u16string X11WindowSystem::className(WindowId window)
{
    if (window == kProgman) {
        return u"Progman";
    }
    if (window == kDefView) {
        return u"SHELLDLL_DefView";
    }
    auto guard = m_connection.lock();
    if (window && window == m_worker) {
        return u"WorkerW";
    }
    if (auto own = m_own.find(window); own != m_own.end()) {
        return own->second.className;
    }
    if (!window) {
        return {};
    }
    // The first type listed is the one the client prefers, so only that one decides.
    const auto types = m_connection.atomList(window, "_NET_WM_WINDOW_TYPE");
    if (!types.empty()) {
        if (types.front() == m_connection.atom("_NET_WM_WINDOW_TYPE_DOCK")) {
            return u"Shell_TrayWnd";
        }
        // A desktop program's own window is met under this name when the top-level windows are
        // walked, ahead of kProgman, which topLevel lists after the clients.
        if (types.front() == m_connection.atom("_NET_WM_WINDOW_TYPE_DESKTOP")) {
            return u"Progman";
        }
    }
    // Other programs' windows go by their WM_CLASS, or by an empty name when they have none.
    return Utf16(m_connection.wmClass(window).value_or(std::string()));
}

std::uint32_t X11WindowSystem::style(WindowId window)
{
    {
        auto guard = m_connection.lock();
        if (auto own = m_own.find(window); own != m_own.end()) {
            const bool visible = m_connection.isViewable(window);
            // The visible bit comes from the server and not from the record: a window created with
            // kWsVisible and hidden later by showWindow is reported without it.
            return (own->second.style & ~kWsVisible) | (visible ? kWsVisible : 0);
        }
    }
    if (!isWindow(window)) {
        return 0;
    }
    std::uint32_t result = isVisible(window) ? kWsVisible : 0;
    if (isZoomed(window)) {
        result |= kWsMaximize;
    }
    if (isIconic(window)) {
        result |= kWsMinimize;
    }
    // Our own windows returned above and foreign ones have no parent here, so kDefView is the one
    // that gets kWsChild.
    return result | (parent(window) ? kWsChild : kWsOverlappedWindow);
}

std::uint32_t X11WindowSystem::exStyle(WindowId window)
{
    {
        auto guard = m_connection.lock();
        if (auto own = m_own.find(window); own != m_own.end()) {
            return own->second.exStyle;
        }
    }
    if (!window || window == kProgman || window == kDefView || window == m_worker) {
        return 0;
    }
    std::uint32_t result = 0;
    const auto types = m_connection.atomList(window, "_NET_WM_WINDOW_TYPE");
    for (const char* tool :
         {"_NET_WM_WINDOW_TYPE_UTILITY", "_NET_WM_WINDOW_TYPE_TOOLBAR", "_NET_WM_WINDOW_TYPE_MENU",
          "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", "_NET_WM_WINDOW_TYPE_POPUP_MENU", "_NET_WM_WINDOW_TYPE_TOOLTIP",
          "_NET_WM_WINDOW_TYPE_NOTIFICATION", "_NET_WM_WINDOW_TYPE_SPLASH"}) {
        if (!types.empty() && types.front() == m_connection.atom(tool)) {
            result |= kWsExToolWindow;
        }
    }
    // The state is read separately from the type, so a utility window kept above the others gets
    // both bits.
    if (hasState(states(window), "_NET_WM_STATE_ABOVE")) {
        result |= kWsExTopmost;
    }
    return result;
}

// Foreign windows have parent 0, even where the window manager has put them inside a frame.
WindowId X11WindowSystem::parent(WindowId window)
{
    if (window == kDefView) {
        return kProgman;
    }
    auto guard = m_connection.lock();
    if (auto own = m_own.find(window); own != m_own.end()) {
        return own->second.parent;
    }
    return 0;
}

std::optional<Rect> X11WindowSystem::windowRect(WindowId window)
{
    if (window == kProgman || window == kDefView) {
        const Rect box = m_displays.virtualScreen();
        return box.width() > 0 ? box : Rect{0, 0, m_connection.rootSize().width, m_connection.rootSize().height};
    }
    if (!window) {
        return std::nullopt;
    }
    auto guard = m_connection.lock();
    if (isOwn(window)) {
        // Our own windows have no frame of the window manager's worth counting.
        XWindowAttributes attributes{};
        int x = 0, y = 0;
        Window child = 0;
        // The position in the attributes is relative to the parent, so the window's origin is
        // translated to the root: a render window at 100,0 in a worker at 1920,0 has its left edge
        // at 2020.
        if (!XGetWindowAttributes(m_connection.display(), window, &attributes) ||
            !XTranslateCoordinates(m_connection.display(), window, m_connection.root(), 0, 0, &x, &y, &child)) {
            return std::nullopt;
        }
        return Rect{x, y, x + attributes.width, y + attributes.height};
    }
    return m_connection.rootRect(window);
}

std::optional<Rect> X11WindowSystem::clientRect(WindowId window)
{
    if (window == kProgman || window == kDefView) {
        const auto rect = windowRect(window);
        return rect ? std::optional<Rect>(Rect{0, 0, rect->width(), rect->height()}) : std::nullopt;
    }
    if (!window) {
        return std::nullopt;
    }
    auto guard = m_connection.lock();
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(m_connection.display(), window, &attributes)) {
        return std::nullopt;
    }
    return Rect{0, 0, attributes.width, attributes.height};
}

// Subtracts the window's origin on the root, and the result may lie outside the window. With the
// window at 1920,0 the point 2000,50 becomes 80,50.
std::optional<Point> X11WindowSystem::screenToClient(WindowId window, Point point)
{
    if (window == kProgman || window == kDefView) {
        const auto rect = windowRect(window);
        return rect ? std::optional<Point>(Point{point.x - rect->left, point.y - rect->top}) : std::nullopt;
    }
    if (!window) {
        return std::nullopt;
    }
    auto guard = m_connection.lock();
    int x = 0, y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(m_connection.display(), window, m_connection.root(), 0, 0, &x, &y, &child)) {
        return std::nullopt;
    }
    return Point{point.x - x, point.y - y};
}

std::vector<WindowId> X11WindowSystem::clientsTopFirst()
{
    auto list = m_connection.windowList(m_connection.root(), "_NET_CLIENT_LIST_STACKING");
    if (list.empty()) {
        // Without a stacking list the order in which the clients were mapped has to do; reversed
        // below, it puts the newest first.
        list = m_connection.windowList(m_connection.root(), "_NET_CLIENT_LIST");
    }
    // Both properties run the other way, the stacking list from the bottom to the top, so the list
    // is turned round.
    std::vector<WindowId> clients(list.rbegin(), list.rend());
    // topLevel adds the worker itself, in its fixed place at the end; left in here it would be
    // listed twice.
    std::erase(clients, static_cast<WindowId>(m_worker));
    return clients;
}

// The order is a contract with findWindowEx: a search for WorkerW that starts after kProgman has
// just the worker left to look at, and finds it.
std::vector<WindowId> X11WindowSystem::topLevel()
{
    std::vector<WindowId> windows = clientsTopFirst();
    // The shell stand-in sits below every client, and the worker window below it.
    windows.push_back(kProgman);
    auto guard = m_connection.lock();
    if (m_worker) {
        windows.push_back(m_worker);
    }
    return windows;
}

WindowId X11WindowSystem::findWindow(std::u16string_view name)
{
    // Answered before the walk, which would otherwise stop at a desktop program's window, since
    // className calls that Progman as well.
    if (SameClass(name, u"Progman")) {
        return kProgman;
    }
    for (const auto window : topLevel()) {
        if (SameClass(className(window), name)) {
            return window;
        }
    }
    return 0;
}

std::vector<WindowId> X11WindowSystem::children(WindowId window)
{
    if (window == kProgman) {
        // Windows created with kProgman as their parent are not listed here, as they lie on the
        // root.
        return {kDefView};
    }
    auto guard = m_connection.lock();
    if (auto own = m_own.find(window); own != m_own.end()) {
        // A copy, which the caller can walk after the lock is released.
        return own->second.children;
    }
    return {};
}

WindowId X11WindowSystem::findWindowEx(WindowId parentWindow, WindowId childAfter, std::u16string_view name)
{
    // With no parent given the search runs over the top-level windows, from the top down.
    const auto list = parentWindow ? children(parentWindow) : topLevel();
    auto start = list.begin();
    if (childAfter) {
        start = std::find(list.begin(), list.end(), childAfter);
        if (start == list.end()) {
            // An unknown childAfter ends the search with 0 rather than starting it again from the
            // top.
            return 0;
        }
        // Starting behind childAfter lets a caller pass each match back in and so step through all
        // windows of one class.
        ++start;
    }
    for (auto it = start; it != list.end(); ++it) {
        if (SameClass(className(*it), name)) {
            return *it;
        }
    }
    return 0;
}

// Walks a list taken beforehand and holds no lock of its own during the callback, so a callback
// may create or destroy windows; an id may then be gone by its turn.
void X11WindowSystem::enumWindows(const std::function<bool(WindowId)>& callback)
{
    for (const auto window : topLevel()) {
        if (!callback(window)) {
            return;
        }
    }
}

WindowId X11WindowSystem::foregroundWindow()
{
    const auto active = m_connection.windowProperty(m_connection.root(), "_NET_ACTIVE_WINDOW").value_or(0);
    // A window manager may still name a window that has gone.
    if (!active) {
        return 0;
    }
    auto guard = m_connection.lock();
    XWindowAttributes attributes{};
    return XGetWindowAttributes(m_connection.display(), active, &attributes) ? active : 0;
}

WindowId X11WindowSystem::desktopWindow()
{
    return m_connection.root();
}

WindowId X11WindowSystem::shellWindow()
{
    return kProgman;
}

// Returns whether the window was visible before, not whether the call worked: showing a hidden
// window returns false.
bool X11WindowSystem::showWindow(WindowId window, ShowCommand command)
{
    if (window == kProgman || window == kDefView) {
        return true;
    }
    auto guard = m_connection.lock();
    const bool wasVisible = m_connection.isViewable(window);
    if (!isOwn(window)) {
        return wasVisible; // other programs' windows are theirs to show
    }
    // Hide is the one command told apart; every other one, minimising and maximising included,
    // just maps the window.
    if (command == ShowCommand::Hide) {
        XUnmapWindow(m_connection.display(), window);
    } else {
        XMapWindow(m_connection.display(), window);
    }
    XFlush(m_connection.display());
    return wasVisible;
}

bool X11WindowSystem::setWindowRegion(WindowId window, const std::vector<Rect>& visible)
{
    auto guard = m_connection.lock();
    if (!isOwn(window)) {
        return false;
    }
    Display* display = m_connection.display();
    if (visible.empty()) {
        // An empty list removes the shape, so that the whole window shows again; it does not hide
        // the window.
        XShapeCombineMask(display, window, ShapeBounding, 0, 0, None, ShapeSet);
    } else {
        std::vector<XRectangle> rects;
        for (const Rect& r : visible) {
            // X stores these in 16 bits, so edges have to stay within -32768 to 32767. A rectangle
            // turned inside out gets size 0 instead of a huge unsigned one.
            rects.push_back({static_cast<short>(r.left), static_cast<short>(r.top),
                             static_cast<unsigned short>(std::max(0, r.width())),
                             static_cast<unsigned short>(std::max(0, r.height()))});
        }
        // Unsorted promises the server nothing about the order, as the caller's rectangles may
        // come in any.
        XShapeCombineRectangles(display, window, ShapeBounding, 0, 0, rects.data(), static_cast<int>(rects.size()),
                                ShapeSet, Unsorted);
    }
    XFlush(display);
    return true;
}

std::vector<Rect> X11WindowSystem::windowRegion(WindowId window)
{
    auto guard = m_connection.lock();
    Display* display = m_connection.display();
    Bool bounding = False, clip = False;
    int bx = 0, by = 0, cx = 0, cy = 0;
    unsigned bw = 0, bh = 0, cw = 0, ch = 0;
    // A window without a shape returns an empty list, the same value that setWindowRegion takes
    // for no shape, so a region read here can be set again.
    if (!XShapeQueryExtents(display, window, &bounding, &bx, &by, &bw, &bh, &clip, &cx, &cy, &cw, &ch) || !bounding) {
        return {};
    }
    int count = 0, ordering = 0;
    XRectangle* shaped = XShapeGetRectangles(display, window, ShapeBounding, &count, &ordering);
    std::vector<Rect> rects;
    for (int i = 0; i < count; ++i) {
        // From position and size to edges: 10,20 with 100 by 50 becomes 10,20,110,70.
        rects.push_back({shaped[i].x, shaped[i].y, shaped[i].x + shaped[i].width, shaped[i].y + shaped[i].height});
    }
    if (shaped) {
        XFree(shaped);
    }
    return rects;
}

bool X11WindowSystem::setWindowPos(WindowId window, WindowId insertAfter, Point position, Size size,
                                   std::uint32_t flags)
{
    if (window == kProgman || window == kDefView) {
        return true;
    }
    auto guard = m_connection.lock();
    if (!isOwn(window)) {
        return false;
    }
    Display* display = m_connection.display();
    XWindowChanges changes{};
    unsigned mask = 0;
    // The flags say what to leave alone, while the X mask says what to change, so each test is the
    // other way round.
    if (!(flags & kSwpNoMove)) {
        changes.x = position.x;
        changes.y = position.y;
        mask |= CWX | CWY;
    }
    if (!(flags & kSwpNoSize)) {
        changes.width = std::max(1, size.width);
        changes.height = std::max(1, size.height);
        mask |= CWWidth | CWHeight;
    }
    // The bottom for our desktop window is the lowest place where it is seen.
    const bool placeOurs = window == m_worker && !(flags & kSwpNoZOrder) && insertAfter == kHwndBottom;
    if (!(flags & kSwpNoZOrder) && !placeOurs) {
        if (insertAfter == kHwndTop) {
            changes.stack_mode = Above;
            mask |= CWStackMode;
        } else if (insertAfter == kHwndBottom) {
            changes.stack_mode = Below;
            mask |= CWStackMode;
        } else if (isOwn(insertAfter) && parent(insertAfter) == parent(window)) {
            // X accepts only a true sibling here. With an insertAfter that is not ours or has
            // another parent, the stacking stays as it is and the rest is still applied.
            changes.sibling = insertAfter;
            changes.stack_mode = Below;
            mask |= CWSibling | CWStackMode;
        }
    }
    if (mask) {
        if (window == m_worker) {
            // The worker is a top-level window that the window manager may have put in a frame.
            // This call turns a failed restack into a request to the window manager, where a plain
            // configure would only raise an error.
            XReconfigureWMWindow(display, window, m_connection.screen(), mask, &changes);
        } else {
            XConfigureWindow(display, window, mask, &changes);
        }
    }
    if (flags & kSwpShowWindow) {
        XMapWindow(display, window);
    }
    if (flags & kSwpHideWindow) {
        XUnmapWindow(display, window);
    }
    XFlush(display);
    // Left to the end because placeWorker waits for the window to be viewable, which a
    // kSwpShowWindow in the same call may first bring about.
    if (placeOurs) {
        placeWorker();
    }
    return true;
}

WindowId X11WindowSystem::setParent(WindowId child, WindowId newParent)
{
    auto guard = m_connection.lock();
    auto own = m_own.find(child);
    // Only our own windows can be moved, to another of ours or, with 0, to the root. kProgman is
    // refused as a new parent, although createWindow takes it.
    if (own == m_own.end() || (newParent && !isOwn(newParent))) {
        return 0;
    }
    const WindowId previous = own->second.parent;
    const Window target = newParent ? newParent : m_connection.root();
    // The window lands at the new parent's top left corner; a caller who wants it elsewhere moves
    // it afterwards.
    XReparentWindow(m_connection.display(), child, target, 0, 0);
    if (auto old = m_own.find(previous); old != m_own.end()) {
        std::erase(old->second.children, child);
    }
    own->second.parent = newParent;
    if (auto fresh = m_own.find(newParent); fresh != m_own.end()) {
        // X puts a reparented window on top of its new siblings, hence the front of the list.
        fresh->second.children.insert(fresh->second.children.begin(), child);
    }
    XFlush(m_connection.display());
    // A recorded parent of 0 stands for the root, whose id is returned instead, so that 0 is left
    // to mean failure.
    return previous ? previous : m_connection.root();
}

std::int64_t X11WindowSystem::sendMessage(WindowId window, std::uint32_t message, std::uint64_t wParam,
                                          std::int64_t lParam)
{
    if (window == kProgman && message == kWmSpawnWorker) {
        ensureWorker();
        return 0;
    }
    // Copied under the lock and called after it is released, so that a slow procedure does not
    // hold up other threads that use the connection.
    WindowProc proc;
    {
        auto guard = m_connection.lock();
        auto own = m_own.find(window);
        if (own == m_own.end()) {
            return 0;
        }
        if (SameClass(own->second.className, kStatic)) {
            if (message != kStmSetImage || wParam != kImageBitmap) {
                return 0;
            }
            const BitmapId previous = own->second.bitmap;
            const auto bitmap = static_cast<BitmapId>(lParam);
            // The window shows the pixmap from now on; the server keeps it while it is the background.
            XSetWindowBackgroundPixmap(m_connection.display(), window, bitmap ? bitmap : None);
            // A new background is not painted by itself; clearing the window draws it.
            XClearWindow(m_connection.display(), window);
            XFlush(m_connection.display());
            own->second.bitmap = 0; // owned by the caller (deleteBitmap)
            return static_cast<std::int64_t>(previous);
        }
        if (auto cls = m_classes.find(own->second.className); cls != m_classes.end()) {
            proc = cls->second.proc;
        }
    }
    return proc ? proc(window, message, wParam, lParam) : 0;
}

// No value means that the window is gone, which a caller can tell from an answer of 0. The time
// limit is not used: the call takes as long as the procedure does.
std::optional<std::int64_t> X11WindowSystem::sendMessageTimeout(WindowId window, std::uint32_t message,
                                                                std::uint64_t wParam, std::int64_t lParam,
                                                                std::uint32_t)
{
    if (!isWindow(window)) {
        return std::nullopt;
    }
    return sendMessage(window, message, wParam, lParam);
}

// Returns 0 when the picture cannot be read. The pixmap belongs to the caller, who frees it with
// deleteBitmap.
BitmapId X11WindowSystem::loadBitmapFromFile(std::u16string_view path, std::int32_t width, std::int32_t height)
{
    QImage image(QString::fromUtf16(path.data(), static_cast<qsizetype>(path.size())));
    if (image.isNull()) {
        return 0;
    }
    // When either side is 0 or less the picture keeps its own size; otherwise it is stretched to
    // the exact size, whatever its proportions.
    if (width > 0 && height > 0 && image.size() != QSize(width, height)) {
        image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // Four bytes for each pixel, the layout that the 32-bit units given to XCreateImage below
    // describe.
    image = image.convertToFormat(QImage::Format_RGB32);

    // Taken only after decoding and scaling, which need no connection and may take long.
    auto guard = m_connection.lock();
    Display* display = m_connection.display();
    const int depth = m_connection.depth();
    const Pixmap pixmap = XCreatePixmap(display, m_connection.root(), static_cast<unsigned>(image.width()),
                                        static_cast<unsigned>(image.height()), static_cast<unsigned>(depth));
    GC gc = XCreateGC(display, pixmap, 0, nullptr);
    // A strip holds up to 1048576 pixels, or 4 MiB. At 1920 pixels wide that is 546 rows, so a
    // picture of 1080 rows goes in two strips, of 546 and 534. The outer max gives at least one
    // row, without which the loop would not advance.
    const int rowsPerStrip = std::max(1, (1 << 20) / std::max(1, image.width()));
    for (int top = 0; top < image.height(); top += rowsPerStrip) {
        const int rows = std::min(rowsPerStrip, image.height() - top);
        XImage* strip =
            XCreateImage(display, DefaultVisual(display, m_connection.screen()), static_cast<unsigned>(depth), ZPixmap,
                         0, reinterpret_cast<char*>(image.scanLine(top)), static_cast<unsigned>(image.width()),
                         static_cast<unsigned>(rows), 32, static_cast<int>(image.bytesPerLine()));
        if (!strip) {
            break;
        }
        XPutImage(display, pixmap, gc, strip, 0, 0, 0, top, static_cast<unsigned>(image.width()),
                  static_cast<unsigned>(rows));
        // The strip points into the QImage's memory, and XDestroyImage would free it; clearing the
        // pointer leaves it to the QImage.
        strip->data = nullptr;
        XDestroyImage(strip);
    }
    XFreeGC(display, gc);
    XFlush(display);
    return pixmap;
}

void X11WindowSystem::deleteBitmap(BitmapId bitmap)
{
    if (!bitmap) {
        return;
    }
    auto guard = m_connection.lock();
    XFreePixmap(m_connection.display(), bitmap);
    XFlush(m_connection.display());
}

WindowId X11WindowSystem::workerWindow() const
{
    auto guard = m_connection.lock();
    return m_worker;
}

// An existing worker is kept and only refreshed, so asking for it repeatedly does not disturb the
// render windows inside it.
void X11WindowSystem::ensureWorker()
{
    auto guard = m_connection.lock();
    Display* display = m_connection.display();
    if (m_worker) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, m_worker, &attributes)) {
            refreshWorker();
            return;
        }
        // The window was destroyed from outside, and its children with it, so its record goes and
        // a new worker is made.
        m_own.erase(m_worker);
        m_worker = 0;
    }
    Rect box = m_displays.virtualScreen();
    // With no monitors known the box is empty, a size X would refuse, so the whole root is
    // covered.
    if (box.width() <= 0 || box.height() <= 0) {
        const Size root = m_connection.rootSize();
        box = {0, 0, root.width, root.height};
    }
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(display, m_connection.screen());
    attributes.event_mask = StructureNotifyMask;
    const Window worker =
        XCreateWindow(display, m_connection.root(), box.left, box.top, static_cast<unsigned>(box.width()),
                      static_cast<unsigned>(box.height()), 0, CopyFromParent, InputOutput, CopyFromParent,
                      CWBackPixel | CWEventMask, &attributes);
    if (!worker) {
        return;
    }

    XClassHint hint{const_cast<char*>("dusklane-desktop"), const_cast<char*>("Dusklane")};
    XSetClassHint(display, worker, &hint);
    XStoreName(display, worker, "Dusklane desktop");
    XWMHints wmHints{};
    wmHints.flags = InputHint;
    wmHints.input = False; // never takes the keyboard
    XSetWMHints(display, worker, &wmHints);
    XSizeHints sizeHints{};
    // Giving the position as both the user's and the program's asks the window manager to keep it
    // instead of choosing a place itself.
    sizeHints.flags = USPosition | USSize | PPosition | PSize;
    sizeHints.x = box.left;
    sizeHints.y = box.top;
    sizeHints.width = box.width();
    sizeHints.height = box.height();
    XSetWMNormalHints(display, worker, &sizeHints);
    m_connection.setAtoms(worker, "_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_DESKTOP"});
    // Written directly because the window is not mapped yet. A window manager reads these when it
    // maps the window; later changes have to be requested from it.
    m_connection.setAtoms(
        worker, "_NET_WM_STATE",
        {"_NET_WM_STATE_BELOW", "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"});
    // The EWMH value for all desktops. Xlib takes 32-bit property data as longs, even where a long
    // has 64 bits, so the variable must stay an unsigned long.
    const unsigned long allDesktops = 0xFFFFFFFFul;
    XChangeProperty(display, worker, m_connection.atom("_NET_WM_DESKTOP"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&allDesktops), 1);
    // X11WinEvents leaves out windows with this process id, so the worker's own moves and restacks
    // raise no window events.
    const unsigned long pid = static_cast<unsigned long>(getpid());
    XChangeProperty(display, worker, m_connection.atom("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    // Clicks and the wheel go through to what lies below (the root window, where desktops keep their menus).
    XShapeCombineRectangles(display, worker, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);

    // Recorded before refreshWorker, which does nothing while m_worker is 0.
    m_worker = worker;
    m_own[worker] = OwnWindow{u"WorkerW", kWsVisible | kWsPopup, kWsExToolWindow, 0, 0, {}};
    refreshWorker();
    XMapWindow(display, worker);
    XSync(display, False);
    // There are no children yet, so this only lowers the window; the real placing happens when
    // createWindow adds the first one.
    placeWorker();
}

std::vector<Rect> X11WindowSystem::monitorRects()
{
    std::vector<Rect> rects;
    for (const auto& monitor : m_displays.monitors()) {
        rects.push_back(monitor.info.rect);
    }
    return rects;
}

// Waits up to three times for the window manager, 1.5 seconds each, with the connection's lock
// held: about 4.5 seconds at worst. Nothing is returned, so a caller that needs the outcome has to
// look at the stacking again, as keepWorkerPlaced does.
void X11WindowSystem::placeWorker()
{
    auto guard = m_connection.lock();
    if (!m_worker) {
        return;
    }
    Display* display = m_connection.display();
    if (m_own[m_worker].children.empty()) {
        // Below everything of its layer, so below a desktop-icons window of the same type.
        XLowerWindow(display, m_worker);
        XFlush(display);
        return;
    }
    const std::vector<Rect> monitors = monitorRects();
    // Built anew for each look, because the waits below are about a stacking that changes
    // meanwhile.
    const auto stacking = [&] { return DesktopStacking(m_connection, m_worker, monitors); };
    const auto waitFor = [&](const auto& done) {
        const auto end = std::chrono::steady_clock::now() + kWindowManagerWait;
        for (;;) {
            // Sends what is queued and has the server work through it before the condition is
            // tested.
            XSync(display, False);
            if (done() || std::chrono::steady_clock::now() >= end) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
    // Starts the settling time that unseenReason waits out; it starts again after each attempt
    // below.
    m_placedAt = std::chrono::steady_clock::now();
    waitFor([&] { return stacking().oursViewable(); });
    const XWindow background = stacking().topBackground();
    if (!background) {
        // No background to rise above, so the bottom is low enough and the worker is still seen.
        XLowerWindow(display, m_worker);
        XFlush(display);
        return;
    }
    if (stacking().oursJustAbove(background)) {
        return;
    }
    // Above the background and still in the desktop's layer, so below every normal window. Through the
    // window manager where it takes restack requests (pagers' ones are the kind they follow); else by asking
    // for the place itself, which a window manager passes on as a configure request.
    const auto supported = m_connection.atomList(m_connection.root(), "_NET_SUPPORTED");
    const XWindow restack = m_connection.atom("_NET_RESTACK_WINDOW");
    if (std::find(supported.begin(), supported.end(), restack) != supported.end()) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = m_worker;
        event.xclient.message_type = restack;
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;
        event.xclient.data.l[1] = static_cast<long>(background);
        event.xclient.data.l[2] = Above;
        // Sent to the root with these two masks, which is how EWMH requests reach the window
        // manager.
        XSendEvent(display, m_connection.root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        waitFor([&] { return stacking().oursJustAbove(background); });
        m_placedAt = std::chrono::steady_clock::now();
        // A window manager may list the request and still not follow it; then the second way below
        // is tried.
        if (stacking().oursJustAbove(background)) {
            return;
        }
    }
    XWindowChanges changes{};
    changes.sibling = background;
    changes.stack_mode = Above;
    XReconfigureWMWindow(display, m_worker, m_connection.screen(), CWSibling | CWStackMode, &changes);
    waitFor([&] { return stacking().oursJustAbove(background); });
    m_placedAt = std::chrono::steady_clock::now();
}

// Does nothing while the worker is empty, not viewable or already in place, so it can be called
// repeatedly. It acts when a background window has come between, for example after the desktop
// program started anew.
void X11WindowSystem::keepWorkerPlaced()
{
    auto guard = m_connection.lock();
    if (!m_worker || m_own[m_worker].children.empty()) {
        return;
    }
    const DesktopStacking stacking(m_connection, m_worker, monitorRects());
    if (!stacking.oursViewable()) {
        return;
    }
    const XWindow background = stacking.topBackground();
    // A background that could not be passed last time is left alone, or each call would spend
    // seconds waiting in placeWorker; one with another id is tried afresh.
    if (!background || background == m_unplaceable || stacking.oursJustAbove(background)) {
        return;
    }
    placeWorker();
    // Judged from a new look at the stacking. Success clears the mark, so the same window is tried
    // again should it rise later.
    m_unplaceable = DesktopStacking(m_connection, m_worker, monitorRects()).oursJustAbove(background) ? 0 : background;
}

std::string X11WindowSystem::renderWindowsRefused()
{
    auto guard = m_connection.lock();
    return m_refused;
}

void X11WindowSystem::setRenderWindowsRefused(std::string reason)
{
    auto guard = m_connection.lock();
    m_refused = std::move(reason);
}

// An empty answer means that nothing speaks against the window being seen; it is also given for
// the worker itself, for windows that are not ours and for one whose rectangle cannot be read.
std::string X11WindowSystem::unseenReason(WindowId window)
{
    auto guard = m_connection.lock();
    // A refusal that was set holds for every window and spares the wait below.
    if (!m_refused.empty()) {
        return m_refused;
    }
    if (!isOwn(window) || window == m_worker) {
        return {};
    }
    const auto rect = windowRect(window);
    if (!rect) {
        return {};
    }
    const std::vector<Rect> monitors = monitorRects();
    // Waits only for what is left of the 150 ms since the last placing: 50 ms after it, another
    // 100; long after it, nothing. Judged sooner, a desktop program that raises its window in
    // answer would be missed.
    std::this_thread::sleep_until(m_placedAt + kStackingSettle);
    XSync(m_connection.display(), False);
    // A render window inside the worker shares the worker's place in the stack, so the worker is
    // judged; any other is judged by itself.
    const DesktopStacking stacking(m_connection, parent(window) == m_worker ? m_worker : window, monitors);
    if (!stacking.oursViewable()) {
        return kNotShown;
    }
    // More than half of the window has to be hidden: at exactly 0.5 it still counts as seen.
    return stacking.hiddenShare(*rect) > 0.5 ? kCovered : std::string();
}

// The root's picture and the monitor layout are read only at this moment, so a change of either
// reaches the worker with the next call.
void X11WindowSystem::refreshWorker()
{
    auto guard = m_connection.lock();
    if (!m_worker) {
        return;
    }
    Display* display = m_connection.display();
    // The root's picture shows through where no render window lies, as the shell's worker window paints
    // the wallpaper on Windows.
    if (const auto pixmap = m_connection.windowProperty(m_connection.root(), "_XROOTPMAP_ID")) {
        XSetWindowBackgroundPixmap(display, m_worker, *pixmap);
    } else {
        XSetWindowBackground(display, m_worker, BlackPixel(display, m_connection.screen()));
    }
    // Repaints the worker with the background just set.
    XClearWindow(display, m_worker);
    Rect box = m_displays.virtualScreen();
    // With an empty virtual screen the worker keeps its last position and size.
    if (box.width() > 0 && box.height() > 0) {
        XWindowChanges changes{};
        changes.x = box.left;
        changes.y = box.top;
        changes.width = box.width();
        changes.height = box.height();
        XReconfigureWMWindow(display, m_worker, m_connection.screen(), CWX | CWY | CWWidth | CWHeight, &changes);
    }
    XFlush(display);
}

} // namespace host::platform::x11
