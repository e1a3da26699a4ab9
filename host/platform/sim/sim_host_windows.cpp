/*
 * Simulates a small Windows-like window system in memory, with classes, window records, a message
 * queue and timers on a virtual clock. Creating, destroying, resizing and send call a window's
 * procedure at once, while posted and timer messages wait in the queue until getMessage hands them
 * out or runUntilIdle dispatches them. Time moves in advance, which turns due timers into
 * messages. A procedure may call back into this object and even destroy its own window, so a
 * record has to be looked up again after a procedure has run. Nothing here is locked.
 */
#include "host/platform/sim/sim_host_windows.h"

#include <algorithm>

#include "host/platform/sim/sim_displays.h"

namespace host::platform::sim {
namespace {

// Folds A to Z and leaves other letters alone. Class names and titles are compared in this form.
std::u16string Lower(std::u16string_view text)
{
    std::u16string lower(text);
    for (auto& c : lower) {
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c - u'A' + u'a');
        }
    }
    return lower;
}

} // namespace

// The pointer stays good while other windows come and go, because map nodes do not move, but it
// dangles once this window is erased.
SimHostWindow* SimHostWindows::find(WindowId window)
{
    const auto it = m_windows.find(window);
    return it == m_windows.end() ? nullptr : &it->second;
}

const SimHostWindow* SimHostWindows::window(WindowId window) const
{
    const auto it = m_windows.find(window);
    return it == m_windows.end() ? nullptr : &it->second;
}

// Returned by value, so the caller's copy outlives the class entry if the procedure destroys its
// window and then unregisters the class.
WindowProc SimHostWindows::procOf(WindowId window)
{
    const auto* record = find(window);
    if (!record) {
        return {};
    }
    const auto it = m_classes.find(Lower(record->className));
    return it == m_classes.end() ? WindowProc{} : it->second.proc;
}

bool SimHostWindows::registerClass(const HostWindowClass& windowClass)
{
    // emplace keeps an existing entry, so registering "MAIN" after "Main" returns false and the
    // first procedure stays in force.
    return m_classes.emplace(Lower(windowClass.name), windowClass).second;
}

bool SimHostWindows::unregisterClass(std::u16string_view name)
{
    const auto key = Lower(name);
    // As on Windows: refused while a window of the class exists (also one in the middle of its destruction).
    for (const auto& [id, record] : m_windows) {
        if (Lower(record.className) == key) {
            return false;
        }
    }
    return m_classes.erase(key) > 0;
}

bool SimHostWindows::classRegistered(std::u16string_view name) const
{
    return m_classes.count(Lower(name)) > 0;
}

WindowId SimHostWindows::createWindow(std::u16string_view className, std::u16string_view title, std::uint32_t style,
                                      Point position, Size size, std::int64_t creationParameter)
{
    // The forced failure is used up by one call, even if the class would not have been found
    // either.
    if (m_failNextCreate) {
        m_failNextCreate = false;
        return 0;
    }
    if (!classRegistered(className)) {
        return 0;
    }
    SimHostWindow record;
    record.id = m_nextId++;
    record.className = std::u16string(className);
    record.title = std::u16string(title);
    record.style = style;
    record.rect = {position.x, position.y, position.x + size.width, position.y + size.height};
    const WindowId id = record.id;
    // The record must be stored before the first message, so that the procedure can already use
    // the id, for instance to set user data during kWmNcCreate.
    m_windows.emplace(id, std::move(record));

    const WindowProc proc = procOf(id);
    // A refusal at this stage erases the record without kWmDestroy, whereas -1 from kWmCreate
    // below goes through destroyWindow, so the procedure does see kWmDestroy. The creation
    // parameter travels with kWmNcCreate alone.
    if (proc && proc(id, kWmNcCreate, 0, creationParameter) == 0) {
        m_windows.erase(id);
        return 0;
    }
    if (proc && isWindow(id) && proc(id, kWmCreate, 0, 0) == -1) {
        destroyWindow(id);
        return 0;
    }
    // The procedure may have destroyed the window during kWmCreate, in which case the caller must
    // not get a dead id.
    return isWindow(id) ? id : 0;
}

