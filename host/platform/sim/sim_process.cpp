#include "host/platform/sim/sim_process.h"

namespace host::platform::sim {

std::optional<std::uint64_t> SimProcess::workingSetBytes()
{
    ++m_reads;
    std::lock_guard lock(m_mutex);
    return m_workingSet;
}

bool SimProcess::trimWorkingSet()
{
    ++m_trims;
    std::lock_guard lock(m_mutex);
    if (m_workingSet && *m_workingSet > m_trimmed) {
        m_workingSet = m_trimmed;
    }
    return true;
}

bool SimProcess::startThread(std::function<void()> body, std::thread& thread)
{
    if (m_failThreads) {
        return false;
    }
    thread = std::thread(std::move(body));
    ++m_started;
    return true;
}

void SimProcess::setWorkingSetBytes(std::optional<std::uint64_t> bytes)
{
    std::lock_guard lock(m_mutex);
    m_workingSet = bytes;
}

void SimProcess::setTrimmedBytes(std::uint64_t bytes)
{
    std::lock_guard lock(m_mutex);
    m_trimmed = bytes;
}

} // namespace host::platform::sim
