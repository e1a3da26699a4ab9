#include "rest_test_support.h"

#include "kit/log.h"
#include "engine/plugins/keychain_secure_storage.h"
#include "services/token_store.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>

using app::services::TokenStore;

namespace app::testing {
namespace {

using namespace std::chrono_literals;

// A store that never calls back (a keyring daemon that hangs).
class SilentSecureStorage final : public engine::SecureStorage {
public:
    void read(const std::string&, std::function<void(std::optional<std::string>)>) override {}
    void write(const std::string&, const std::string&, std::function<void(bool)>) override {}
    void remove(const std::string&, std::function<void(bool)>) override {}
};

class SecureStoreTest : public ServicesTest {};

TEST_F(SecureStoreTest, AStoreThatDoesNotAnswerCountsAsUnavailableForTheRun)
{
    kit::LogCapture log;
    TokenStore store(std::make_shared<SilentSecureStorage>(), 50ms);
    EXPECT_EQ(runTask(store.read("access_token")), std::nullopt);
    EXPECT_FALSE(store.isAvailable());
    runTask(store.write("access_token", "secret-value"));
    EXPECT_EQ(log.lines().size(), 1);
    EXPECT_FALSE(log.contains("secret-value"));
}

bool secretServiceAnswers()
{
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) {
        return false;
    }
    const QString name = QStringLiteral("org.freedesktop.secrets");
    return bus.interface()->isServiceRegistered(name).value()
        || bus.interface()->activatableServiceNames().value().contains(name);
}

// Against the desktop keyring (scripts/test runs the tests in a private D-Bus session with an unlocked
// gnome-keyring).
TEST_F(SecureStoreTest, TokensRoundTripThroughTheDesktopKeyring)
{
    if (!secretServiceAnswers()) {
        GTEST_SKIP() << "no Secret Service on the session bus (run under scripts/lib/test-session)";
    }
    const QString service = QStringLiteral("dusklane-test-%1").arg(QCoreApplication::applicationPid());
    auto keyring = std::make_shared<engine::KeychainSecureStorage>(service);
    services::EnvConfig::instance().setValues({{"API_BASE_URL", "http://127.0.0.1:9"}});

    services::ApiClient::instance().setSecureStorage(keyring);
    runTask(services::ApiClient::instance().init());
    EXPECT_FALSE(services::ApiClient::instance().accessToken());
    runTask(services::ApiClient::instance().saveTokens("access-from-keyring", "refresh-from-keyring"));
    ASSERT_TRUE(services::ApiClient::instance().tokenStore()->isAvailable());

    kit::resetSingletonsForTests();
    services::ApiClient::instance().setSecureStorage(keyring);
    runTask(services::ApiClient::instance().init());
    EXPECT_EQ(services::ApiClient::instance().accessToken(), "access-from-keyring");
    EXPECT_EQ(services::ApiClient::instance().refreshToken(), "refresh-from-keyring");

    runTask(services::ApiClient::instance().clearTokens());
    TokenStore direct(keyring);
    EXPECT_EQ(runTask(direct.read("access_token")), std::nullopt);
    EXPECT_EQ(runTask(direct.read("refresh_token")), std::nullopt);
    EXPECT_TRUE(direct.isAvailable());
}

} // namespace
} // namespace app::testing
