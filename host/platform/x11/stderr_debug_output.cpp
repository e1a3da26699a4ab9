/*
 * Writes text to standard error if the environment variable existed at construction, even with an
 * empty value; the mutex keeps texts from different threads apart, and the flush shows each at
 * once.
 */
#include "host/platform/x11/stderr_debug_output.h"

#include <cstdio>
#include <cstdlib>

namespace host::platform::x11 {

StderrDebugOutput::StderrDebugOutput() : m_enabled(std::getenv("DUSKLANE_DEBUG_OUTPUT") != nullptr)
{ }

void StderrDebugOutput::write(std::string_view text)
{
    if (!m_enabled) {
        return;
    }
    std::lock_guard lock(m_mutex);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

} // namespace host::platform::x11
