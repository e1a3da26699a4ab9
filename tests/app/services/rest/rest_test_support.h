#pragma once

#include "services_test_support.h"

#include "devserver/dev_server.h"
#include "engine/api/plugins/secure_storage.h"
#include "kit/core/clock.h"
#include "kit/core/fake_clock.h"
#include "services/rest/api_client.h"
#include "services/rest/env_config.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <httplib.h>

#include <map>
#include <memory>
#include <string>
#include <thread>

namespace app::testing {

// Serves a server of the test's own on an ephemeral loopback port while this object lives.
class ServingThread {
public:
    explicit ServingThread(httplib::Server& server)
        : m_server(server), m_port(server.bind_to_any_port("127.0.0.1")),
          m_thread([this] { m_server.listen_after_bind(); })
    { }
    ServingThread(const ServingThread&) = delete;
    ServingThread& operator=(const ServingThread&) = delete;
    ~ServingThread()
    {
        m_server.stop();
        m_thread.join();
    }
    [[nodiscard]] QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

private:
    httplib::Server& m_server;
    int m_port;
    std::thread m_thread;
};

// A secure store in memory that answers on a later turn of the event loop, like a keyring does. It can refuse
// writes (a keyring that is locked or missing).
class MemorySecureStorage final : public engine::SecureStorage {
public:
    void read(const std::string& key, std::function<void(std::optional<std::string>)> done) override
    {
        std::optional<std::string> value;
        if (auto it = values.find(key); it != values.end()) {
            value = it->second;
        }
        QTimer::singleShot(0, qApp, [done = std::move(done), value] { done(value); });
    }
    void write(const std::string& key, const std::string& value, std::function<void(bool)> done) override
    {
        log.push_back("write " + key);
        if (!refuseWrites) {
            values[key] = value;
        }
        QTimer::singleShot(0, qApp, [done = std::move(done), ok = !refuseWrites] { done(ok); });
    }
    void remove(const std::string& key, std::function<void(bool)> done) override
    {
        log.push_back("remove " + key);
        values.erase(key);
        QTimer::singleShot(0, qApp, [done = std::move(done)] { done(true); });
    }

    std::map<std::string, std::string> values;
    std::vector<std::string> log;
    bool refuseWrites = false;
};

// One request as the dev back end received it.
struct ServerRequest {
    QString method;
    QString path;
    QString query;
    QJsonObject headers;
    QStringList formFields;
    int status = 0;
};

struct TokenPair {
    QString access;
    QString refresh;
};

// The dev back end in this process on an ephemeral port, seeded with a small catalogue, its test hooks on; the
// REST client pointed at it with a fake clock and an in-memory secure store, initialised.
class RestTest : public ServicesTest {
protected:
    static constexpr char kUserEmail[] = "user@dusklane.test";
    static constexpr char kCreatorEmail[] = "creator@dusklane.test";
    static constexpr char kPassword[] = "test-only-password-7";

    void SetUp() override
    {
        ServicesTest::SetUp();
        dusklane::devserver::DevServerOptions options;
        options.port = 0;
        options.dataDir = m_dir.filePath(QStringLiteral("server")).toStdString();
        options.testMode = true;
        options.userPassword = kPassword;
        options.creatorPassword = kPassword;
        options.adminPassword = kPassword;
        options.passwordIterations = 1000;
        options.seedWallpapers = 3;
        options.seedVideos = 0;
        options.compactMedia = true;
        options.logSink = [](const std::string&) {};
        configureServer(options);
        m_serverOptions = options;
        m_server = std::make_unique<dusklane::devserver::DevServer>(std::move(options));
        m_server->start();

        m_clock = std::make_shared<kit::FakeClock>();
        kit::setClock(m_clock);
        services::EnvConfig::instance().setValues({{QStringLiteral("API_BASE_URL"), serverUrl()}});
        m_storage = std::make_shared<MemorySecureStorage>();
        services::ApiClient::instance().setSecureStorage(m_storage);
        runTask(services::ApiClient::instance().init());
    }

