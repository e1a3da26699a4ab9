/*
 * Tests how the token store behaves when the keyring answers, answers late, fails, or does not
 * exist. The first tests put a TokenStore over PromptingSecureStorage, whose queued calls run when
 * the test calls answer(), usually from a timer while runTask spins the event loop. The later ones
 * use real keyrings: one starts a probe program in a session of its own and reads what it prints,
 * the other saves tokens through ApiClient and reads them back after a singleton reset. Tests that
 * need a Secret Service skip themselves when the session bus offers none.
 */
#include "rest_test_support.h"

#include "kit/core/log.h"
#include "engine/plugins/keychain_secure_storage.h"
#include "services/rest/token_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <map>
#include <vector>

using app::services::TokenStore;

namespace app::testing {
namespace {

using namespace std::chrono_literals;

// A store that answers only when told to (a locked keyring waiting for the user to unlock it), or that fails.
class PromptingSecureStorage final : public engine::SecureStorage {
public:
    // Gives nullopt both for an absent key and for a failing store; readAnswered adds the flag
    // that tells the two apart.
    void read(const std::string& key, std::function<void(std::optional<std::string>)> done) override
    {
        // The lookup and the failing flag are evaluated when answer() runs, not when the call is
        // made, so a test may change either in between.
        pending.push_back([this, key, done = std::move(done)] {
            const auto it = values.find(key);
            done(failing || it == values.end() ? std::nullopt : std::optional<std::string>(it->second));
        });
    }
    void readAnswered(const std::string& key, std::function<void(std::optional<std::string>, bool)> done) override
    {
        pending.push_back([this, key, done = std::move(done)] {
            const auto it = values.find(key);
            done(failing || it == values.end() ? std::nullopt : std::optional<std::string>(it->second), !failing);
        });
    }
    void write(const std::string& key, const std::string& value, std::function<void(bool)> done) override
    {
        pending.push_back([this, key, value, done = std::move(done)] {
            if (!failing) {
                values[key] = value;
            }
            done(!failing);
        });
    }
    void remove(const std::string& key, std::function<void(bool)> done) override
    {
        pending.push_back([this, key, done = std::move(done)] {
            values.erase(key);
            done(!failing);
        });
    }
    // The user answers the prompt.
    void answer()
    {
        // The queue is moved out first because a callback may resume a coroutine that makes
        // another call. That call lands in the emptied queue and waits for the next answer(), and
        // the loop's vector is not changed under it.
        auto calls = std::move(pending);
        pending.clear();
        for (auto& call : calls) {
            call();
        }
    }

    std::vector<std::function<void()>> pending;
    std::map<std::string, std::string> values;
    bool failing = false;
};

class SecureStoreTest : public ServicesTest { };

// A read that is answered in time keeps the store available; one that is not ends with nullopt and
// marks the store unavailable from then on.
TEST_F(SecureStoreTest, AStoreThatAnswersWithinTheLimitIsWaitedForAndOneThatDoesNotCountsAsUnavailable)
{
    auto storage = std::make_shared<PromptingSecureStorage>();
    storage->values["access_token"] = "kept-access";
    TokenStore store(storage);
    // The user unlocks the keyring soon enough.
    auto reading = store.read("access_token");
    // QCoro tasks start at once, so the read is already queued when this timer is set. A third of
    // the limit leaves room for a slow machine.
    QTimer::singleShot(TokenStore::kAnswerLimit / 3, QCoreApplication::instance(), [storage] { storage->answer(); });
    EXPECT_EQ(runTask(std::move(reading)), QString("kept-access"));
    EXPECT_TRUE(store.isAvailable());

    // Nobody answers the prompt: the read gives up at the limit, and the late answer changes nothing.
    QElapsedTimer waited;
    waited.start();
    // runTask throws after 20 seconds by default, so kAnswerLimit has to stay below that for this
    // line to pass.
    EXPECT_EQ(runTask(store.read("access_token")), std::nullopt);
    // A coarse timer may fire up to 5 % early.
    EXPECT_GE(waited.elapsed(), TokenStore::kAnswerLimit.count() * 9 / 10);
    EXPECT_LT(waited.elapsed(), TokenStore::kAnswerLimit.count() + 2000);
    EXPECT_FALSE(store.isAvailable());
    // The abandoned read is still queued, and its callback runs here after the caller has gone on.
    // It must neither crash nor make the store available again, which the write below would show
    // by queueing a call.
    storage->answer();
    QCoreApplication::processEvents();
    // Keeping tokens then asks the store nothing.
    runTask(store.write("refresh_token", "new-refresh"));
    EXPECT_TRUE(storage->pending.empty());
    EXPECT_EQ(storage->values.count("refresh_token"), 0u);
}

// One failed write is enough: the read and the write after it finish although nobody calls
// answer() for them, so they cannot have waited for the store.
TEST_F(SecureStoreTest, AFailingStoreCountsAsUnavailableForTheRun)
{
    kit::LogCapture log;
    auto storage = std::make_shared<PromptingSecureStorage>();
    storage->failing = true;
    TokenStore store(storage);
    auto writing = store.write("access_token", "secret-value");
    QTimer::singleShot(0, QCoreApplication::instance(), [storage] { storage->answer(); });
    runTask(std::move(writing));
    EXPECT_FALSE(store.isAvailable());
    EXPECT_EQ(runTask(store.read("access_token")), std::nullopt);
    runTask(store.write("access_token", "secret-value"));
    // Three operations give one log line, so the failure is reported once and not per call.
    EXPECT_EQ(log.lines().size(), 1);
    EXPECT_FALSE(log.contains("secret-value"));
}

// Both rounds read nullopt; isAvailable() and the log are what separate "no such key" from "no
// answer".
TEST_F(SecureStoreTest, AnAbsentKeyIsAnAnswerAndAnUnansweredReadIsNot)
{
    for (const bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "store does not answer" : "key absent");
        kit::LogCapture log;
        auto storage = std::make_shared<PromptingSecureStorage>();
        storage->failing = failing;
        TokenStore store(storage);
        auto reading = store.read("access_token");
        QTimer::singleShot(0, QCoreApplication::instance(), [storage] { storage->answer(); });
        EXPECT_EQ(runTask(std::move(reading)), std::nullopt);
        EXPECT_EQ(store.isAvailable(), !failing);
        EXPECT_EQ(log.contains("No keyring answers"), failing);
    }
}

// True if a Secret Service is running on the session bus or could be started by it. Activatable
// names count because the bus launches such a service on the first call, before it is registered.
bool secretServiceAnswers()
{
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) {
        return false;
    }
    const QString name = QStringLiteral("org.freedesktop.secrets");
    return bus.interface()->isServiceRegistered(name).value() ||
        bus.interface()->activatableServiceNames().value().contains(name);
}

