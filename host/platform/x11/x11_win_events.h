#pragma once

#include <QString>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "host/platform/win_events.h"

namespace host::platform::x11 {

class X11Connection;

// Window events from the window manager, on a connection of the watching thread's own: a new
// _NET_ACTIVE_WINDOW is a foreground event, a client's move, resize or _NET_WM_STATE change (fullscreen,
// maximised) a location change, and hiding or showing it again the minimise events. The program's own
// windows (_NET_WM_PID) are left out. The queue is the X connection plus a wake-up pipe for the stop event
// and the quit message.
class X11WinEvents final : public WinEvents {
public:
    explicit X11WinEvents(QString displayName = {});
    ~X11WinEvents() override;

    HookId setWinEventHook(std::uint32_t eventMin, std::uint32_t eventMax,
                           std::function<void(const WinEvent&)> proc) override;
    bool unhookWinEvent(HookId hook) override;
    std::uint64_t currentThreadId() override;
    void createMessageQueue() override;
    WaitResult waitForEventOrInput(ManualResetEvent& event) override;
    bool pumpMessages() override;
    bool postQuit(std::uint64_t threadId) override;

private:
    struct Hook {
        std::uint32_t min = 0, max = 0;
        std::function<void(const WinEvent&)> proc;
    };
    void raise(std::uint32_t event, unsigned long window);
    void watchClients();
    [[nodiscard]] bool isOwnWindow(unsigned long window);

    QString m_displayName;
    std::unique_ptr<X11Connection> m_connection;
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_quit{false};
    std::atomic<std::uint64_t> m_queueThread{0};
    std::mutex m_hooksMutex;
    std::map<HookId, Hook> m_hooks;
    HookId m_nextHook = 1;
    std::set<unsigned long> m_watched;
    std::map<unsigned long, bool> m_hidden;
};

} // namespace host::platform::x11