    void TearDown() override
    {
        // Requests a test left on their way (a page's loads, a late answer) end while the server still runs.
        QElapsedTimer waited;
        waited.start();
        while (api().requestsInFlight() > 0 && waited.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        ServicesTest::TearDown();
        m_server->stop();
    }

    // Suites that need another catalogue change the options here (the data folder is already chosen).
    virtual void configureServer(dusklane::devserver::DevServerOptions& options) { static_cast<void>(options); }

    [[nodiscard]] QString serverUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server->port()); }
    [[nodiscard]] services::ApiClient& api() { return services::ApiClient::instance(); }

    // Blocking calls to the server's own hooks (the server runs on its own threads).
    httplib::Result control(const std::string& method, const std::string& path, const QJsonObject& body = {})
    {
        httplib::Client client("127.0.0.1", m_server->port());
        const std::string json = QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString();
        if (method == "POST") {
            return client.Post(path, json, "application/json");
        }
        if (method == "DELETE") {
            return client.Delete(path);
        }
        return client.Get(path);
    }

    // The back end goes away (its port refuses connections) and comes back on the same port with its data.
    void stopServer() { m_server->stop(); }
    void startServerAgain()
    {
        dusklane::devserver::DevServerOptions options = m_serverOptions;
        options.port = m_server->port();
        m_server = std::make_unique<dusklane::devserver::DevServer>(std::move(options));
        m_server->start();
    }

    void addFault(const QJsonObject& rule) { ASSERT_EQ(control("POST", "/__test/faults", rule)->status, 204); }
    void clearFaults() { control("DELETE", "/__test/faults"); }
    void clearRequests() { control("DELETE", "/__test/requests"); }
    void expireAccessTokens() { ASSERT_EQ(control("POST", "/__test/expire-tokens")->status, 204); }

    QList<ServerRequest> serverRequests(const QString& path = {})
    {
        QList<ServerRequest> list;
        auto result = control("GET", "/__test/requests");
        const QJsonArray entries = QJsonDocument::fromJson(QByteArray::fromStdString(result->body))
                                       .object()
                                       .value(QStringLiteral("data"))
                                       .toArray();
        for (const auto& value : entries) {
            const QJsonObject entry = value.toObject();
            ServerRequest request;
            request.method = entry.value(QStringLiteral("method")).toString();
            request.path = entry.value(QStringLiteral("path")).toString();
            request.query = entry.value(QStringLiteral("query")).toString();
            request.headers = entry.value(QStringLiteral("headers")).toObject();
            for (const auto& field : entry.value(QStringLiteral("form_fields")).toArray()) {
                request.formFields.append(field.toString());
            }
            request.status = entry.value(QStringLiteral("status")).toInt();
            if (path.isEmpty() || request.path == path) {
                list.append(request);
            }
        }
        return list;
    }

    TokenPair login(const char* email)
    {
        auto result =
            control("POST", "/auth/login",
                    QJsonObject{{"email", QString::fromLatin1(email)}, {"password", QString::fromLatin1(kPassword)}});
        const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object();
        return {body.value(QStringLiteral("access_token")).toString(),
                body.value(QStringLiteral("refresh_token")).toString()};
    }

    TokenPair signIn(const char* email)
    {
        TokenPair tokens = login(email);
        runTask(api().saveTokens(tokens.access, tokens.refresh));
        clearRequests();
        return tokens;
    }

    services::ApiResponse get(const QString& path) { return runTask(api().get(path)); }

    // The media path of the first seeded wallpaper (a JPEG), from its download answer.
    QString firstWallpaperId()
    {
        const auto list = runTask(api().get(QStringLiteral("/wallpapers?limit=1")));
        const auto items = services::listAnswer(list);
        return items && !items->empty() ? QString::fromStdString(items->front().value("id", std::string())) : QString();
    }

    std::unique_ptr<dusklane::devserver::DevServer> m_server;
    dusklane::devserver::DevServerOptions m_serverOptions;
    std::shared_ptr<kit::FakeClock> m_clock;
    std::shared_ptr<MemorySecureStorage> m_storage;
};

} // namespace app::testing