bool SimHostWindows::destroyWindow(WindowId window)
{
    if (!find(window)) {
        return false;
    }
    // Children go first, as on Windows.
    std::vector<WindowId> children;
    // The ids are collected first because destroyWindow erases from m_windows, which would break
    // this iteration.
    for (const auto& [id, record] : m_windows) {
        if (record.parent == window) {
            children.push_back(id);
        }
    }
    for (const WindowId child : children) {
        destroyWindow(child);
    }
    // The record is still present during kWmDestroy, so the procedure can read its user data.
    // Timers and queued messages are cleared afterwards, which also catches those it adds while
    // handling the message.
    if (const WindowProc proc = procOf(window)) {
        proc(window, kWmDestroy, 0, 0);
    }
    for (auto it = m_timers.begin(); it != m_timers.end();) {
        it = it->first.first == window ? m_timers.erase(it) : std::next(it);
    }
    m_queue.erase(
        std::remove_if(m_queue.begin(), m_queue.end(), [window](const Message& m) { return m.window == window; }),
        m_queue.end());
    if (m_foreground == window) {
        m_foreground = 0;
    }
    m_windows.erase(window);
    return true;
}

void SimHostWindows::setWindowUserData(WindowId window, std::int64_t value)
{
    if (auto* record = find(window)) {
        record->userData = value;
    }
}

std::int64_t SimHostWindows::windowUserData(WindowId window)
{
    const auto* record = find(window);
    // 0 can mean a value never set or a window that is gone.
    return record ? record->userData : 0;
}

WindowId SimHostWindows::adoptView(QWidget* view)
{
    // Adopting the same live widget twice gives the same id, while a null view gets a new record
    // each time. The QPointer turns null when its widget dies, so a new widget at the same address
    // does not match the old record.
    for (const auto& [id, record] : m_windows) {
        if (view && record.isView && record.view == view) {
            return id;
        }
    }
    SimHostWindow record;
    record.id = m_nextId++;
    record.className = u"DklEngineView";
    record.isView = true;
    record.view = view;
    record.visible = true;
    if (view) {
        record.rect = {0, 0, view->width(), view->height()};
    }
    const WindowId id = record.id;
    m_windows.emplace(id, std::move(record));
    return id;
}

bool SimHostWindows::isWindow(WindowId window)
{
    return find(window) != nullptr;
}
bool SimHostWindows::isVisible(WindowId window)
{
    const auto* record = find(window);
    return record && record->visible;
}
bool SimHostWindows::isIconic(WindowId window)
{
    const auto* record = find(window);
    return record && record->iconic;
}

std::optional<Rect> SimHostWindows::clientRect(WindowId window)
{
    const auto* record = find(window);
    if (!record) {
        return std::nullopt;
    }
    // No frame is subtracted: a window at {100, 50, 740, 530} has the client rectangle {0, 0, 640,
    // 480}.
    return Rect{0, 0, record->rect.width(), record->rect.height()};
}

WindowId SimHostWindows::findWindowByTitle(std::u16string_view title)
{
    const auto key = Lower(title);
    // The map is ordered by id and ids only grow, so the oldest of several windows with the same
    // title wins.
    for (const auto& [id, record] : m_windows) {
        if (record.parent == 0 && !record.isView && Lower(record.title) == key) {
            return id;
        }
    }
    return 0;
}