// What the client makes of the session's keyring, as a program started in that session sees it.
QString probeKeyring(const QStringList& command, const QString& scratch)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The first element of command is the program; the probe's path and its scratch folder go
    // after the rest. {"env"} thus runs "env <probe> <scratch>" in the current session, while the
    // dbus-run-session form wraps the probe in a new one.
    child.start(command.first(), command.mid(1) + QStringList{QString::fromLatin1(DUSKLANE_KEYRING_PROBE), scratch});
    // A probe that hangs is killed after two minutes, or one that cannot start gives an empty
    // string. Either way the text so far is returned and the caller's checks on it fail with that
    // text.
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished();
    }
    return QString::fromUtf8(child.readAllStandardOutput());
}

TEST_F(SecureStoreTest, WithoutAKeyringTheClientKnowsNoSessionCanBeRemembered)
{
    // A session bus of its own whose only service folder is empty: nothing there can start a keyring.
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    QDir(scratch.path()).mkpath("services");
    const QString config = scratch.filePath("bus.conf");
    {
        // The inner block closes the file, which flushes it to disk before dbus-run-session reads
        // it.
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            QStringLiteral(
                "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                "<busconfig><type>session</type><listen>unix:tmpdir=%1</listen><servicedir>%1/services</servicedir>"
                "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                .arg(scratch.path())
                .toUtf8());
    }
    const QString without = probeKeyring({"dbus-run-session", "--config-file=" + config, "--"}, scratch.filePath("a"));
    EXPECT_TRUE(without.contains("can remember: no")) << without.toStdString();
    EXPECT_EQ(without.count("No keyring answers (a Secret Service such as gnome-keyring)"), 1) << without.toStdString();

    // The half without a keyring has been checked by now, so a skip here drops only the
    // comparison.
    if (!secretServiceAnswers()) {
        GTEST_SKIP() << "no Secret Service on this session bus to compare with (run under scripts/lib/test-session)";
    }
    const QString with = probeKeyring({"env"}, scratch.filePath("b"));
    EXPECT_TRUE(with.contains("can remember: yes")) << with.toStdString();
    EXPECT_FALSE(with.contains("No keyring")) << with.toStdString();
}

// Against the desktop keyring (scripts/test runs the tests in a private D-Bus session with an unlocked
// gnome-keyring).
TEST_F(SecureStoreTest, TokensRoundTripThroughTheDesktopKeyring)
{
    if (!secretServiceAnswers()) {
        GTEST_SKIP() << "no Secret Service on the session bus (run under scripts/lib/test-session)";
    }
    // The process id keeps runs side by side from sharing entries, and lets the first
    // accessToken() check expect nothing.
    const QString service = QStringLiteral("dusklane-test-%1").arg(QCoreApplication::applicationPid());
    auto keyring = std::make_shared<engine::KeychainSecureStorage>(service);
    services::EnvConfig::instance().setValues({{"API_BASE_URL", "http://127.0.0.1:9"}});

    services::ApiClient::instance().setSecureStorage(keyring);
    runTask(services::ApiClient::instance().init());
    EXPECT_FALSE(services::ApiClient::instance().accessToken());
    runTask(services::ApiClient::instance().saveTokens("access-from-keyring", "refresh-from-keyring"));
    ASSERT_TRUE(services::ApiClient::instance().tokenStore()->isAvailable());

    // Drops the client together with the tokens it holds in memory, so what the new client reports
    // after init() was read from the keyring. The storage has to be set again before init().
    kit::resetSingletonsForTests();
    services::ApiClient::instance().setSecureStorage(keyring);
    runTask(services::ApiClient::instance().init());
    EXPECT_EQ(services::ApiClient::instance().accessToken(), "access-from-keyring");
    EXPECT_EQ(services::ApiClient::instance().refreshToken(), "refresh-from-keyring");

    runTask(services::ApiClient::instance().clearTokens());
    // Asks the keyring through a second store, not the client's memory. isAvailable() at the end
    // shows that the two nullopt answers mean absent keys and not a keyring that gave no answer.
    TokenStore direct(keyring);
    EXPECT_EQ(runTask(direct.read("access_token")), std::nullopt);
    EXPECT_EQ(runTask(direct.read("refresh_token")), std::nullopt);
    EXPECT_TRUE(direct.isAvailable());
}

} // namespace
} // namespace app::testing
