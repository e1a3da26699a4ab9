#pragma once

#include "devserver/dev_server_options.h"
#include "devserver/detail/clock.h"
#include "devserver/detail/database.h"
#include "devserver/detail/faults.h"
#include "devserver/detail/log.h"

#include <QJsonArray>

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace dusklane::devserver {

// Links that would have been mailed (no mail is sent): printed to the log, and readable by tests.
class MailOutbox {
public:
    void add(const std::string& email, QJsonObject message);
    [[nodiscard]] QJsonArray messagesFor(const std::string& email);
    void clear();

private:
    std::mutex m_mutex;
    std::map<std::string, QJsonArray> m_messages;
};

// Shared by every route handler. The database is used only while holding dbMutex.
struct ServerContext {
    explicit ServerContext(DevServerOptions opts);

    DevServerOptions options;
    Log log;
    Clock clock;
    std::filesystem::path mediaDir;
    std::filesystem::path incomingDir;
    std::mutex dbMutex;
    std::unique_ptr<Database> db;
    FaultInjector faults;
    RequestLog requests;
    MailOutbox outbox;
    std::atomic<int> port{0};

    [[nodiscard]] std::unique_lock<std::mutex> lockDb() { return std::unique_lock(dbMutex); }
};

} // namespace dusklane::devserver