bool SimHostWindows::showWindow(WindowId window, ShowCommand command)
{
    auto* record = find(window);
    if (!record) {
        return false;
    }
    m_showCommands[window].push_back(command);
    // The result is the earlier visibility, not success: showing a hidden window for the first
    // time returns false. A minimised window still counts as visible.
    const bool wasVisible = record->visible;
    switch (command) {
    case ShowCommand::Hide:
        record->visible = false;
        break;
    case ShowCommand::ShowNormal:
    case ShowCommand::Restore:
        record->visible = true;
        record->iconic = false;
        break;
    case ShowCommand::ShowMinimized:
    case ShowCommand::Minimize:
        record->visible = true;
        record->iconic = true;
        break;
    case ShowCommand::ShowMaximized:
    case ShowCommand::ShowNoActivate:
    case ShowCommand::Show:
        record->visible = true;
        break;
    }
    return wasVisible;
}

bool SimHostWindows::setForegroundWindow(WindowId window)
{
    if (!find(window)) {
        return false;
    }
    // Counts repeated requests too, even when the window is already in front.
    ++m_foregroundRequests[window];
    m_foreground = window;
    return true;
}

bool SimHostWindows::setWindowRect(WindowId window, Rect rect, std::uint32_t swpFlags)
{
    auto* record = find(window);
    if (!record) {
        return false;
    }
    const Size before{record->rect.width(), record->rect.height()};
    // Each flag keeps one half of the old rectangle. With kSwpNoSize, {10, 20, 0, 0} moves a 300 x
    // 200 window to {10, 20, 310, 220}, and no kWmSize follows because the size is unchanged.
    const Point origin =
        (swpFlags & kSwpNoMove) ? Point{record->rect.left, record->rect.top} : Point{rect.left, rect.top};
    const Size size = (swpFlags & kSwpNoSize) ? before : Size{rect.width(), rect.height()};
    record->rect = {origin.x, origin.y, origin.x + size.width, origin.y + size.height};
    if (Size{record->rect.width(), record->rect.height()} != before) {
        // Carries no size in its parameters, so a handler has to ask clientRect.
        send(window, kWmSize, 0, 0);
    }
    return true;
}

WindowId SimHostWindows::setParent(WindowId child, WindowId newParent)
{
    auto* record = find(child);
    // A new parent of 0 is accepted and makes the window top-level. Since 0 as a result means
    // failure, a window without a previous parent has to report something else.
    if (!record || (newParent && !find(newParent))) {
        return 0;
    }
    const WindowId previous = record->parent;
    record->parent = newParent;
    return previous ? previous : 1; // the desktop, for a window that had no parent
}

bool SimHostWindows::moveWindow(WindowId window, Rect rect, bool /*repaint*/)
{
    auto* record = find(window);
    if (!record) {
        return false;
    }
    record->rect = rect;
    // The widget follows the record's geometry. Unlike setWindowRect, this sends the procedure no
    // message.
    if (record->view) {
        record->view->setGeometry(rect.left, rect.top, rect.width(), rect.height());
    }
    return true;
}

void SimHostWindows::setFocus(WindowId window)
{
    m_focus = window;
}

std::uint32_t SimHostWindows::dpiNearestTo(Point point)
{
    // A DPI set with setMonitorDpi wins over the monitor's own record, and 96 is the answer when
    // the monitor is not in the list.
    const MonitorId monitor = m_displays.fromPoint(point, Displays::Fallback::Nearest);
    if (const auto it = m_dpi.find(monitor); it != m_dpi.end()) {
        return it->second;
    }
    for (const auto& m : m_displays.monitors()) {
        if (m.id == monitor) {
            return m.dpi;
        }
    }
    return 96;
}

bool SimHostWindows::enableNonClientDpiScaling(WindowId window)
{
    auto* record = find(window);
    if (!record || !m_ncScalingAvailable) {
        return false;
    }
    record->nonClientDpiScaling = true;
    return true;
}

bool SimHostWindows::setDarkTitleBar(WindowId window, bool dark)
{
    auto* record = find(window);
    if (!record) {
        return false;
    }
    record->darkTitleBar = dark;
    return true;
}

