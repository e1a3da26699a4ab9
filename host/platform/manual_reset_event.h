#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace host::platform {

// A manual-reset event: once set it stays set, waking every waiter, until reset.
class ManualResetEvent {
public:
    void set()
    {
        std::function<void()> waker;
        {
            std::lock_guard lock(m_mutex);
            m_set = true;
            waker = m_waker;
        }
        m_changed.notify_all();
        if (waker)
            waker();
    }
    // Also called by set(), for a waiter that waits on this event and on something else at once (a
    // message queue). One waker at a time; an empty function removes it.
    void setWaker(std::function<void()> waker)
    {
        std::lock_guard lock(m_mutex);
        m_waker = std::move(waker);
    }
    void reset()
    {
        std::lock_guard lock(m_mutex);
        m_set = false;
    }
    [[nodiscard]] bool isSet() const
    {
        std::lock_guard lock(m_mutex);
        return m_set;
    }
    void wait() const
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_set; });
    }
    // True when the event was set within the time.
    [[nodiscard]] bool waitFor(std::chrono::milliseconds timeout) const
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [this] { return m_set; });
    }

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    bool m_set = false;
    std::function<void()> m_waker;
};

} // namespace host::platform
