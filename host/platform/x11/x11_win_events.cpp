/*
 * Turns X notifications into window events and hands them to the hooks whose range matches. The
 * watching thread calls createMessageQueue first, which opens the connection and selects its
 * input, then alternates waitForEventOrInput, which sleeps on the X socket and a pipe, with
 * pumpMessages, which empties the X queue and calls the hooks on that thread. postQuit sets a flag
 * and writes to the pipe, and the pump that sees the flag returns false. The hook table has a
 * mutex of its own, so hooks may come and go from other threads.
 */
#include "host/platform/x11/x11_win_events.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <thread>
#include <vector>

#include "host/platform/manual_reset_event.h"
#include "host/platform/x11/x11_connection.h"

namespace host::platform::x11 {

namespace {

// The stop event is also looked at this often, in case it was set without a wake-up.
constexpr int kSafetyPollMs = 500;

} // namespace

X11WinEvents::X11WinEvents(QString displayName) : m_displayName(std::move(displayName))
{
    // Both ends are non-blocking: the drain loop in waitForEventOrInput ends when the pipe is
    // empty, and a write to a full pipe is dropped, which loses nothing because the pipe is
    // readable already.
    if (pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        // poll ignores negative descriptors, so without a pipe the wait still notices the stop
        // event and the quit flag at its 500 ms timeout.
        m_wake[0] = m_wake[1] = -1;
    }
}

X11WinEvents::~X11WinEvents()
{
    for (const int fd : m_wake) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

HookId X11WinEvents::setWinEventHook(std::uint32_t eventMin, std::uint32_t eventMax,
                                     std::function<void(const WinEvent&)> proc)
{
    std::lock_guard lock(m_hooksMutex);
    const HookId id = m_nextHook++;
    m_hooks[id] = Hook{eventMin, eventMax, std::move(proc)};
    return id;
}

// raise calls copies of the hooks, so a delivery already under way on the watching thread can
// still reach this one after true was returned.
bool X11WinEvents::unhookWinEvent(HookId hook)
{
    std::lock_guard lock(m_hooksMutex);
    return m_hooks.erase(hook) != 0;
}

std::uint64_t X11WinEvents::currentThreadId()
{
    // The low bit is forced on so that no thread gets 0, the value m_queueThread holds before
    // there is a queue and the one postQuit refuses.
    return static_cast<std::uint64_t>(std::hash<std::thread::id>{}(std::this_thread::get_id())) | 1u;
}

// Calling it again keeps the open connection and only refreshes the watched clients. When the
// server cannot be reached, the queue still serves the stop event and the quit message.
void X11WinEvents::createMessageQueue()
{
    m_quit = false;
    m_queueThread = currentThreadId();
    if (!m_connection) {
        const QByteArray name = m_displayName.toLocal8Bit();
        m_connection = X11Connection::open(m_displayName.isEmpty() ? nullptr : name.constData());
        if (!m_connection) {
            return;
        }
        auto guard = m_connection->lock();
        XSelectInput(m_connection->display(), m_connection->root(), PropertyChangeMask);
    }
    watchClients();
}

void X11WinEvents::watchClients()
{
    if (!m_connection) {
        return;
    }
    auto guard = m_connection->lock();
    const auto clients = m_connection->windowList(m_connection->root(), "_NET_CLIENT_LIST");
    for (const auto window : clients) {
        if (m_watched.insert(window).second) {
            XSelectInput(m_connection->display(), window, StructureNotifyMask | PropertyChangeMask);
            // Taken as shown until its first _NET_WM_STATE change, so a window that was minimised
            // already raises its minimise event only then.
            m_hidden[window] = false;
        }
    }
    // Windows that went away.
    for (auto it = m_watched.begin(); it != m_watched.end();) {
        if (std::find(clients.begin(), clients.end(), *it) == clients.end()) {
            m_hidden.erase(*it);
            it = m_watched.erase(it);
        } else {
            ++it;
        }
    }
    XFlush(m_connection->display());
}

// A window without _NET_WM_PID counts as foreign, and so does 0. The connection must be open.
bool X11WinEvents::isOwnWindow(unsigned long window)
{
    if (!window) {
        return false;
    }
    const auto pid = m_connection->cardinals(window, "_NET_WM_PID", XA_CARDINAL);
    return pid && !pid->empty() && pid->front() == static_cast<unsigned long>(getpid());
}

WinEvents::WaitResult X11WinEvents::waitForEventOrInput(ManualResetEvent& event)
{
    const int wakeFd = m_wake[1];
    // Set before the first isSet check: an event set between that check and poll leaves a byte in
    // the pipe, and poll returns at once.
    event.setWaker([wakeFd] {
        if (wakeFd >= 0) {
            const char byte = 1;
            [[maybe_unused]] const auto written = write(wakeFd, &byte, 1);
        }
    });
    WaitResult result = WaitResult::Other;
    for (;;) {
        // Checked ahead of quit and input, so the stop event wins when several are ready.
        if (event.isSet()) {
            result = WaitResult::Event;
            break;
        }
        if (m_quit) {
            result = WaitResult::Input;
            break;
        }
        if (m_connection) {
            auto guard = m_connection->lock();
            // Xlib may already have read events from the socket into its own queue; poll alone
            // would sleep while they wait there.
            if (XPending(m_connection->display()) > 0) {
                result = WaitResult::Input;
                break;
            }
        }
        pollfd fds[2] = {{m_wake[0], POLLIN, 0},
                         {m_connection ? ConnectionNumber(m_connection->display()) : -1, POLLIN, 0}};
        poll(fds, 2, kSafetyPollMs);
        if (fds[0].revents & POLLIN) {
            char buffer[64];
            while (read(m_wake[0], buffer, sizeof buffer) > 0) { }
        }
    }
    event.setWaker({});
    return result;
}

void X11WinEvents::raise(std::uint32_t event, unsigned long window)
{
    std::vector<std::function<void(const WinEvent&)>> procs;
    {
        // The hooks are copied under the mutex and called without it, so that a hook may add or
        // remove hooks; this mutex is not recursive.
        std::lock_guard lock(m_hooksMutex);
        for (const auto& [id, hook] : m_hooks) {
            if (event >= hook.min && event <= hook.max) {
                procs.push_back(hook.proc);
            }
        }
    }
    const WinEvent e{event, window, kObjIdWindow, 0};
    for (const auto& proc : procs) {
        proc(e);
    }
}

bool X11WinEvents::pumpMessages()
{
    // Taking the flag also clears it, so one postQuit ends one pump loop.
    if (m_quit.exchange(false)) {
        return false;
    }
    if (!m_connection) {
        return true;
    }
    const auto activeAtom = m_connection->atom("_NET_ACTIVE_WINDOW");
    const auto clientsAtom = m_connection->atom("_NET_CLIENT_LIST");
    const auto stateAtom = m_connection->atom("_NET_WM_STATE");
    const auto hiddenAtom = m_connection->atom("_NET_WM_STATE_HIDDEN");
    for (;;) {
        XEvent event{};
        {
            auto guard = m_connection->lock();
            if (XPending(m_connection->display()) <= 0) {
                break;
            }
            XNextEvent(m_connection->display(), &event);
        }
        // The hooks run without the connection's lock: they call back into the window system.
        if (event.type == PropertyNotify && event.xproperty.window == m_connection->root()) {
            if (event.xproperty.atom == clientsAtom) {
                watchClients();
            } else if (event.xproperty.atom == activeAtom) {
                const auto active =
                    m_connection->windowProperty(m_connection->root(), "_NET_ACTIVE_WINDOW").value_or(0);
                if (!isOwnWindow(active)) {
                    raise(kEventSystemForeground, active);
                }
            }
        } else if (event.type == PropertyNotify && event.xproperty.atom == stateAtom) {
            const unsigned long window = event.xproperty.window;
            if (isOwnWindow(window)) {
                continue;
            }
            // The notification carries no value, so the current state is read. After a quick hide
            // and show, both notifications may see the window shown, and then no minimise event is
            // raised.
            const auto states = m_connection->atomList(window, "_NET_WM_STATE");
            const bool hidden = std::find(states.begin(), states.end(), hiddenAtom) != states.end();
            auto& was = m_hidden[window];
            if (hidden != was) {
                was = hidden;
                raise(hidden ? kEventSystemMinimizeStart : kEventSystemMinimizeEnd, window);
            }
            raise(kEventObjectLocationChange, window);
        } else if ((event.type == UnmapNotify || event.type == DestroyNotify) &&
                   m_watched.count(event.type == UnmapNotify ? event.xunmap.window : event.xdestroywindow.window)) {
            // A client that goes may have been the foreground window; the window manager need not name
            // another one, so look again.
            if (event.type == DestroyNotify) {
                m_watched.erase(event.xdestroywindow.window);
                m_hidden.erase(event.xdestroywindow.window);
            }
            const auto active = m_connection->windowProperty(m_connection->root(), "_NET_ACTIVE_WINDOW").value_or(0);
            if (!isOwnWindow(active)) {
                raise(kEventSystemForeground, active);
            }
        } else if (event.type == ConfigureNotify) {
            if (!isOwnWindow(event.xconfigure.window)) {
                raise(kEventObjectLocationChange, event.xconfigure.window);
            }
        }
    }
    // Catches a quit posted while the queue was being emptied, for example by a hook.
    return !m_quit.exchange(false);
}

bool X11WinEvents::postQuit(std::uint64_t threadId)
{
    if (!threadId || threadId != m_queueThread) {
        return false;
    }
    // Set before the byte is written, so that the thread the byte wakes finds the flag.
    m_quit = true;
    if (m_wake[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const auto written = write(m_wake[1], &byte, 1);
    }
    return true;
}

} // namespace host::platform::x11