bool SimHostWindows::postMessage(const Message& message)
{
    // Window 0 is accepted as a message for no window; dispatchMessage finds no procedure for it
    // and returns 0.
    if (message.window && !find(message.window)) {
        return false;
    }
    m_queue.push_back(message);
    return true;
}

void SimHostWindows::postQuitMessage(int exitCode)
{
    // Kept outside the queue, so getMessage delivers the messages already waiting before it
    // reports the quit. A second call before then replaces the exit code.
    m_quit = exitCode;
}

bool SimHostWindows::getMessage(Message& message)
{
    // The order matters: queued messages first, then a pending quit, then one idle step, after
    // which the queue is checked again because the step may have posted something.
    for (;;) {
        if (!m_queue.empty()) {
            message = m_queue.front();
            m_queue.pop_front();
            if (message.message == kWmTimer) {
                auto it = m_timers.find({message.window, message.wParam});
                if (it != m_timers.end()) {
                    // Cleared on removal from the queue, so the timer can post again while its
                    // handler is still running.
                    it->second.pending = false;
                }
            }
            return true;
        }
        if (m_quit) {
            message = {0, kWmQuit, static_cast<std::uint64_t>(*m_quit), 0};
            m_quit.reset();
            return false;
        }
        if (m_idleSteps.empty()) {
            m_stalled = true;
            message = {0, kWmQuit, 0, 0};
            return false;
        }
        // Taken off the list before it runs, so a step that itself enters getMessage does not
        // start again.
        auto step = std::move(m_idleSteps.front());
        m_idleSteps.pop_front();
        step();
    }
}

std::int64_t SimHostWindows::dispatchMessage(const Message& message)
{
    if (message.message == kWmTimer) {
        // Recorded before the procedure runs, at the current virtual time, whether or not the
        // window has a procedure.
        m_ticks.push_back({m_now, message.window, message.wParam});
    }
    const WindowProc proc = procOf(message.window);
    return proc ? proc(message.window, message.message, message.wParam, message.lParam) : 0;
}

bool SimHostWindows::setTimer(WindowId window, std::uint64_t id, std::uint32_t ms)
{
    if (!find(window)) {
        return false;
    }
    // Setting an existing id restarts it: a 50 ms timer set at 100 is due at 150, and set again at
    // 120 it is due at 170. The pending flag is kept, so a message already queued is not doubled.
    auto& timer = m_timers[{window, id}];
    timer.due = m_now + ms;
    timer.interval = ms;
    return true;
}

bool SimHostWindows::killTimer(WindowId window, std::uint64_t id)
{
    const bool existed = m_timers.erase({window, id}) > 0;
    // Without this, a message queued before the kill would still reach the window.
    m_queue.erase(
        std::remove_if(m_queue.begin(), m_queue.end(),
                       [&](const Message& m) { return m.window == window && m.message == kWmTimer && m.wParam == id; }),
        m_queue.end());
    return existed;
}

bool SimHostWindows::hasTimer(WindowId window, std::uint64_t id) const
{
    return m_timers.count({window, id}) > 0;
}

std::int64_t SimHostWindows::defWindowProc(WindowId window, std::uint32_t message, std::uint64_t, std::int64_t)
{
    switch (message) {
    case kWmNcCreate:
        // Must not be 0, or createWindow gives up on a window whose procedure passes this message
        // on.
        return 1;
    case kWmClose:
        destroyWindow(window);
        return 0;
    default:
        return 0;
    }
}

std::int64_t SimHostWindows::send(WindowId window, std::uint32_t message, std::uint64_t wParam, std::int64_t lParam)
{
    const WindowProc proc = procOf(window);
    return proc ? proc(window, message, wParam, lParam) : 0;
}

void SimHostWindows::userClose(WindowId window)
{
    send(window, kWmClose);
}

