#pragma once

#include "rest_test_support.h"

#include "engine/plugins/keychain_secure_storage.h"
#include "kit/core/log.h"
#include "services/accounts/auth_service.h"
#include "services/app/service_hooks.h"
#include "services/settings/settings_controller.h"
#include "services/rest/token_store.h"
#include "services/accounts/user_storage.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QRegularExpression>

#include <functional>
#include <mutex>
#include <vector>

namespace app::testing {

// The desktop keyring answers (scripts/lib/test-session runs one in a private D-Bus session).
inline bool secretServiceAnswers()
{
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) {
        return false;
    }
    const QString name = QStringLiteral("org.freedesktop.secrets");
    return bus.interface()->isServiceRegistered(name).value() ||
        bus.interface()->activatableServiceNames().value().contains(name);
}

// The dev back end in this process on an ephemeral port (it also serves the update manifest), its log captured;
// the services pointed at it, with a fake clock and the tokens in the desktop keyring under a service name of
// this test (in memory when no keyring answers). Nothing is initialised: tests start the services themselves.
class AccountsTest : public ServicesTest {
protected:
    static constexpr char kUserEmail[] = "user@dusklane.test";
    static constexpr char kCreatorEmail[] = "creator@dusklane.test";
    static constexpr char kPassword[] = "test-only-password-7";
    static constexpr char kManifestVersion[] = "9.4.1";

    void SetUp() override
    {
        ServicesTest::SetUp();
        startServer();
        m_clock = std::make_shared<kit::FakeClock>();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const QString service =
            QStringLiteral("dusklane-accounts-%1-%2")
                .arg(QCoreApplication::applicationPid())
                .arg(QString::fromLatin1(info->name()).replace(QRegularExpression("[^A-Za-z0-9]"), "-"));
        m_usesKeyring = secretServiceAnswers();
        if (m_usesKeyring) {
            m_storage = std::make_shared<engine::KeychainSecureStorage>(service);
        } else {
            m_storage = std::make_shared<MemorySecureStorage>();
        }
        configureServices();
    }

    void TearDown() override
    {
        ServicesTest::TearDown();
        // Leave nothing in the keyring.
        services::TokenStore store(m_storage);
        runTask(store.remove(services::TokenStore::kAccessTokenKey));
        runTask(store.remove(services::TokenStore::kRefreshTokenKey));
        m_server->stop();
    }

    void startServer(const std::string& manifestVersion = kManifestVersion)
    {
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
        options.manifestVersion = manifestVersion;
        options.manifestNotes = {"Faster start", "New collections"};
        options.logSink = [lines = m_serverLog, mutex = m_serverLogMutex](const std::string& line) {
            std::lock_guard lock(*mutex);
            lines->push_back(QString::fromStdString(line));
        };
        m_server = std::make_unique<dusklane::devserver::DevServer>(std::move(options));
        m_server->start();
    }

    // What the services are given after every (re)start: folders, clock, .env keys, the secure store.
    void configureServices()
    {
        kit::StandardFolders::instance().setApplicationSupport(appSupport());
        kit::StandardFolders::instance().setTemporary(m_dir.filePath(QStringLiteral("tmp")));
        kit::StandardFolders::instance().setCache(m_dir.filePath(QStringLiteral("cache")));
        kit::setClock(m_clock);
        services::EnvConfig::instance().setValues(
            {{QStringLiteral("API_BASE_URL"), m_apiUrl.isEmpty() ? serverUrl() : m_apiUrl},
             {QStringLiteral("SITE_BASE_URL"), serverUrl()}});
        services::ApiClient::instance().setSecureStorage(m_storage);
    }

    // A new run of the program on the same machine: every service is made anew and reads the same files and
    // keyring.
    void restartServices()
    {
        settle();
        kit::resetSingletonsForTests();
        configureServices();
    }

    [[nodiscard]] QString serverUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server->port()); }
    [[nodiscard]] services::AuthService& auth() { return services::AuthService::instance(); }
    [[nodiscard]] services::ApiClient& api() { return services::ApiClient::instance(); }

    // Start-up steps 1 to 3.
    void startSession()
    {
        runTask(services::SettingsController::instance().loadGlobalSettings());
        runTask(api().init());
        runTask(auth().restoreSession());
    }

    std::optional<QString> signIn(const char* email, const char* password = kPassword)
    {
        return runTask(auth().login(QString::fromLatin1(email), QString::fromLatin1(password)));
    }

    // Runs the event loop until `done` holds (a broken test fails after a few seconds instead of hanging).
    static bool waitUntil(const std::function<bool()>& done)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > 10000) {
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            // Pages a test closes go with deleteLater, which processEvents alone never runs at this level.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return true;
    }

    // What the keyring (or the memory store) holds under a token key.
    std::optional<QString> storedToken(const char* key)
    {
        services::TokenStore store(m_storage);
        return runTask(store.read(QString::fromLatin1(key)));
    }

    QStringList serverLog()
    {
        std::lock_guard lock(*m_serverLogMutex);
        return QStringList(m_serverLog->begin(), m_serverLog->end());
    }

    // The last link the server would have mailed to `email` for `purpose` ("confirm the address"), from its log.
    QString mailedLink(const QString& email, const QString& purpose)
    {
        const QString prefix =
            QStringLiteral("Mail to ") + email + QStringLiteral(" (") + purpose + QStringLiteral(")");
        QString link;
        for (const QString& line : serverLog()) {
            if (line.contains(prefix)) {
                link = line.section(QStringLiteral("open: "), 1).trimmed();
            }
        }
        return link;
    }

    // Blocking calls to the server's own hooks and pages (the server runs on its own threads).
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

    void addFault(const QJsonObject& rule) { ASSERT_EQ(control("POST", "/__test/faults", rule)->status, 204); }
    void clearFaults() { control("DELETE", "/__test/faults"); }
    void clearRequests() { control("DELETE", "/__test/requests"); }

    // Paths of the requests the server received, in order ("GET /auth/me").
    QStringList requestsSeen()
    {
        QStringList seen;
        auto result = control("GET", "/__test/requests");
        const QJsonArray entries =
            QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object().value("data").toArray();
        for (const auto& value : entries) {
            const QJsonObject entry = value.toObject();
            seen.append(entry.value("method").toString() + QLatin1Char(' ') + entry.value("path").toString());
        }
        return seen;
    }

    std::unique_ptr<dusklane::devserver::DevServer> m_server;
    std::shared_ptr<kit::FakeClock> m_clock;
    std::shared_ptr<engine::SecureStorage> m_storage;
    bool m_usesKeyring = false;
    // When set, the REST base URL instead of the server (an address nobody answers: offline).
    QString m_apiUrl;
    std::shared_ptr<std::vector<QString>> m_serverLog = std::make_shared<std::vector<QString>>();
    std::shared_ptr<std::mutex> m_serverLogMutex = std::make_shared<std::mutex>();
};

} // namespace app::testing
