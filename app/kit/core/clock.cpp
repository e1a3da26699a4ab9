/*
 * Answers time queries from one replaceable Clock kept in a singleton holder, by default a
 * SystemClock that reads the wall clock and waits on Qt timers.
 */
#include "kit/core/clock.h"

#include "kit/core/singleton.h"

#include <QCoroTimer>

namespace app::kit {

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

qint64 SystemClock::nowMs() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

QCoro::Task<> SystemClock::delay(std::chrono::milliseconds duration)
{
    co_await QCoro::sleepFor(duration);
}

namespace {
class ClockHolder {
public:
    std::shared_ptr<Clock> current = std::make_shared<SystemClock>();
};
} // namespace

Clock& clock()
{
    return *singleton<ClockHolder>().current;
}

// A reference obtained earlier from clock() stays valid only while something else still owns the
// replaced clock.
void setClock(std::shared_ptr<Clock> replacement)
{
    singleton<ClockHolder>().current = replacement ? std::move(replacement) : std::make_shared<SystemClock>();
}

} // namespace app::kit
