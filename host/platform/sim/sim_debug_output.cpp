/*
 * Keeps written text in one list behind one mutex, which each method holds for its whole body, so
 * threads may write while a test reads.
 */
#include "host/platform/sim/sim_debug_output.h"

#include "host/platform/sim/sim_record_limit.h"

#include <algorithm>

namespace host::platform::sim {

void SimDebugOutput::write(std::string_view text)
{
    std::lock_guard lock(m_mutex);
    // Runs before the append, so the new entry is not yet in the list it is given.
    KeepBounded(m_lines);
    m_lines.emplace_back(text);
}

std::vector<std::string> SimDebugOutput::lines() const
{
    std::lock_guard lock(m_mutex);
    // A copy made under the lock; later writes do not change it.
    return m_lines;
}

bool SimDebugOutput::contains(std::string_view text) const
{
    std::lock_guard lock(m_mutex);
    return std::find(m_lines.begin(), m_lines.end(), text) != m_lines.end();
}

void SimDebugOutput::clear()
{
    std::lock_guard lock(m_mutex);
    m_lines.clear();
}

} // namespace host::platform::sim
