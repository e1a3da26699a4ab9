/*
 * Keeps unsent mail per address under the outbox's own mutex, independent of dbMutex. A reader
 * gets its own copy of the list, empty for an unknown address.
 */
#include "devserver/detail/server_context.h"

namespace dusklane::devserver {

void MailOutbox::add(const std::string& email, QJsonObject message)
{
    std::lock_guard lock(m_mutex);
    m_messages[email].append(std::move(message));
}

QJsonArray MailOutbox::messagesFor(const std::string& email)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_messages.find(email);
    return it == m_messages.end() ? QJsonArray() : it->second;
}

void MailOutbox::clear()
{
    std::lock_guard lock(m_mutex);
    m_messages.clear();
}

// The log reads options.logSink because opts has already been moved from; this needs options
// declared before log.
ServerContext::ServerContext(DevServerOptions opts) : options(std::move(opts)), log(options.logSink)
{ }

} // namespace dusklane::devserver
