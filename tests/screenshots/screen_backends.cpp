/*
 * Points the REST client at one of three local addresses and gives it a new in-memory store.
 * useBackend picks the address through a helper. The demo and silent servers start on first use
 * and stay in function statics, so later calls reuse them, while the offline address is worked out
 * anew on each call.
 */
#include "screen_backends.h"

#include "devserver/dev_server.h"
#include "engine/api/plugins/secure_storage.h"
#include "services/rest/api_client.h"
#include "services/rest/env_config.h"

#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace screenshots {

namespace {

// Keeps nothing: a write reports success, yet a later read still finds no value.
class MemoryStorage final : public engine::SecureStorage {
public:
    void read(const std::string&, std::function<void(std::optional<std::string>)> done) override
    {
        // The zero timer makes done run after read has returned, once the event loop handles
        // events. write and remove answer the same way.
        QTimer::singleShot(0, [done = std::move(done)] { done(std::nullopt); });
    }
    void write(const std::string&, const std::string&, std::function<void(bool)> done) override
    {
        QTimer::singleShot(0, [done = std::move(done)] { done(true); });
    }
    void remove(const std::string&, std::function<void(bool)> done) override
    {
        QTimer::singleShot(0, [done = std::move(done)] { done(true); });
    }
};

QString demoServerUrl()
{
    // Declared before the server, so it is destroyed after it and the data folder outlives its
    // user.
    static QTemporaryDir folder;
    static std::unique_ptr<dusklane::devserver::DevServer> server;
    if (!server) {
        dusklane::devserver::DevServerOptions options;
        // Port 0 lets the system choose a free port, which is why the address is built from port()
        // after start().
        options.port = 0;
        options.dataDir = folder.filePath(QStringLiteral("server")).toStdString();
        options.userPassword = "screens-only-password";
        options.creatorPassword = "screens-only-password";
        options.adminPassword = "screens-only-password";
        options.passwordIterations = 1000;
        options.seedWallpapers = 90;
        options.seedVideos = 0;
        options.compactMedia = true;
        options.logSink = [](const std::string&) {};
        server = std::make_unique<dusklane::devserver::DevServer>(std::move(options));
        server->start();
    }
    return QStringLiteral("http://127.0.0.1:%1").arg(server->port());
}

// Takes connections and never answers them.
QString silentServerUrl()
{
    static QTcpServer* silent = [] {
        auto* s = new QTcpServer();
        s->listen(QHostAddress::LocalHost, 0);
        return s;
    }();
    return QStringLiteral("http://127.0.0.1:%1").arg(silent->serverPort());
}

// A port that was free a moment ago: nothing listens there.
QString offlineUrl()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    // Read before close(), since a closed server reports port 0.
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

} // namespace

void useBackend(Backend backend)
{
    const QString url =
        backend == Backend::Demo ? demoServerUrl() : (backend == Backend::Silent ? silentServerUrl() : offlineUrl());
    app::services::EnvConfig::instance().setValues({{QStringLiteral("API_BASE_URL"), url}});
    app::services::ApiClient::instance().setSecureStorage(std::make_shared<MemoryStorage>());
}

} // namespace screenshots
