#pragma once

#include <QCoroTask>
#include <QDateTime>

#include <chrono>
#include <memory>

namespace app::kit {

// The time source and the short waits of the UI module (debounces, settle waits, mini-mode waits). Every wait goes
// through here so tests can step a FakeClock instead of sleeping.
class Clock {
public:
    virtual ~Clock() = default;

    [[nodiscard]] virtual QDateTime now() const = 0;
    // now() in ms since the epoch. Animations read it several times per frame: the system clock answers without
    // the time zone lookup (a file status call each time) that building a local QDateTime costs.
    [[nodiscard]] virtual qint64 nowMs() const { return now().toMSecsSinceEpoch(); }
    // Completes on the UI thread once `duration` has passed on this clock.
    virtual QCoro::Task<> delay(std::chrono::milliseconds duration) = 0;
};

// Wall-clock time and QTimer waits.
class SystemClock final : public Clock {
public:
    [[nodiscard]] QDateTime now() const override;
    [[nodiscard]] qint64 nowMs() const override;
    QCoro::Task<> delay(std::chrono::milliseconds duration) override;
};

// The clock in use; the system clock unless a test installed another one.
[[nodiscard]] Clock& clock();
// Installs `replacement` (null restores the system clock). Dropped again by resetSingletonsForTests().
void setClock(std::shared_ptr<Clock> replacement);

} // namespace app::kit
