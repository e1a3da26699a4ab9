#pragma once

#include "devserver/dev_server.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace dusklane::devserver::test {

inline constexpr const char* kUserEmail = "user@dusklane.test";
inline constexpr const char* kCreatorEmail = "creator@dusklane.test";
inline constexpr const char* kAdminEmail = "admin@dusklane.test";
inline constexpr const char* kUserPassword = "user-secret-1";
inline constexpr const char* kCreatorPassword = "creator-secret-1";
inline constexpr const char* kAdminPassword = "admin-secret-1";

// Options for a quick server: small media, one clip, cheap hashes, test mode on.
DevServerOptions quickOptions(const std::filesystem::path& dataDir);

// A server in a temporary data folder on 127.0.0.1 and an ephemeral port, with its log captured.
class RunningServer {
public:
    explicit RunningServer(std::function<void(DevServerOptions&)> adjust = {});
    ~RunningServer();

    DevServer& server() { return *m_server; }
    int port() const { return m_server->port(); }
    std::filesystem::path dataDir() const { return m_dir.path().toStdString(); }
    std::vector<std::string> logLines();
    // Options for the next restart().
    DevServerOptions& options() { return m_options; }
    void restart();

    httplib::Client client() const;

private:
    QTemporaryDir m_dir;
    DevServerOptions m_options;
    std::unique_ptr<DevServer> m_server;
    std::shared_ptr<std::mutex> m_logMutex = std::make_shared<std::mutex>();
    std::shared_ptr<std::vector<std::string>> m_log = std::make_shared<std::vector<std::string>>();
};

QJsonObject jsonObject(const httplib::Result& r);
QJsonArray dataList(const httplib::Result& r);
httplib::Headers bearer(const std::string& token);
httplib::Result postJson(httplib::Client& c, const std::string& path, const QJsonObject& body,
                         const httplib::Headers& headers = {});

struct Tokens {
    std::string access;
    std::string refresh;
};
Tokens login(httplib::Client& c, const std::string& email, const std::string& password);
// Registers, confirms through the mailed link and signs in.
Tokens registerConfirmed(httplib::Client& c, const std::string& email, const std::string& password);
// The links the server would have mailed to the address.
QJsonArray mailFor(httplib::Client& c, const std::string& email);
// Path and query of a link the server printed ("http://host:port/auth/confirm?token=..").
std::string pathOf(const QString& link);

// One server shared by the tests of a suite; tests keep apart by using their own accounts.
class SharedServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    static RunningServer& srv() { return *s_server; }
    static httplib::Client client() { return s_server->client(); }

private:
    static inline RunningServer* s_server = nullptr;
};

} // namespace dusklane::devserver::test
