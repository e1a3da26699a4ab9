/*
 * Lets coroutines wait on hand-driven time: delay() parks the coroutine in a map ordered by
 * deadline and start number, and advance() resumes those that fall due.
 */
#include "kit/core/fake_clock.h"

namespace app::kit {

struct FakeClock::Awaiter {
    FakeClock* clock;
    qint64 deadline;

    // A zero or negative delay is already due, so it continues without suspending.
    bool await_ready() const noexcept { return deadline <= clock->m_elapsedMs; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        clock->m_waiters.emplace(std::make_pair(deadline, clock->m_sequence++), handle);
    }
    void await_resume() const noexcept { }
};

FakeClock::FakeClock(QDateTime start) : m_start(std::move(start))
{ }

QDateTime FakeClock::now() const
{
    return m_start.addMSecs(m_elapsedMs);
}

QCoro::Task<> FakeClock::delay(std::chrono::milliseconds duration)
{
    Awaiter awaiter{this, m_elapsedMs + std::max<qint64>(0, duration.count())};
    co_await awaiter;
}

void FakeClock::advance(std::chrono::milliseconds step)
{
    const qint64 target = m_elapsedMs + std::max<qint64>(0, step.count());
    while (!m_waiters.empty() && m_waiters.begin()->first.first <= target) {
        // Removed before resuming, because the coroutine may call delay() again and insert into
        // the map. If that new wait is due by the target, this same loop resumes it too.
        auto node = m_waiters.extract(m_waiters.begin());
        m_elapsedMs = std::max(m_elapsedMs, node.key().first);
        node.mapped().resume();
    }
    m_elapsedMs = target;
}

} // namespace app::kit
