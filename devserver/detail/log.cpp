/*
 * Prefixes each line and passes it to the sink, or to standard output without one, holding the
 * mutex throughout, so a sink must not call line itself.
 */
#include "devserver/detail/log.h"

#include <iostream>

namespace dusklane::devserver {

Log::Log(std::function<void(const std::string&)> sink) : m_sink(std::move(sink))
{ }

void Log::line(const std::string& text)
{
    std::lock_guard lock(m_mutex);
    const std::string full = "[devserver] " + text;
    if (m_sink)
        m_sink(full);
    else
        std::cout << full << std::endl;
}

} // namespace dusklane::devserver