void SimHostWindows::userResize(WindowId window, Size size)
{
    auto* record = find(window);
    if (!record) {
        return;
    }
    MinMaxInfo info;
    // The procedure receives the address of the local info and may write its minimum size there;
    // the address is good for this call alone.
    send(window, kWmGetMinMaxInfo, 0, reinterpret_cast<std::intptr_t>(&info));
    size.width = std::max(size.width, info.minTrackSize.x);
    size.height = std::max(size.height, info.minTrackSize.y);
    // The procedure may have destroyed the window, so the earlier pointer cannot be used again.
    record = find(window);
    if (!record) {
        return;
    }
    record->rect.right = record->rect.left + size.width;
    record->rect.bottom = record->rect.top + size.height;
    // Packs the height above the low 16 bits and the width into them: 640 x 480 gives 480 * 65536
    // + 640 = 31457920.
    send(window, kWmSize, 0, (static_cast<std::int64_t>(size.height) << 16) | (size.width & 0xFFFF));
}

void SimHostWindows::userMinimize(WindowId window)
{
    showWindow(window, ShowCommand::Minimize);
}

void SimHostWindows::broadcastDisplayChange()
{
    for (const WindowId window : topLevelWindows()) {
        // Only queued here; the windows see it once the queue is run.
        postMessage({window, kWmDisplayChange, 32, 0});
    }
}

// Steps from one due time to the next, running the queue at each. With a 10 ms timer set at 0,
// advance(35) delivers at 10, 20 and 30, then leaves the clock at 35 and the timer due at 40.
void SimHostWindows::advance(std::uint32_t ms)
{
    const std::uint64_t end = m_now + ms;
    for (;;) {
        // The earliest due timer within the step.
        auto next = m_timers.end();
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
            // The strict comparison lets the lower window and timer id go first on a tie.
            if (it->second.due <= end && (next == m_timers.end() || it->second.due < next->second.due)) {
                next = it;
            }
        }
        if (next == m_timers.end()) {
            break;
        }
        m_now = std::max(m_now, next->second.due);
        auto& timer = next->second;
        // The minimum of 1 ms keeps a timer with interval 0 from firing forever at the same
        // instant. Set at 0, it fires at 0, 1, 2 and 3 during advance(3).
        timer.due = m_now + std::max<std::uint32_t>(timer.interval, 1);
        if (!timer.pending) {
            timer.pending = true;
            m_queue.push_back({next->first.first, kWmTimer, next->first.second, 0});
        }
        // Handlers may kill or add timers, so next and timer must not be used after this; the
        // search starts afresh and also finds new timers due within the step.
        runUntilIdle();
    }
    m_now = end;
}

void SimHostWindows::runUntilIdle()
{
    while (!m_queue.empty()) {
        // Copied and removed before dispatch, because the handler can post messages or destroy
        // windows and so change the queue. Idle steps and a pending quit are left for getMessage.
        Message message = m_queue.front();
        m_queue.pop_front();
        if (message.message == kWmTimer) {
            auto it = m_timers.find({message.window, message.wParam});
            if (it != m_timers.end()) {
                it->second.pending = false;
            }
        }
        dispatchMessage(message);
    }
}

void SimHostWindows::whenIdle(std::function<void()> step)
{
    m_idleSteps.push_back(std::move(step));
}

std::vector<WindowId> SimHostWindows::topLevelWindows() const
{
    // Filled in id order, which is creation order, and hidden windows are included.
    std::vector<WindowId> windows;
    for (const auto& [id, record] : m_windows) {
        if (record.parent == 0 && !record.isView) {
            windows.push_back(id);
        }
    }
    return windows;
}

std::vector<ShowCommand> SimHostWindows::showCommands(WindowId window) const
{
    // The history outlives the window, and ids are not reused, so it can still be read after
    // destruction.
    const auto it = m_showCommands.find(window);
    return it == m_showCommands.end() ? std::vector<ShowCommand>{} : it->second;
}

int SimHostWindows::foregroundRequests(WindowId window) const
{
    const auto it = m_foregroundRequests.find(window);
    return it == m_foregroundRequests.end() ? 0 : it->second;
}

} // namespace host::platform::sim
