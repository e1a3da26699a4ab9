#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "host/platform/win_events.h"

namespace host::platform::sim {

// Window-event hooks over per-thread message queues. raise() queues the event for every hook whose range
// holds it (events of this process's own windows are skipped, as out-of-context hooks are asked to); the
// hook's procedure runs on its installing thread when that thread pumps. Safe from any thread.
class SimWinEvents final : public WinEvents {
public:
    HookId setWinEventHook(std::uint32_t eventMin, std::uint32_t eventMax,
                           std::function<void(const WinEvent&)> proc) override;
    bool unhookWinEvent(HookId hook) override;
    std::uint64_t currentThreadId() override;
    void createMessageQueue() override; // the calling thread's queue, starting empty (call once per thread)
    WaitResult waitForEventOrInput(ManualResetEvent& event) override;
    bool pumpMessages() override;
    bool postQuit(std::uint64_t threadId) override;

    // ---- test API ----
    void raise(std::uint32_t event, WindowId window, std::int32_t idObject, bool ownProcess);
    void failHooks(bool fail);
    [[nodiscard]] std::size_t installedHooks() const;
    [[nodiscard]] int proceduresRunning() const; // hook procedures inside their call right now
    // Waits until every queued event has been handled by its hook procedure.
    bool waitIdle(std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

private:
    struct Item {
        bool quit = false;
        HookId hook = 0;
        WinEvent event;
    };
    struct Hook {
        std::uint32_t min = 0, max = 0;
        std::uint64_t thread = 0;
        std::function<void(const WinEvent&)> proc;
    };
    std::uint64_t threadIdLocked(); // caller holds m_mutex

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::map<std::thread::id, std::uint64_t> m_threadIds;
    std::map<std::uint64_t, std::deque<Item>> m_queues;
    std::map<HookId, Hook> m_hooks;
    std::uint64_t m_nextThread = 100;
    HookId m_nextHook = 1;
    int m_pending = 0; // hook items queued or running
    int m_running = 0;
    bool m_failHooks = false;
};

} // namespace host::platform::sim
