/*
 * Takes accounts through registering, confirming, signing in, renewing, switching users and
 * signing out against a test HTTP server. Each test calls startSession first, then runs the
 * service's coroutines to their end with runTask, or keeps the returned task when two operations
 * have to overlap. Answers come from the server itself or from addFault rules matched by method
 * and path. The checks then compare places that must agree: the current user, the API client's
 * tokens, the stored tokens and the per-user folder.
 */
#include "accounts_test_support.h"

#include "services/library/asset_manifest_service.h"

#include <QSignalSpy>

namespace app::testing {
namespace {

using namespace std::chrono_literals;
using services::AuthService;
using services::ServiceHooks;
using services::SettingsController;
using services::UserStorage;

// Decoded into a QString so that it fits the expected column of the error table and compares
// directly with task results.
const QString kUnexpected = QString::fromUtf8(AuthService::kUnexpectedError);

class AuthServiceTest : public AccountsTest {
protected:
    // Path and query of a link the server printed.
    static std::string pathOf(const QString& link)
    {
        // The query stays percent-encoded, so a token with reserved characters reaches the server
        // as it was printed: a link ending in /confirm?token=a%2Bb gives exactly that text. The
        // question mark is added even when the query is empty.
        const QUrl url(link);
        return (url.path() + QLatin1Char('?') + url.query(QUrl::FullyEncoded)).toStdString();
    }
};

// One account goes through all stages in a single test because each stage needs what the one
// before left behind: sign-in is refused until the mailed link has been requested.
TEST_F(AuthServiceTest, RegisterConfirmSignInRenameSignOut)
{
    // Capturing starts before the first request, so the loop at the end covers the log lines of
    // all steps that handle the password or the tokens.
    kit::LogCapture log;
    startSession();
    EXPECT_FALSE(auth().currentUser());
    EXPECT_FALSE(requestsSeen().contains("GET /auth/me")) << "no token, no question";

    const QString email = QStringLiteral("nova.pessoa@dusklane.test");
    const QString password = QStringLiteral("nova-senha-secreta-9");
    EXPECT_EQ(runTask(auth().registerUser("Nova Pessoa", email, password)), AuthService::kEmailConfirmationRequired);
    const QString firstLink = mailedLink(email, "confirm the address");
    ASSERT_FALSE(firstLink.isEmpty());

    // The refusal is told by the code in the body, not by the status alone; the error table below
    // has a 403 with another code that yields the server's message instead.
    EXPECT_EQ(runTask(auth().login(email, password)), AuthService::kEmailNotConfirmed) << "403 with its code";
    EXPECT_FALSE(auth().currentUser());
    EXPECT_EQ(runTask(auth().resendConfirmation(email)), std::nullopt);
    const QString link = mailedLink(email, "confirm the address");
    // Also proves that mailedLink returned the second mail and not the one read above, which the
    // request on the next line relies on.
    ASSERT_NE(link, firstLink) << "a new link was mailed";
    ASSERT_EQ(control("GET", pathOf(link))->status, 200);

    // The server's own sentence for a wrong password, as it is.
    const auto wrong = runTask(auth().login(email, QStringLiteral("not-the-password")));
    // An empty result would mean that the sign-in succeeded, and the next line dereferences it.
    ASSERT_TRUE(wrong);
    EXPECT_NE(*wrong, kUnexpected);
    EXPECT_FALSE(auth().currentUser());

    // Connected only after the refused attempts, so the count below belongs to the successful
    // sign-in alone.
    QSignalSpy changes(&auth(), &AuthService::currentUserChanged);
    EXPECT_EQ(runTask(auth().login(email, password)), std::nullopt);
    ASSERT_TRUE(auth().currentUser());
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(auth().currentUser()->name, "Nova Pessoa");
    EXPECT_EQ(auth().currentUser()->email, email);
    EXPECT_TRUE(auth().currentUser()->termsAcceptedAt) << "accepted with the registration";
    EXPECT_EQ(auth().role(), "user");
    EXPECT_FALSE(auth().isCreator());
    ASSERT_TRUE(auth().userId());
    EXPECT_TRUE(UserStorage::instance().isReady());
    // The folder name is derived from the user id, so the same account comes back to the same
    // folder at its next sign-in.
    EXPECT_EQ(UserStorage::instance().userHash(), UserStorage::hashName(*auth().userId()));
    // Copied now because sign-out clears the client's tokens, while both values are needed
    // afterwards: the refresh token for the renewal attempt, and both for the search through the
    // log.
    const QString access = *api().accessToken();
    const QString refresh = *api().refreshToken();
    EXPECT_EQ(storedToken("access_token"), access);
    EXPECT_EQ(storedToken("refresh_token"), refresh);

    EXPECT_EQ(runTask(auth().requestPasswordReset(email)), std::nullopt);
    EXPECT_FALSE(mailedLink(email, "reset the password").isEmpty());

    EXPECT_TRUE(runTask(auth().updateProfile("Nome Novo")));
    EXPECT_EQ(auth().currentUser()->name, "Nome Novo");
    // The check above would also pass if only the local copy had changed, so the user is fetched
    // once more.
    runTask(auth().fetchCurrentUser());
    EXPECT_EQ(auth().currentUser()->name, "Nome Novo") << "the server kept it";

    runTask(auth().logout());
    EXPECT_FALSE(auth().currentUser());
    EXPECT_FALSE(auth().userId());
    EXPECT_FALSE(auth().role());
    EXPECT_FALSE(UserStorage::instance().isReady());
    EXPECT_FALSE(api().accessToken());
    EXPECT_EQ(storedToken("access_token"), std::nullopt);
    EXPECT_EQ(storedToken("refresh_token"), std::nullopt);
    // Forgetting the tokens locally is not enough. The refresh token saved before the sign-out is
    // sent straight to the server, which has to refuse it.
    EXPECT_EQ(control("POST", "/auth/refresh", QJsonObject{{"refresh_token", refresh}})->status, 401)
        << "the server ended the session";

    for (const QString& line : log.lines()) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_FALSE(line.contains(password));
        EXPECT_FALSE(line.contains(access));
        EXPECT_FALSE(line.contains(refresh));
    }
}

// This account starts without an acceptance date, unlike the one registered in the test above, so
// the stamp can only come from acceptTerms.
TEST_F(AuthServiceTest, AcceptingTheTermsStampsTheCurrentUser)
{
    startSession();
    ASSERT_EQ(signIn(kUserEmail), std::nullopt);
    ASSERT_TRUE(auth().currentUser());
    EXPECT_FALSE(auth().currentUser()->termsAcceptedAt);
    QSignalSpy changes(&auth(), &AuthService::currentUserChanged);
    EXPECT_EQ(runTask(auth().acceptTerms()), std::nullopt);
    EXPECT_EQ(changes.count(), 1);
    // An exact comparison is possible because the stamp is taken from the test's clock. After the
    // restart below only its presence is checked.
    EXPECT_EQ(auth().currentUser()->termsAcceptedAt, m_clock->now());

    // The restart drops the user held in memory, so the user examined next was built again from
    // the restored session.
    restartServices();
    startSession();
    ASSERT_TRUE(auth().currentUser());
    EXPECT_TRUE(auth().currentUser()->termsAcceptedAt) << "the server recorded it";
}

// One row of the table: the fault to install and the text that the matching service call must
// return for it.
struct ErrorCase {
    const char* name;
    const char* method;
    const char* path;
    int status;
    const char* body; // nullptr: the server's own error body
    // With nullptr the rule gets no content_type entry; it is set for the rows whose body is not
    // JSON.
    const char* contentType;
    // An empty string stands for success, because the check turns an empty optional into one.
    QString expected;
};

// No row signs anybody in, so one startSession serves the whole loop and the signed-out state is
// checked again after each row.
TEST_F(AuthServiceTest, ServerAnswersWithAndWithoutTheirFields)
{
    startSession();
    // A text in error wins over message: the second row gives Senha errada, not m. Login,
    // registration and resend fall back to message, but the terms call does not and uses its fixed
    // sentence. A field of the wrong type, or an error answer that is no JSON, ends in
    // kUnexpected. A null body depends on the call: login reports kUnexpected, registration its
    // fixed sentence. A resend with status 200 succeeds whatever its body holds.
    const ErrorCase cases[] = {
        {"login 401 empty", "POST", "/auth/login", 401, "{}", nullptr, "E-mail ou senha incorretos."},
        {"login 401 error", "POST", "/auth/login", 401, R"({"error": "Senha errada", "message": "m"})", nullptr,
         "Senha errada"},
        {"login 403 code", "POST", "/auth/login", 403, R"({"code": "email_not_confirmed", "message": "Confirm first"})",
         nullptr, "EMAIL_NOT_CONFIRMED"},
        {"login 403 other code", "POST", "/auth/login", 403, R"({"code": "banned", "message": "Conta bloqueada"})",
         nullptr, "Conta bloqueada"},
        {"login 422 message", "POST", "/auth/login", 422, R"({"message": "Campos inválidos"})", nullptr,
         "Campos inválidos"},
        {"login 500 message not a text", "POST", "/auth/login", 500, R"({"message": 12})", nullptr, kUnexpected},
        {"login 500 null body", "POST", "/auth/login", 500, "null", nullptr, kUnexpected},
        {"login 500 html", "POST", "/auth/login", 500, "<html>oops</html>", "text/html", kUnexpected},
        {"login 200 one token", "POST", "/auth/login", 200, R"({"access_token": "a", "refresh_token": null})", nullptr,
         "Token não recebido do servidor."},
        {"login 200 list", "POST", "/auth/login", 200, "[]", nullptr, kUnexpected},
        {"register 409 error", "POST", "/auth/register", 409, R"({"error": "E-mail já cadastrado"})", nullptr,
         "E-mail já cadastrado"},
        {"register 422 message", "POST", "/auth/register", 422, R"({"message": "Nome curto"})", nullptr, "Nome curto"},
        {"register 500 empty", "POST", "/auth/register", 500, "{}", nullptr, "Erro ao registrar usuário."},
        {"register 500 null body", "POST", "/auth/register", 500, "null", nullptr, "Erro ao registrar usuário."},
        {"register 500 text", "POST", "/auth/register", 500, "Bad Gateway", "text/plain", kUnexpected},
        {"register 401 error not a text", "POST", "/auth/register", 401, R"({"error": ["x"]})", nullptr, kUnexpected},
        {"register 201 verifique", "POST", "/auth/register", 201,
         R"({"message": "Conta criada, VERIFIQUE SEU E-MAIL."})", nullptr, "EMAIL_CONFIRMATION_REQUIRED"},
        {"resend 403 empty", "POST", "/auth/resend-confirmation", 403, "{}", nullptr, "Erro ao reenviar e-mail."},
        {"resend 500 message", "POST", "/auth/resend-confirmation", 500, R"({"message": "Tente depois"})", nullptr,
         "Tente depois"},
        {"resend 200 anything", "POST", "/auth/resend-confirmation", 200, "not json", "text/plain", QString()},
        {"reset 422 error", "POST", "/auth/reset-password-request", 422, R"({"error": "E-mail inválido"})", nullptr,
         "E-mail inválido"},
        {"reset 500 null", "POST", "/auth/reset-password-request", 500, "null", nullptr,
         "Erro ao solicitar recuperação de senha."},
        {"terms 422 message only", "POST", "/auth/accept-terms", 422, R"({"message": "não lido"})", nullptr,
         "Erro ao registrar aceite dos termos."},
        {"terms 403 error", "POST", "/auth/accept-terms", 403, R"({"error": "Proibido"})", nullptr, "Proibido"},
        {"terms 500 text", "POST", "/auth/accept-terms", 500, "down", "text/plain", kUnexpected},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // If a call never reached the server, its single-use rule would still be waiting and could
        // answer a later row with the same path.
        clearFaults();
        QJsonObject rule{{"method", c.method}, {"path", c.path}, {"status", c.status}, {"times", 1}};
        // A nullptr leaves the entry out, which is not the same as the rows with the text null:
        // those do send a body, the JSON literal null.
        if (c.body) {
            rule.insert("body", QString::fromUtf8(c.body));
        }
        if (c.contentType) {
            rule.insert("content_type", c.contentType);
        }
        addFault(rule);
        std::optional<QString> result;
        // The path selects the service call. The last branch takes the one path left,
        // /auth/accept-terms, so a row with a new path needs a branch of its own.
        const QString path = QString::fromLatin1(c.path);
        if (path == "/auth/login") {
            result = runTask(auth().login("someone@dusklane.test", "pw-123456"));
        } else if (path == "/auth/register") {
            result = runTask(auth().registerUser("Someone", "someone@dusklane.test", "pw-123456"));
        } else if (path == "/auth/resend-confirmation") {
            result = runTask(auth().resendConfirmation("someone@dusklane.test"));
        } else if (path == "/auth/reset-password-request") {
            result = runTask(auth().requestPasswordReset("someone@dusklane.test"));
        } else {
            result = runTask(auth().acceptTerms());
        }
        EXPECT_EQ(result.value_or(QString()), c.expected);
        EXPECT_FALSE(auth().currentUser());
    }
}

// A 201 that does not ask for confirmation makes registerUser go on to sign in with the same
// address and password. Only the registration is faked; the sign-in reaches the server, which is
// why a known account is used.
TEST_F(AuthServiceTest, RegistrationWithoutConfirmationSignsInAtOnce)
{
    startSession();
    // The account exists and is confirmed; a server that confirms nothing answers 201 without a message.
    addFault(
        QJsonObject{{"method", "POST"}, {"path", "/auth/register"}, {"status", 201}, {"body", "{}"}, {"times", 1}});
    EXPECT_EQ(runTask(auth().registerUser("Creator", kCreatorEmail, kPassword)), std::nullopt);
    ASSERT_TRUE(auth().currentUser());
    EXPECT_EQ(auth().currentUser()->email, kCreatorEmail);
    EXPECT_TRUE(auth().isCreator());

    // The second part must start signed out. Its body is null instead of an empty object, and both
    // have to count as an answer without a message.
    runTask(auth().logout());
    addFault(
        QJsonObject{{"method", "POST"}, {"path", "/auth/register"}, {"status", 201}, {"body", "null"}, {"times", 1}});
    // The faked registration passes, but the sign-in after it fails on the password, and that
    // error must come through. Success would become an empty string here and fail the check.
    EXPECT_FALSE(runTask(auth().registerUser("Creator", kCreatorEmail, "wrong-password-1")).value_or("").isEmpty())
        << "the sign-in's own result";
}

// The login answer is well formed, but the server never issued these tokens, so no user can be had
// with them. A sign-in is complete only with a user; until then the tokens must not remain in the
// client or in the store.
TEST_F(AuthServiceTest, TokensWithoutASessionAreNoSuccess)
{
    startSession();
    kit::LogCapture log;
    addFault(QJsonObject{{"method", "POST"},
                         {"path", "/auth/login"},
                         {"status", 200},
                         {"body", R"({"access_token": "made-up-access", "refresh_token": "made-up-refresh"})"},
                         {"times", 1}});
    EXPECT_EQ(runTask(auth().login(kUserEmail, kPassword)), kUnexpected);
    EXPECT_FALSE(auth().currentUser());
    EXPECT_FALSE(api().accessToken());
    EXPECT_EQ(storedToken("access_token"), std::nullopt);
    // Both invented tokens begin with this text, so one search covers the two.
    EXPECT_FALSE(log.contains("made-up"));
}

// The server accepts the sign-in but the per-user folders cannot be made (a file stands where one of them
// goes): the user is told it is this computer's folder, not the connection, and the log says which.
TEST_F(AuthServiceTest, AFileInPlaceOfTheUserFoldersIsNoNetworkError)
{
    startSession();
    // Blocks the folder tree first at its top and then one level down, where .sys itself is a
    // proper folder.
    for (const char* blocked : {".sys", ".sys/runtime"}) {
        SCOPED_TRACE(blocked);
        const QString path = appSupport() + QLatin1Char('/') + QLatin1String(blocked);
        // The file left by the first row stands where the second row needs a folder, so each row
        // starts from nothing.
        QDir(appSupport()).removeRecursively();
        // Only the parent is made, which leaves the last part of the path free for the file.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        kit::LogCapture log;
        EXPECT_EQ(runTask(auth().login(kUserEmail, kPassword)), QString::fromUtf8(AuthService::kUserFolderError));
        EXPECT_FALSE(auth().currentUser());
        EXPECT_TRUE(log.contains("[UserStorage] A pasta do usuário não pode ser usada: "));
    }
    // Tried again in the same session: the two failures must leave nothing behind that stops a
    // later sign-in.
    QDir(appSupport()).removeRecursively();
    EXPECT_EQ(runTask(auth().login(kUserEmail, kPassword)), std::nullopt) << "signs in once the folder can be made";
}

// Each row signs in properly and then has one answer replaced. When no user can be read from it,
// the whole session goes: user, folder and tokens together.
TEST_F(AuthServiceTest, AnAnswerOfMeThatCannotBeReadSignsOut)
{
    struct Case {
        const char* name;
        int status;
        const char* body;
        // True for the 200 rows, whose bodies cannot be read as a user. False for the 201 row,
        // whose status is already not accepted, so it signs out without this log line.
        bool logged;
    };
    const Case cases[] = {
        {"numeric id", 200, R"({"user": {"id": 7, "name": "x"}})", true},
        {"no id", 200, R"({"name": "x"})", true},
        {"role a number", 200, R"({"user": {"id": "u-1", "role": 3}})", true},
        {"user a text", 200, R"({"user": "u-1"})", true},
        {"created", 201, R"({"user": {"id": "u-1"}})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The row before ended signed out, so the services are built anew and the user signs in
        // again.
        restartServices();
        startSession();
        ASSERT_EQ(signIn(kCreatorEmail), std::nullopt);
        // Added after the sign-in, which could otherwise spend the rule's single use on its own
        // request for the user.
        addFault(
            QJsonObject{{"method", "GET"}, {"path", "/auth/me"}, {"status", c.status}, {"body", c.body}, {"times", 1}});
        kit::LogCapture log;
        runTask(auth().fetchCurrentUser());
        EXPECT_FALSE(auth().currentUser());
        EXPECT_FALSE(UserStorage::instance().isReady());
        EXPECT_FALSE(api().accessToken());
        EXPECT_EQ(log.contains("[AuthService] Erro ao buscar usuário atual: "), c.logged);
    }
}

// Here the session ends through an ordinary API request: the access token has expired, the renewal
// is refused, and the account service has to learn of it without being called.
TEST_F(AuthServiceTest, AFailedRenewalEndsTheSession)
{
    startSession();
    ASSERT_EQ(signIn(kCreatorEmail), std::nullopt);
    ASSERT_EQ(control("POST", "/__test/expire-tokens")->status, 204);
    // Unlike the other rules this one has no times limit, so a repeated renewal would be refused
    // as well.
    addFault(QJsonObject{{"method", "POST"}, {"path", "/auth/refresh"}, {"status", 401}, {"body", "{}"}});
    QSignalSpy changes(&auth(), &AuthService::currentUserChanged);
    const auto answer = runTask(api().get("/me/favorites"));
    EXPECT_EQ(answer.statusCode, 401);
    // The request may return before the sign-out has finished, so the state is waited for instead
    // of checked at once.
    ASSERT_TRUE(waitUntil([&] { return !auth().currentUser(); }));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_FALSE(UserStorage::instance().isReady());
}

// The counter is 1 after the sign-in, stays 1 when the same user is fetched again, and becomes 2
// after a sign-out and a new sign-in.
TEST_F(AuthServiceTest, TheSameUserAgainReloadsNothingAnotherUserReloads)
{
    int loads = 0;
    QStringList folders;
    ServiceHooks::instance().loadLibraryForCurrentUser = [&]() -> QCoro::Task<> {
        ++loads;
        // Dereferencing the hash makes it a precondition that the folder is selected before the
        // load starts.
        folders.append(*UserStorage::instance().userHash());
        co_return;
    };
    startSession();
    ASSERT_EQ(signIn(kCreatorEmail), std::nullopt);
    runTask(auth().fetchCurrentUser());
    EXPECT_EQ(loads, 1);
    runTask(auth().logout());
    ASSERT_EQ(signIn(kCreatorEmail), std::nullopt);
    EXPECT_EQ(loads, 2) << "a sign-out cleared the folder; it is selected and loaded again";
    EXPECT_EQ(folders[0], folders[1]);
}

// User A signs out and B signs in: B's settings, library, favourites and manifest only.
TEST_F(AuthServiceTest, AnotherUserSeesOnlyTheirOwnData)
{
    // Each entry joins the step with the folder selected at that moment, so one comparison checks
    // the order, library before favourites, as well as whose data is loaded.
    QStringList steps;
    ServiceHooks::instance().loadLibraryForCurrentUser = [&]() -> QCoro::Task<> {
        steps.append("library " + *UserStorage::instance().userHash());
        co_return;
    };
    ServiceHooks::instance().resetFavoritesForUser = [&]() -> QCoro::Task<> {
        steps.append("favorites " + *UserStorage::instance().userHash());
        co_return;
    };
    SettingsController& settings = SettingsController::instance();
    services::AssetManifestService& manifest = services::AssetManifestService::instance();
    startSession();

    ASSERT_EQ(signIn(kUserEmail), std::nullopt);
    const QString hashB = *UserStorage::instance().userHash();
    // B gets 1.3 and A gets 0.7, both different from the 1.0 of an untouched account, so a value
    // from the wrong user or a default shows up.
    settings.setUiScale(1.3);
    runTask(manifest.put("wallpaper-of-b", ".jpg"));
    // Work started by the setter has to finish while this user's folder is still selected; the
    // sign-out resets it.
    settle();
    runTask(auth().logout());

    ASSERT_EQ(signIn(kCreatorEmail), std::nullopt);
    const QString hashA = *UserStorage::instance().userHash();
    ASSERT_NE(hashA, hashB);
    settings.setUiScale(0.7);
    // Set only for A. When B later reads false, a setting that B never touched has gone back to
    // its default instead of keeping A's value.
    settings.setCompactSidebar(true);
    runTask(manifest.put("wallpaper-of-a", ".mp4"));
    EXPECT_TRUE(auth().isCreator());
    settle();
    runTask(auth().logout());

    // Drops the entries of the first two sign-ins, leaving only B's return to be compared.
    steps.clear();
    ASSERT_EQ(signIn(kUserEmail), std::nullopt);
    EXPECT_EQ(steps, (QStringList{"library " + hashB, "favorites " + hashB}));
    EXPECT_EQ(settings.uiScale(), 1.3);
    EXPECT_FALSE(settings.compactSidebar());
    EXPECT_FALSE(auth().isCreator());
    EXPECT_EQ(runTask(manifest.getExtension("wallpaper-of-a")), std::nullopt);
    EXPECT_EQ(runTask(manifest.getExtension("wallpaper-of-b")), ".jpg");
}

// A's per-user load is still running when A signs out and B signs in: nothing of A reaches B.
TEST_F(AuthServiceTest, ASwitchWhileTheLoadOfThePreviousUserIsInFlight)
{
    // holdNext makes only the first load, A's, wait, while B's passes straight through. held tells
    // the test that A's load has reached its wait.
    bool holdNext = true;
    bool held = false;
    QStringList finished;
    ServiceHooks::instance().resetFavoritesForUser = [&]() -> QCoro::Task<> {
        // Read before the wait on purpose: when the load resumes, B's folder is selected and the
        // list would name B twice.
        const QString hash = *UserStorage::instance().userHash();
        if (holdNext) {
            holdNext = false;
            held = true;
            // The hour passes only on the test's clock, so the load stays suspended until the test
            // advances it.
            auto waiting = m_clock->delay(1h);
            co_await std::move(waiting);
        }
        finished.append(hash);
    };
    startSession();
    // Kept as a task, since running it to its end here would wait for a clock that only this test
    // moves.
    auto loginA = auth().login(kCreatorEmail, kPassword);
    ASSERT_TRUE(waitUntil([&] { return held; }));
    const QString hashA = *UserStorage::instance().userHash();
    EXPECT_FALSE(auth().currentUser()) << "A is not current before A's data is loaded";

    runTask(auth().logout());
    ASSERT_EQ(signIn(kUserEmail), std::nullopt);
    const QString hashB = *UserStorage::instance().userHash();
    // Wakes A's load only now, with B fully signed in.
    m_clock->advance(1h);
    EXPECT_EQ(runTask(std::move(loginA)), kUnexpected) << "A's sign-in was overtaken";

    ASSERT_TRUE(auth().currentUser());
    EXPECT_EQ(auth().currentUser()->email, kUserEmail);
    EXPECT_EQ(auth().role(), "user");
    EXPECT_EQ(UserStorage::instance().userHash(), hashB);
    // B comes first because its load ran while A's was held. A's entry shows that the old load did
    // reach its end, so the checks above prove that finishing it changed nothing for B.
    EXPECT_EQ(finished, (QStringList{hashB, hashA}));
    // If they differed, the next start would restore another session than the one in use.
    EXPECT_EQ(storedToken("access_token"), api().accessToken());
}

// The answer of /auth/me for A arrives after A signed out and B signed in.
TEST_F(AuthServiceTest, ALateAnswerOfThePreviousUserIsDropped)
{
    startSession();
    ASSERT_EQ(signIn(kCreatorEmail), std::nullopt);
    // The delay keeps the answer on its way during the switch. Its role, admin, differs from B's,
    // so applying it by mistake would be seen.
    addFault(QJsonObject{{"method", "GET"},
                         {"path", "/auth/me"},
                         {"status", 200},
                         {"body", R"({"user": {"id": "u-late-a", "name": "A", "role": "admin"}})"},
                         {"delay_ms", 400},
                         {"times", 1}});
    auto lateA = auth().fetchCurrentUser();
    runTask(auth().logout());
    ASSERT_EQ(signIn(kUserEmail), std::nullopt);
    // Runs the old call to its end first; checking earlier could pass only because its answer was
    // not there yet.
    runTask(std::move(lateA));
    ASSERT_TRUE(auth().currentUser());
    EXPECT_EQ(auth().currentUser()->email, kUserEmail);
    EXPECT_EQ(auth().role(), "user");
}

// A's settings file is still being read when the folder is reset. The 0.6 it holds must then be
// thrown away.
TEST_F(AuthServiceTest, AUserSettingsFileReadAfterTheSwitchIsNotApplied)
{
    startSession();
    ASSERT_EQ(signIn(kCreatorEmail), std::nullopt);
    SettingsController& settings = SettingsController::instance();
    ASSERT_EQ(settings.uiScale(), 1.0);
    const QString path = UserStorage::instance().prefPath();
    const QString userId = *auth().userId();
    // Written past the controller, so memory still holds 1.0 while the file says 0.6. The loop
    // tells by this difference whether a load has finished.
    writeFile(path, R"({"uiScale": 0.6})");
    // The file reads run on the thread pool and may complete before the load even suspends; only a load still
    // reading when the folder is reset shows the rule.
    bool sawPendingLoad = false;
    for (int attempt = 0; attempt < 20 && !sawPendingLoad; ++attempt) {
        runTask(UserStorage::instance().init(userId));
        auto loadingA = settings.loadUserSettings();
        // Another value than 1.0 means that the load was already over, so this attempt shows
        // nothing. The setter may save to the same file; settle lets that finish before 0.6 is
        // written again for the next attempt.
        if (settings.uiScale() != 1.0) {
            settings.setUiScale(1.0);
            settle();
            writeFile(path, R"({"uiScale": 0.6})");
            continue;
        }
        sawPendingLoad = true;
        UserStorage::instance().reset();
        runTask(std::move(loadingA));
        EXPECT_EQ(settings.uiScale(), 1.0);
    }
    // If all 20 loads finished early, the rule was never put to the test, and that must count as a
    // failure.
    EXPECT_TRUE(sawPendingLoad);
}

} // namespace
} // namespace app::testing
