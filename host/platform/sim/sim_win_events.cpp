/*
 * Delivers simulated window events through one queue per thread. raise() copies an event into the
 * queue of each matching hook's thread, and pumpMessages() on that thread takes it out and runs
 * the procedure. One mutex guards all the state and one condition variable announces changes to
 * it. m_pending counts hook events from queuing until their procedure has returned, and waitIdle()
 * relies on that count.
 */
#include "host/platform/sim/sim_win_events.h"

namespace host::platform::sim {

// Numbers threads in the order they first call in, starting at 100, and returns the same number
// for the same thread identity afterwards.
std::uint64_t SimWinEvents::threadIdLocked()
{
    auto [it, added] = m_threadIds.try_emplace(std::this_thread::get_id(), m_nextThread);
    if (added) {
        ++m_nextThread;
    }
    return it->second;
}

HookId SimWinEvents::setWinEventHook(std::uint32_t eventMin, std::uint32_t eventMax,
                                     std::function<void(const WinEvent&)> proc)
{
    std::lock_guard lock(m_mutex);
    // 0 reports failure and can't be mistaken for a hook, as ids start at 1.
    if (m_failHooks || !proc || eventMin > eventMax) {
        return 0;
    }
    const HookId id = m_nextHook++;
    m_hooks[id] = Hook{eventMin, eventMax, threadIdLocked(), std::move(proc)};
    return id;
}

bool SimWinEvents::unhookWinEvent(HookId hook)
{
    std::lock_guard lock(m_mutex);
    auto it = m_hooks.find(hook);
    if (it == m_hooks.end()) {
        return false;
    }
    // Events still queued for this hook are dropped with it.
    auto queue = m_queues.find(it->second.thread);
    if (queue != m_queues.end()) {
        const auto before = queue->second.size();
        std::erase_if(queue->second, [&](const Item& item) { return !item.quit && item.hook == hook; });
        // Dropped events must leave the count as well, or waitIdle() would wait for procedures
        // that will not run. An event already being handled is out of the queue and is counted
        // down by pumpMessages().
        m_pending -= static_cast<int>(before - queue->second.size());
    }
    m_hooks.erase(it);
    m_changed.notify_all();
    return true;
}

std::uint64_t SimWinEvents::currentThreadId()
{
    std::lock_guard lock(m_mutex);
    return threadIdLocked();
}

void SimWinEvents::createMessageQueue()
{
    // A new thread gets a new queue. Thread identities are reused once a thread has ended, and what an ended
    // thread left in its queue (a WM_QUIT it never took) must not reach its successor.
    std::lock_guard lock(m_mutex);
    auto& queue = m_queues[threadIdLocked()];
    for (const auto& item : queue) {
        m_pending -= item.quit ? 0 : 1;
    }
    queue.clear();
    m_changed.notify_all();
}

WinEvents::WaitResult SimWinEvents::waitForEventOrInput(ManualResetEvent& event)
{
    // The waker takes the mutex before it notifies. Otherwise the event could be set between the
    // waiter's check and its sleep, and the wake-up would be lost.
    event.setWaker([this] {
        std::lock_guard lock(m_mutex);
        m_changed.notify_all();
    });
    WaitResult result = WaitResult::Other;
    {
        std::unique_lock lock(m_mutex);
        const std::uint64_t self = threadIdLocked();
        auto& queue = m_queues[self];
        m_changed.wait(lock, [&] { return event.isSet() || !queue.empty(); });
        // A set event wins over waiting messages when both are there; the messages stay queued.
        result = event.isSet() ? WaitResult::Event : WaitResult::Input;
    }
    event.setWaker({});
    return result;
}

bool SimWinEvents::pumpMessages()
{
    std::unique_lock lock(m_mutex);
    const std::uint64_t self = threadIdLocked();
    for (;;) {
        auto& queue = m_queues[self];
        if (queue.empty()) {
            return true;
        }
        Item item = queue.front();
        queue.pop_front();
        if (item.quit) {
            // Items queued behind the quit stay there for a later pump.
            return false;
        }
        auto hook = m_hooks.find(item.hook);
        if (hook != m_hooks.end()) {
            // A copy is called because the mutex is free meanwhile, and the procedure may remove
            // its own hook, which destroys the stored function.
            auto proc = hook->second.proc;
            ++m_running;
            lock.unlock();
            proc(item.event);
            lock.lock();
            --m_running;
        }
        // Lowered after the procedure has returned, and also when the hook no longer exists. Quit
        // items are not part of the count.
        --m_pending;
        m_changed.notify_all();
    }
}

bool SimWinEvents::postQuit(std::uint64_t threadId)
{
    std::lock_guard lock(m_mutex);
    auto queue = m_queues.find(threadId);
    if (queue == m_queues.end()) {
        return false;
    }
    // Goes to the back, so events queued earlier are handled before the pump returns false.
    queue->second.push_back(Item{true, 0, {}});
    m_changed.notify_all();
    return true;
}

void SimWinEvents::raise(std::uint32_t event, WindowId window, std::int32_t idObject, bool ownProcess)
{
    if (ownProcess) {
        return;
    }
    std::lock_guard lock(m_mutex);
    for (const auto& [id, hook] : m_hooks) {
        if (event < hook.min || event > hook.max) {
            continue;
        }
        auto queue = m_queues.find(hook.thread);
        if (queue == m_queues.end()) {
            continue; // no queue yet: a real thread would not get it either
        }
        // Each matching hook gets its own item: an event inside the ranges of two hooks with
        // queues raises m_pending by 2.
        queue->second.push_back(Item{false, id, WinEvent{event, window, idObject, 0}});
        ++m_pending;
    }
    m_changed.notify_all();
}

void SimWinEvents::failHooks(bool fail)
{
    std::lock_guard lock(m_mutex);
    m_failHooks = fail;
}

std::size_t SimWinEvents::installedHooks() const
{
    std::lock_guard lock(m_mutex);
    return m_hooks.size();
}

int SimWinEvents::proceduresRunning() const
{
    std::lock_guard lock(m_mutex);
    return m_running;
}

bool SimWinEvents::waitIdle(std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    // Returns false if the count has not reached zero when the timeout ends.
    return m_changed.wait_for(lock, timeout, [this] { return m_pending == 0; });
}

} // namespace host::platform::sim
