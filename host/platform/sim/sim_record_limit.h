#pragma once

#include <cstddef>

namespace host::platform::sim {

// The simulated desktop also stands in for parts of the running program, which may run for weeks: what it
// records of the calls made to it is bounded. Past the limit the older half goes; tests stay far below it.
inline constexpr std::size_t kRecordLimit = 4096;

template <class Log>
void KeepBounded(Log& log)
{
    if (log.size() >= kRecordLimit)
        log.erase(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(kRecordLimit / 2));
}

} // namespace host::platform::sim
