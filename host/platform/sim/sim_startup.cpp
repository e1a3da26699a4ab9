/*
 * Backs the start-up services of a simulated process with counters and a table of named mutexes.
 * SimStartup passes its mutex calls to the table it was given, which counts open handles per name,
 * so one process sees a name that another still holds.
 */
#include "host/platform/sim/sim_startup.h"

namespace host::platform::sim {

StartupServices::NamedMutex SimMutexTable::create(std::u16string_view name)
{
    if (m_createFails) {
        return {};
    }
    const std::u16string key(name);
    // The count before the increment decides: the first create of a name sees 0 and reports false,
    // a second one sees 1 and reports true.
    const bool existed = m_openCounts[key]++ > 0;
    const std::uint64_t handle = m_nextHandle++;
    m_handles[handle] = key;
    return {true, existed, handle};
}

void SimMutexTable::close(std::uint64_t handle)
{
    const auto it = m_handles.find(handle);
    if (it == m_handles.end()) {
        return;
    }
    if (--m_openCounts[it->second] == 0) {
        // The entry has to go at zero because exists() looks for the entry, not at its count.
        m_openCounts.erase(it->second);
    }
    m_handles.erase(it);
}

bool SimMutexTable::exists(std::u16string_view name) const
{
    return m_openCounts.count(std::u16string(name)) > 0;
}

StartupServices::NamedMutex SimStartup::createMutex(std::u16string_view name, bool /*initialOwner*/)
{
    const auto mutex = m_mutexes.create(name);
    if (mutex.valid) {
        ++m_openHandles;
    }
    return mutex;
}

void SimStartup::closeHandle(std::uint64_t handle)
{
    --m_openHandles;
    m_mutexes.close(handle);
}

bool SimStartup::attachParentConsole()
{
    if (!m_parentConsole) {
        return false;
    }
    m_console = Console::Parent;
    return true;
}

bool SimStartup::allocConsole()
{
    if (m_allocFails) {
        return false;
    }
    m_console = Console::Own;
    return true;
}

bool SimStartup::comInitialize()
{
    ++m_apartment;
    ++m_apartmentInits;
    return true;
}

void SimStartup::comUninitialize()
{
    --m_apartment;
}

} // namespace host::platform::sim
