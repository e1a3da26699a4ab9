#pragma once

#include "kit/core/clock.h"

#include <coroutine>
#include <cstdint>
#include <map>
#include <utility>

namespace app::kit {

// A clock that moves only when told to. Waits resume in deadline order (equal deadlines in the order they began)
// from within advance(), each seeing now() equal to its own deadline.
class FakeClock final : public Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2025, 3, 1), QTime(10, 20, 30)));

    [[nodiscard]] QDateTime now() const override;
    QCoro::Task<> delay(std::chrono::milliseconds duration) override;

    // Moves the time forward and resumes every wait that falls due on the way.
    void advance(std::chrono::milliseconds step);
    // Number of waits that have not resumed yet.
    [[nodiscard]] int pendingDelays() const { return static_cast<int>(m_waiters.size()); }

private:
    struct Awaiter;

    QDateTime m_start;
    qint64 m_elapsedMs = 0;
    std::uint64_t m_sequence = 0;
    std::map<std::pair<qint64, std::uint64_t>, std::coroutine_handle<>> m_waiters;
};

} // namespace app::kit
