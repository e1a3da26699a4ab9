/*
 * Models the desktop as a tree of window records whose child lists, like m_topLevel, run from
 * front to back. Rectangles are kept in screen coordinates at each level, so parent-relative input
 * is converted on entry and a moved window has to carry its subtree along. The helpers that work
 * on records expect the caller to hold m_mutex, while raise() takes it itself. Window procedures,
 * enumeration callbacks and the event sink run with the mutex released, so they may call back into
 * this class. buildShell() creates the shell windows that sendMessage() later answers itself.
 */
#include "host/platform/sim/sim_window_system.h"

#include "host/platform/sim/sim_record_limit.h"

#include <algorithm>
#include <utility>

#include "host/platform/win_events.h"

namespace host::platform::sim {

namespace {

bool sameClass(std::u16string_view a, std::u16string_view b)
{
    return a == b;
}

} // namespace

SimWindowSystem::SimWindowSystem(FileSystem& files) : m_files(files)
{
    Win desktop;
    desktop.id = m_nextId++;
    desktop.className = u"#32769";
    desktop.style = kWsVisible;
    m_desktop = desktop.id;
    m_windows[desktop.id] = std::move(desktop); // the desktop window is nobody's sibling
}

// Treats the desktop as not found, which keeps it from being moved, hidden, reparented or
// destroyed. Methods that do accept the desktop compare with m_desktop or look in m_windows
// directly.
SimWindowSystem::Win* SimWindowSystem::find(WindowId window)
{
    auto it = m_windows.find(window);
    return (it == m_windows.end() || window == m_desktop) ? nullptr : &it->second;
}

const SimWindowSystem::Win* SimWindowSystem::find(WindowId window) const
{
    auto it = m_windows.find(window);
    return (it == m_windows.end() || window == m_desktop) ? nullptr : &it->second;
}

// Returns the live list, so changes to it change the z-order. A non-zero parent must exist, as
// at() throws otherwise.
std::vector<WindowId>& SimWindowSystem::siblings(WindowId parent)
{
    if (parent == 0) {
        return m_topLevel;
    }
    return m_windows.at(parent).children;
}

// Places the new window directly behind insertAfter: with siblings {5, 8}, adding 9 after 5 gives
// {5, 9, 8}. kHwndTop, or a window that is not in the parent's list, puts it in front.
WindowId SimWindowSystem::addWindow(Win win, WindowId insertAfter)
{
    win.id = m_nextId++;
    // The first rectangle is also the one to restore to until a later change replaces it.
    win.normalRect = win.rect;
    // Id and parent are copied out because win is moved into the map before they are needed again.
    const WindowId id = win.id;
    const WindowId parent = win.parent;
    m_windows[id] = std::move(win);
    auto& list = siblings(parent);
    auto after = std::find(list.begin(), list.end(), insertAfter);
    if (insertAfter == kHwndTop || after == list.end()) {
        list.insert(list.begin(), id);
    } else {
        list.insert(after + 1, id);
    }
    return id;
}

// Shifts a window and all its descendants by the same offset. Children hold screen coordinates, so
// without the recursion they would stay behind when their parent moves.
void SimWindowSystem::moveTree(Win& win, int dx, int dy)
{
    win.rect = {win.rect.left + dx, win.rect.top + dy, win.rect.right + dx, win.rect.bottom + dy};
    for (WindowId child : win.children) {
        moveTree(m_windows.at(child), dx, dy);
    }
}

void SimWindowSystem::destroyTree(WindowId window)
{
    Win* win = find(window);
    if (!win) {
        return;
    }
    // Walks a copy, because each nested call removes its window from this very list.
    for (WindowId child : std::vector<WindowId>(win->children)) {
        destroyTree(child);
    }
    auto& list = siblings(win->parent);
    std::erase(list, window);
    // Clears the foreground so that it does not go on naming a window that is gone.
    if (m_foreground == window) {
        m_foreground = 0;
    }
    m_windows.erase(window);
}

// A window counts as visible if it and each of its ancestors have the visible style, so a visible
// child of a hidden parent gives false.
bool SimWindowSystem::visibleChain(const Win& win) const
{
    for (const Win* w = &win; w; w = w->parent ? find(w->parent) : nullptr) {
        if (!(w->style & kWsVisible)) {
            return false;
        }
    }
    return true;
}

// Copies the sink and the ownership flag under the lock, then calls the sink without it. Callers
// must have released the mutex first. A window that no longer exists is still reported, as not our
// own.
void SimWindowSystem::raise(std::uint32_t event, WindowId window)
{
    std::function<void(std::uint32_t, WindowId, std::int32_t, bool)> sink;
    bool own = false;
    {
        std::lock_guard lock(m_mutex);
        sink = m_sink;
        if (const Win* win = find(window)) {
            own = win->own;
        }
    }
    if (sink) {
        sink(event, window, kObjIdWindow, own);
    }
}

// ---- classes and creation ----

bool SimWindowSystem::registerClass(const WindowClass& windowClass)
{
    std::lock_guard lock(m_mutex);
    // STATIC is built in, so it can't be registered, yet isClassRegistered() reports it as
    // present. A name already in use is refused and keeps its first registration.
    if (windowClass.name.empty() || m_classes.count(windowClass.name) || windowClass.name == u"STATIC") {
        return false;
    }
    m_classes.emplace(windowClass.name, windowClass);
    return true;
}

bool SimWindowSystem::isClassRegistered(std::u16string_view name)
{
    std::lock_guard lock(m_mutex);
    return name == u"STATIC" || m_classes.find(name) != m_classes.end();
}

WindowId SimWindowSystem::createWindow(const CreateWindowParams& params)
{
    std::lock_guard lock(m_mutex);
    // Zero means creation fails, a positive value is the number of creations left, and a negative
    // one sets no limit.
    if (m_createsLeft == 0) {
        return 0;
    }
    Win win;
    if (params.className == u"STATIC") {
        win.proc = nullptr; // built in: STM_SETIMAGE handled in sendMessage
    } else {
        auto cls = m_classes.find(params.className);
        if (cls == m_classes.end()) {
            return 0;
        }
        win.proc = cls->second.proc;
    }
    Point origin;
    if (params.parent) {
        const Win* parent = find(params.parent);
        if (!parent) {
            return 0;
        }
        origin = {parent->rect.left, parent->rect.top};
    } else if (params.style & kWsChild) {
        // A child style without a parent is refused, while a parent without the child style is
        // accepted.
        return 0;
    }
    // Counted after the checks above, so a call refused for its class or parent does not use up
    // one of the allowed creations.
    if (m_createsLeft > 0) {
        --m_createsLeft;
    }
    win.className = params.className;
    win.title = params.title;
    win.style = params.style;
    win.exStyle = params.exStyle;
    win.parent = params.parent;
    win.own = true;
    // The position is relative to the parent. With the parent at (100, 50), position (10, 20) and
    // size 30 by 40 give the screen rectangle 110, 70, 140, 110.
    win.rect = {origin.x + params.position.x, origin.y + params.position.y,
                origin.x + params.position.x + params.size.width, origin.y + params.position.y + params.size.height};
    return addWindow(std::move(win), kHwndTop);
}

bool SimWindowSystem::destroyWindow(WindowId window)
{
    std::lock_guard lock(m_mutex);
    if (!find(window)) {
        return false;
    }
    // Takes the whole subtree with it, so ids of child windows become invalid too.
    destroyTree(window);
    return true;
}

// ---- queries ----

bool SimWindowSystem::isWindow(WindowId window)
{
    std::lock_guard lock(m_mutex);
    // The desktop needs its own test because find() hides it.
    return window == m_desktop || find(window) != nullptr;
}

bool SimWindowSystem::isVisible(WindowId window)
{
    std::lock_guard lock(m_mutex);
    const Win* win = find(window);
    return win && visibleChain(*win);
}

bool SimWindowSystem::isIconic(WindowId window)
{
    std::lock_guard lock(m_mutex);
    const Win* win = find(window);
    return win && win->placement == Placement::Minimized;
}

bool SimWindowSystem::isZoomed(WindowId window)
{
    std::lock_guard lock(m_mutex);
    const Win* win = find(window);
    return win && win->placement == Placement::Maximized;
}

std::optional<ShowCommand> SimWindowSystem::placementShowCommand(WindowId window)
{
    std::lock_guard lock(m_mutex);
    const Win* win = find(window);
    if (!win) {
        return std::nullopt;
    }
    switch (win->placement) {
    case Placement::Maximized:
        return ShowCommand::ShowMaximized;
    case Placement::Minimized:
        return ShowCommand::ShowMinimized;
    // A hidden window also ends here if its placement is normal, since visibility is kept in the
    // style.
    default:
        return ShowCommand::ShowNormal;
    }
}

std::u16string SimWindowSystem::className(WindowId window)
{
    std::lock_guard lock(m_mutex);
    // Looks in the map directly so that the desktop reports its class name too; an unknown window
    // gives an empty string.
    auto it = m_windows.find(window);
    return it == m_windows.end() ? std::u16string() : it->second.className;
}

std::uint32_t SimWindowSystem::style(WindowId window)
{
    std::lock_guard lock(m_mutex);
    const Win* win = find(window);
    return win ? win->style : 0;
}

std::uint32_t SimWindowSystem::exStyle(WindowId window)
{
    std::lock_guard lock(m_mutex);
    const Win* win = find(window);
    return win ? win->exStyle : 0;
}

WindowId SimWindowSystem::parent(WindowId window)
{
    std::lock_guard lock(m_mutex);
    const Win* win = find(window);
    // 0 stands for a top-level window as well as for an unknown one.
    return win ? win->parent : 0;
}

std::optional<Rect> SimWindowSystem::windowRect(WindowId window)
{
    std::lock_guard lock(m_mutex);
    if (window == m_desktop) {
        // The desktop's own record is not updated by buildShell(), so its size comes from the
        // virtual screen.
        return m_virtualScreen;
    }
    const Win* win = find(window);
    if (!win) {
        return std::nullopt;
    }
    return win->rect;
}

std::optional<Rect> SimWindowSystem::clientRect(WindowId window)
{
    // windowRect() does the locking. Windows here have no frame, so the client area has the full
    // window size: 100, 50, 400, 250 becomes 0, 0, 300, 200.
    auto rect = windowRect(window);
    if (!rect) {
        return std::nullopt;
    }
    return Rect{0, 0, rect->width(), rect->height()};
}

std::optional<Point> SimWindowSystem::screenToClient(WindowId window, Point point)
{
    auto rect = windowRect(window);
    if (!rect) {
        return std::nullopt;
    }
    // The client origin is the window's top left corner: screen point (130, 70) in a window at
    // (100, 50) becomes (30, 20).
    return Point{point.x - rect->left, point.y - rect->top};
}

WindowId SimWindowSystem::findWindow(std::u16string_view className)
{
    return findWindowEx(0, 0, className);
}

// Searches one level of the tree from front to back, the top level if parent is 0. Passing the
// previous result as childAfter walks through all matches; a childAfter that is not in that list
// ends the search with 0.
WindowId SimWindowSystem::findWindowEx(WindowId parent, WindowId childAfter, std::u16string_view className)
{
    std::lock_guard lock(m_mutex);
    if (parent && !find(parent)) {
        return 0;
    }
    const auto& list = siblings(parent);
    auto it = list.begin();
    if (childAfter) {
        it = std::find(list.begin(), list.end(), childAfter);
        if (it == list.end()) {
            return 0;
        }
        // Steps past childAfter itself, or a caller walking the matches would get the same window
        // again.
        ++it;
    }
    for (; it != list.end(); ++it) {
        if (sameClass(m_windows.at(*it).className, className)) {
            return *it;
        }
    }
    return 0;
}

void SimWindowSystem::enumWindows(const std::function<bool(WindowId)>& callback)
{
    std::vector<WindowId> list;
    {
        std::lock_guard lock(m_mutex);
        // The copy lets the callback create or destroy windows during the walk. It may therefore
        // be handed a window that an earlier callback has destroyed.
        list = m_topLevel;
    }
    for (WindowId window : list) {
        if (!callback(window)) {
            break;
        }
    }
}

std::vector<WindowId> SimWindowSystem::children(WindowId window)
{
    std::lock_guard lock(m_mutex);
    const Win* win = find(window);
    return win ? win->children : std::vector<WindowId>{};
}

WindowId SimWindowSystem::foregroundWindow()
{
    ++m_foregroundReads;
    std::lock_guard lock(m_mutex);
    // setForeground() stores its argument unchecked, so the window is looked up again before it is
    // reported.
    return find(m_foreground) ? m_foreground : 0;
}

WindowId SimWindowSystem::desktopWindow()
{
    return m_desktop;
}

WindowId SimWindowSystem::shellWindow()
{
    std::lock_guard lock(m_mutex);
    // Gives 0 if no Progman was built or if it has been destroyed since.
    return find(m_progman) ? m_progman : 0;
}

// ---- changes ----

bool SimWindowSystem::showWindow(WindowId window, ShowCommand command)
{
    std::lock_guard lock(m_mutex);
    Win* win = find(window);
    if (!win) {
        return false;
    }
    // The result is the visibility before the call, taken from the window's own style without
    // regard to its ancestors.
    const bool wasVisible = win->style & kWsVisible;
    switch (command) {
    case ShowCommand::Hide:
        // The placement is kept, so a minimized window that is hidden and then shown again is
        // still minimized.
        win->style &= ~kWsVisible;
        break;
    case ShowCommand::ShowMaximized:
        win->style |= kWsVisible;
        // The rectangle stays as it is; maximize() is the call that also supplies a maximized one.
        win->placement = Placement::Maximized;
        break;
    case ShowCommand::ShowMinimized:
    case ShowCommand::Minimize:
        win->style |= kWsVisible;
        win->placement = Placement::Minimized;
        break;
    case ShowCommand::ShowNormal:
    case ShowCommand::Restore:
        win->style |= kWsVisible;
        // A window that is already normal keeps its rectangle, because setWindowPos() may have
        // moved it without updating normalRect.
        if (win->placement != Placement::Normal) {
            win->placement = Placement::Normal;
            win->rect = win->normalRect;
        }
        break;
    case ShowCommand::ShowNoActivate:
    case ShowCommand::Show:
        win->style |= kWsVisible;
        break;
    }
    return wasVisible;
}

bool SimWindowSystem::setWindowPos(WindowId window, WindowId insertAfter, Point position, Size size,
                                   std::uint32_t flags)
{
    std::lock_guard lock(m_mutex);
    Win* win = find(window);
    if (!win) {
        return false;
    }
    // A window can't go behind itself: once it is taken out of the list, there would be nothing to
    // insert it after.
    if (!(flags & kSwpNoZOrder) && insertAfter != window) {
        auto& list = siblings(win->parent);
        // Checked before anything is changed, so a refused call leaves order, position and style
        // as they were.
        if (insertAfter != kHwndTop && insertAfter != kHwndBottom &&
            std::find(list.begin(), list.end(), insertAfter) == list.end()) {
            return false; // not a sibling
        }
        // Removed first, so the place to insert is found in the shortened list. Moving 3 behind 8
        // in {3, 5, 8} goes through {5, 8} to {5, 8, 3}.
        std::erase(list, window);
        if (insertAfter == kHwndTop) {
            list.insert(list.begin(), window);
        } else if (insertAfter == kHwndBottom) {
            list.push_back(window);
        } else {
            list.insert(std::find(list.begin(), list.end(), insertAfter) + 1, window);
        }
    }
    Point origin;
    if (const Win* parent = find(win->parent)) {
        origin = {parent->rect.left, parent->rect.top};
    }
    if (!(flags & kSwpNoMove)) {
        // Turns the parent-relative target into an offset for the whole subtree. With the parent
        // at (100, 50), target (10, 20) and the window at (90, 90), the offset is (20, -20).
        moveTree(*win, origin.x + position.x - win->rect.left, origin.y + position.y - win->rect.top);
    }
    if (!(flags & kSwpNoSize)) {
        // Must follow the move, as the right and bottom edges are derived from the new top left
        // corner. Children keep their size.
        win->rect.right = win->rect.left + size.width;
        win->rect.bottom = win->rect.top + size.height;
    }
    if (flags & kSwpShowWindow) {
        win->style |= kWsVisible;
    }
    // Applied after the show flag, so a call with both leaves the window hidden.
    if (flags & kSwpHideWindow) {
        win->style &= ~kWsVisible;
    }
    return true;
}

bool SimWindowSystem::setWindowRegion(WindowId window, const std::vector<Rect>& visible)
{
    std::lock_guard lock(m_mutex);
    Win* win = find(window);
    if (!win) {
        return false;
    }
    // Stored as given for windowRegion() to return; it affects neither the rectangle nor the
    // visibility.
    win->region = visible;
    return true;
}

std::vector<Rect> SimWindowSystem::windowRegion(WindowId window)
{
    std::lock_guard lock(m_mutex);
    const Win* win = find(window);
    return win ? win->region : std::vector<Rect>();
}

WindowId SimWindowSystem::setParent(WindowId child, WindowId newParent)
{
    std::lock_guard lock(m_mutex);
    Win* win = find(child);
    // The new parent must exist or be 0 for the top level, and a window can't become its own
    // parent. The desktop's id is refused as well, because find() does not return it.
    if (!win || (newParent && !find(newParent)) || newParent == child) {
        return 0;
    }
    const WindowId old = win->parent;
    Point oldOrigin, newOrigin;
    if (const Win* p = find(old)) {
        oldOrigin = {p->rect.left, p->rect.top};
    }
    if (const Win* p = find(newParent)) {
        newOrigin = {p->rect.left, p->rect.top};
    }
    std::erase(siblings(old), child);
    win->parent = newParent;
    // The window arrives in front of its new siblings; its style bits are not changed.
    siblings(newParent).insert(siblings(newParent).begin(), child);
    // Keeps the position relative to the parent. Going from a parent at (100, 50) to one at (300,
    // 80), a child at (110, 60) lands at (310, 90).
    moveTree(*win, newOrigin.x - oldOrigin.x, newOrigin.y - oldOrigin.y);
    // A former top-level window reports the desktop, since 0 already means failure.
    return old ? old : m_desktop;
}

std::int64_t SimWindowSystem::sendMessage(WindowId window, std::uint32_t message, std::uint64_t wParam,
                                          std::int64_t lParam)
{
    WindowProc proc;
    {
        std::lock_guard lock(m_mutex);
        Win* win = find(window);
        if (!win) {
            return 0;
        }
        KeepBounded(m_sent);
        // Recorded before the message is handled, so messagesSent() also counts those that the
        // window ignores.
        m_sent.emplace_back(window, message);
        // Shell windows have no procedure of their own and are answered here, still under the lock
        // that shellProc() relies on.
        if (window == m_progman || win->className == u"WorkerW" || win->className == u"Shell_TrayWnd") {
            return shellProc(window, message);
        }
        if (win->className == u"STATIC") {
            if (message == kStmSetImage && wParam == kImageBitmap && (win->style & 0x1F) == kSsBitmap) {
                // Hands back the bitmap it replaces, which stays in m_bitmaps until someone calls
                // deleteBitmap() for it.
                return static_cast<std::int64_t>(std::exchange(win->bitmap, static_cast<BitmapId>(lParam)));
            }
            return 0;
        }
        // Copied so that the call below can run without the lock; the procedure may then send
        // messages or destroy its window.
        proc = win->proc;
    }
    return proc ? proc(window, message, wParam, lParam) : 0;
}

std::optional<std::int64_t> SimWindowSystem::sendMessageTimeout(WindowId window, std::uint32_t message,
                                                                std::uint64_t wParam, std::int64_t lParam,
                                                                std::uint32_t)
{
    {
        std::lock_guard lock(m_mutex);
        if (!find(window)) {
            // No value means the message was not answered, which a caller can tell apart from an
            // answer of 0.
            return std::nullopt;
        }
        // The message is recorded as sent, but no worker window appears. This can't go through
        // sendMessage(), which would create one.
        if (window == m_progman && message == kWmSpawnWorker && m_spawnTimesOut) {
            KeepBounded(m_sent);
            m_sent.emplace_back(window, message);
            return std::nullopt;
        }
    }
    // Reached with the lock released, because sendMessage() takes it and may run a window
    // procedure.
    return sendMessage(window, message, wParam, lParam);
}

std::int64_t SimWindowSystem::shellProc(WindowId window, std::uint32_t message)
{
    // One worker at a time: repeating the message does nothing while the spawned window exists,
    // and creates a new one after it was destroyed.
    if (window != m_progman || message != kWmSpawnWorker || find(m_spawned)) {
        return 0;
    }
    Win worker;
    worker.className = u"WorkerW";
    worker.style = kWsPopup | kWsVisible;
    worker.rect = m_virtualScreen;
    switch (m_behaviour) {
    case SimShellBehaviour::Classic:
        // A top-level window directly behind Progman.
        m_spawned = addWindow(std::move(worker), m_progman);
        break;
    case SimShellBehaviour::ProgmanChildWorker:
        worker.style = kWsChild | kWsVisible;
        worker.parent = m_progman;
        // A child of Progman directly behind the icon view, so the icons stay in front of it.
        m_spawned = addWindow(std::move(worker), m_defView);
        break;
    default:
        break;
    }
    // The answer is 0 in each case, so the sender has to look for the window to learn whether a
    // worker was created.
    return 0;
}

BitmapId SimWindowSystem::loadBitmapFromFile(std::u16string_view path, std::int32_t width, std::int32_t height)
{
    // The file is looked up before the lock is taken. Its existence is all that matters, as the
    // content is not read and the size is not kept.
    if (width < 0 || height < 0 || !m_files.fileExists(path)) {
        return 0;
    }
    std::lock_guard lock(m_mutex);
    if (m_failBitmaps) {
        return 0;
    }
    const BitmapId id = m_nextBitmap++;
    m_bitmaps[id] = std::u16string(path);
    return id;
}

void SimWindowSystem::deleteBitmap(BitmapId bitmap)
{
    std::lock_guard lock(m_mutex);
    m_bitmaps.erase(bitmap);
}

// ---- test API ----

void SimWindowSystem::buildShell(SimShellBehaviour behaviour, Rect virtualScreen, Rect taskbar)
{
    std::lock_guard lock(m_mutex);
    m_behaviour = behaviour;
    m_virtualScreen = virtualScreen;
    // Without a Progman the taskbar is still created, but the spawn message has no window to go
    // to.
    if (behaviour != SimShellBehaviour::NoProgman) {
        Win progman;
        progman.className = u"Progman";
        progman.title = u"Program Manager";
        progman.style = kWsPopup | kWsVisible;
        progman.rect = virtualScreen;
        // Each id is needed as the parent of the next window: Progman holds the view, and the view
        // holds the icon list.
        m_progman = addWindow(std::move(progman), kHwndTop);
        Win view;
        view.className = u"SHELLDLL_DefView";
        view.style = kWsChild | kWsVisible;
        view.parent = m_progman;
        view.rect = virtualScreen;
        m_defView = addWindow(std::move(view), kHwndTop);
        Win icons;
        icons.className = u"SysListView32";
        icons.title = u"FolderView";
        icons.style = kWsChild | kWsVisible;
        icons.parent = m_defView;
        icons.rect = virtualScreen;
        addWindow(std::move(icons), kHwndTop);
    }
    Win tray;
    tray.className = u"Shell_TrayWnd";
    tray.style = kWsPopup | kWsVisible;
    tray.exStyle = kWsExToolWindow | kWsExTopmost;
    tray.rect = taskbar;
    // Added last and at the top, which puts the taskbar in front of Progman.
    m_taskbar = addWindow(std::move(tray), kHwndTop);
}

void SimWindowSystem::setSpawnWorkerTimesOut(bool timesOut)
{
    std::lock_guard lock(m_mutex);
    m_spawnTimesOut = timesOut;
}

WindowId SimWindowSystem::progman() const
{
    std::lock_guard lock(m_mutex);
    return m_progman;
}

WindowId SimWindowSystem::defView() const
{
    std::lock_guard lock(m_mutex);
    return m_defView;
}

WindowId SimWindowSystem::taskbar() const
{
    std::lock_guard lock(m_mutex);
    return m_taskbar;
}

WindowId SimWindowSystem::spawnedWorker() const
{
    std::lock_guard lock(m_mutex);
    // The worker may have been destroyed since it was spawned, so the stored id is checked first.
    return find(m_spawned) ? m_spawned : 0;
}

WindowId SimWindowSystem::createForeignWindow(std::u16string className, Rect rect, std::uint32_t exStyle,
                                              std::uint32_t style)
{
    std::lock_guard lock(m_mutex);
    Win win;
    win.className = std::move(className);
    win.style = style;
    win.exStyle = exStyle;
    win.rect = rect;
    // Below the topmost taskbar, above everything else.
    const WindowId after = (!(exStyle & kWsExTopmost) && find(m_taskbar)) ? m_taskbar : kHwndTop;
    // With the order {taskbar, A}, a new ordinary window B gives {taskbar, B, A}, while a topmost
    // one goes in front of the taskbar.
    return addWindow(std::move(win), after);
}

void SimWindowSystem::setForeground(WindowId window)
{
    {
        std::lock_guard lock(m_mutex);
        m_foreground = window;
    }
    // Clearing the foreground with 0 raises no event. The block above ends first because raise()
    // takes the lock itself.
    if (window) {
        raise(kEventSystemForeground, window);
    }
}

void SimWindowSystem::moveForeign(WindowId window, Rect rect)
{
    {
        std::lock_guard lock(m_mutex);
        Win* win = find(window);
        if (!win) {
            return;
        }
        win->rect = rect;
        // The new place also becomes the one to restore to, so a later maximize and restore comes
        // back here.
        win->normalRect = rect;
        win->placement = Placement::Normal;
    }
    raise(kEventObjectLocationChange, window);
}

void SimWindowSystem::maximize(WindowId window, Rect maximizedRect)
{
    {
        std::lock_guard lock(m_mutex);
        Win* win = find(window);
        if (!win) {
            return;
        }
        // Saved from the normal state alone. Maximizing a minimized or already maximized window
        // would otherwise overwrite the place that restore() returns to.
        if (win->placement == Placement::Normal) {
            win->normalRect = win->rect;
        }
        win->rect = maximizedRect;
        win->placement = Placement::Maximized;
    }
    raise(kEventObjectLocationChange, window);
}

void SimWindowSystem::minimize(WindowId window)
{
    {
        std::lock_guard lock(m_mutex);
        Win* win = find(window);
        if (!win) {
            return;
        }
        if (win->placement == Placement::Normal) {
            win->normalRect = win->rect;
        }
        // The rectangle keeps its last value; isIconic() goes by the placement.
        win->placement = Placement::Minimized;
    }
    raise(kEventSystemMinimizeStart, window);
}

void SimWindowSystem::restore(WindowId window)
{
    bool wasMinimized = false;
    {
        std::lock_guard lock(m_mutex);
        Win* win = find(window);
        if (!win) {
            return;
        }
        // Read before the placement is reset, because it selects the event below: the end of
        // minimizing, or a plain location change.
        wasMinimized = win->placement == Placement::Minimized;
        win->placement = Placement::Normal;
        win->rect = win->normalRect;
    }
    raise(wasMinimized ? kEventSystemMinimizeEnd : kEventObjectLocationChange, window);
}

void SimWindowSystem::failCreateWindowAfter(int successes)
{
    std::lock_guard lock(m_mutex);
    // With 2, the next two creations succeed and the third returns 0; a negative value lifts the
    // limit.
    m_createsLeft = successes;
}

void SimWindowSystem::failBitmapLoads(bool fail)
{
    std::lock_guard lock(m_mutex);
    m_failBitmaps = fail;
}

void SimWindowSystem::setEventSink(std::function<void(std::uint32_t, WindowId, std::int32_t, bool)> sink)
{
    std::lock_guard lock(m_mutex);
    // An empty function switches event delivery off, as raise() tests the sink before calling it.
    m_sink = std::move(sink);
}

std::vector<WindowId> SimWindowSystem::zOrder(WindowId parent) const
{
    std::lock_guard lock(m_mutex);
    if (parent == 0) {
        return m_topLevel;
    }
    const Win* win = find(parent);
    // Direct children from front to back; an unknown parent gives an empty list, just like one
    // without children.
    return win ? win->children : std::vector<WindowId>{};
}

BitmapId SimWindowSystem::staticBitmap(WindowId window) const
{
    std::lock_guard lock(m_mutex);
    const Win* win = find(window);
    return win ? win->bitmap : 0;
}

std::size_t SimWindowSystem::liveBitmaps() const
{
    std::lock_guard lock(m_mutex);
    // Counts bitmaps that were loaded and not yet deleted, whether or not a window still shows
    // them.
    return m_bitmaps.size();
}

int SimWindowSystem::messagesSent(std::uint32_t message) const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(std::count_if(m_sent.begin(), m_sent.end(), [&](auto& m) { return m.second == message; }));
}

std::size_t SimWindowSystem::windowCount(std::u16string_view className) const
{
    std::lock_guard lock(m_mutex);
    // Counts windows at all depths, hidden ones and the desktop included.
    return static_cast<std::size_t>(
        std::count_if(m_windows.begin(), m_windows.end(), [&](auto& w) { return w.second.className == className; }));
}

} // namespace host::platform::sim
