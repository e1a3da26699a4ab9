/*
 * Checks the start sequence: the order of its steps, that a failing step does not stop the others,
 * and what a start makes of the state left by an earlier run. The step list and the step runner
 * are tested alone first. The other tests run the real sequence against the test server, with
 * restartServices followed by start() playing a restart of the app. Tokens, settings and stored
 * answers are what carries over between the two runs.
 */
#include "accounts_test_support.h"

#include "services/app/initialize_services.h"
#include "services/app/update_service.h"

#include <QCoroTimer>

namespace app::testing {
namespace {

using services::AuthService;
using services::ServiceHooks;
using services::SettingsController;
using services::StartupStep;
using services::UpdateService;
using services::UserStorage;

// The order carries dependencies: remember-me must be loaded before the session is restored, since
// it decides whether stored tokens are used, and the wallpaper step needs the user's folder.
TEST(StartupOrderTest, TheFiveStepsInTheirOrder)
{
    QStringList names;
    for (const StartupStep& step : services::standardStartupSteps()) {
        names.append(step.name);
    }
    EXPECT_EQ(names,
              (QStringList{"SettingsController.loadGlobalSettings", "ApiClient.init", "AuthService.restoreSession",
                           "UpdateService.init", "WallpaperService.initialize"}));
}

class StartupTest : public AccountsTest {
protected:
    void start() { runTask(services::initializeServices()); }
};

// Steps 1 and 3 suspend before they go on and the others do not, so the five runs cover a failure
// thrown at once as well as one thrown after a suspension.
TEST_F(StartupTest, EachStepFailingInTurnStillRunsTheOthersInOrder)
{
    for (int failing = 0; failing < 5; ++failing) {
        SCOPED_TRACE(failing);
        QStringList ran;
        QList<StartupStep> steps;
        for (int i = 0; i < 5; ++i) {
            const QString name = QStringLiteral("step-%1").arg(i);
            // Name and flags are captured by value because they change with each turn of the loop,
            // while ran is shared to collect the names. A coroutine lambda reads its captures from
            // the closure object, so the closure has to live until the step has finished.
            steps.append({name, [&ran, name, awaits = i % 2 == 1, fails = i == failing]() -> QCoro::Task<> {
                              // Every other step fails (or succeeds) after a turn of the event loop.
                              if (awaits) {
                                  auto turn = QCoro::sleepFor(std::chrono::milliseconds(0));
                                  co_await std::move(turn);
                              }
                              // Recorded before the throw, so a failing step counts as run too.
                              ran.append(name);
                              if (fails) {
                                  throw kit::Failure(QStringLiteral("broken ") + name);
                              }
                          }});
        }
        kit::LogCapture log;
        runTask(services::runStartupSteps(steps));
        EXPECT_EQ(ran, (QStringList{"step-0", "step-1", "step-2", "step-3", "step-4"}));
        // Exactly one line is allowed. With failing at 2 it reads step-2 failed: broken step-2, as
        // arg fills both places.
        EXPECT_EQ(log.lines(),
                  QStringList{QStringLiteral("[initializeServices] step-%1 failed: broken step-%1").arg(failing)});
    }
}

TEST_F(StartupTest, TheWallpaperStepRunsLastAfterTheSessionAndTheUpdateCheck)
{
    struct Seen {
        bool ran = false;
        bool signedIn = false;
        bool folderReady = false;
        // Starts as true, so the false expected later can only come from the hook having read the
        // real state.
        bool checking = true;
        QString latest;
    };
    Seen seen;
    const auto install = [&] {
        ServiceHooks::instance().initializeWallpaperState = [&]() -> QCoro::Task<> {
            // Filled by position, so the values must keep the order of the fields in Seen. They
            // are read inside the step because its view of the others is what counts.
            seen = {true, AuthService::instance().currentUser().has_value(), UserStorage::instance().isReady(),
                    UpdateService::instance().isChecking(), UpdateService::instance().latestVersion()};
            co_return;
        };
    };
    install();
    start();
    EXPECT_TRUE(seen.ran);
    EXPECT_FALSE(seen.signedIn);
    EXPECT_FALSE(seen.folderReady);

    ASSERT_EQ(signIn(kCreatorEmail), std::nullopt);
    restartServices();
    // The hook is installed again for the services built by the restart, and seen is cleared so
    // the first start cannot satisfy the checks.
    install();
    seen = {};
    start();
    EXPECT_TRUE(seen.ran);
    EXPECT_TRUE(seen.signedIn);
    EXPECT_TRUE(seen.folderReady);
    // The update check must have ended, not just begun, before the wallpaper step runs.
    EXPECT_FALSE(seen.checking);
    EXPECT_EQ(seen.latest, QString::fromLatin1(kManifestVersion));
    EXPECT_TRUE(UpdateService::instance().updateAvailable());
}

// Tokens in the keyring across a restart while remember-me is on; gone after the next start once it is off.
TEST_F(StartupTest, RememberMeOnAndOffAcrossARestart)
{
    if (!m_usesKeyring) {
        GTEST_SKIP() << "no Secret Service on the session bus (run under scripts/lib/test-session)";
    }
    start();
    EXPECT_TRUE(SettingsController::instance().rememberMe());
    ASSERT_EQ(signIn(kCreatorEmail), std::nullopt);
    const QString access = *api().accessToken();

    restartServices();
    // Without this, a request from the sign-in before the restart could satisfy the check for GET
    // /auth/me.
    clearRequests();
    start();
    ASSERT_TRUE(auth().currentUser());
    EXPECT_EQ(auth().currentUser()->email, kCreatorEmail);
    EXPECT_EQ(api().accessToken(), access) << "read back from the keyring";
    EXPECT_TRUE(requestsSeen().contains("GET /auth/me"));

    SettingsController::instance().setRememberMe(false);
    // The changed setting has to be saved before the restart, because the next start goes by it.
    settle();
    // Signed in again without remember-me: the tokens still go to the keyring for this run.
    runTask(auth().logout());
    ASSERT_EQ(signIn(kCreatorEmail), std::nullopt);
    EXPECT_TRUE(storedToken("access_token"));

    restartServices();
    clearRequests();
    start();
    EXPECT_FALSE(SettingsController::instance().rememberMe());
    EXPECT_FALSE(auth().currentUser());
    EXPECT_FALSE(api().accessToken());
    // The start deletes the tokens instead of only ignoring them, so they cannot come back if
    // remember-me is turned on later.
    EXPECT_EQ(storedToken("access_token"), std::nullopt);
    EXPECT_EQ(storedToken("refresh_token"), std::nullopt);
    EXPECT_FALSE(requestsSeen().contains("GET /auth/me")) << "no question without remember-me";
    EXPECT_FALSE(UserStorage::instance().isReady());
}

// The first run leaves an answer of /auth/me in the cache, and the user is restored from it when
// the server cannot be reached.
TEST_F(StartupTest, OfflineWithAStoredAnswerOfMeStaysSignedIn)
{
    start();
    ASSERT_EQ(signIn(kCreatorEmail), std::nullopt);
    const QString hash = *UserStorage::instance().userHash();
    restartServices();
    m_server->stop();
    kit::LogCapture log;
    start();
    ASSERT_TRUE(auth().currentUser());
    EXPECT_EQ(auth().currentUser()->email, kCreatorEmail);
    EXPECT_EQ(UserStorage::instance().userHash(), hash);
    EXPECT_FALSE(UpdateService::instance().updateAvailable());
    EXPECT_TRUE(log.contains("[UpdateService] Falha ao verificar atualização: "));
    // Being offline is no refusal by the server, so the tokens are kept for the next start.
    EXPECT_TRUE(storedToken("access_token"));
}

// Differs from the test above in the cache alone. The tokens are there but no user can be built
// from them, so the session is given up and the tokens are removed.
TEST_F(StartupTest, OfflineWithoutAStoredAnswerEndsTheRememberedSession)
{
    start();
    ASSERT_EQ(signIn(kCreatorEmail), std::nullopt);
    restartServices();
    // Another cache folder: no stored answers.
    kit::StandardFolders::instance().setCache(m_dir.filePath(QStringLiteral("cache-empty")));
    m_server->stop();
    kit::LogCapture log;
    start();
    EXPECT_FALSE(auth().currentUser());
    EXPECT_FALSE(UserStorage::instance().isReady());
    EXPECT_TRUE(log.contains("[AuthService] Erro ao buscar usuário atual: "));
    EXPECT_EQ(storedToken("access_token"), std::nullopt);
    EXPECT_EQ(storedToken("refresh_token"), std::nullopt);
}

} // namespace
} // namespace app::testing
