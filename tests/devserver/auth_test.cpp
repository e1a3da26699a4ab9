/*
 * Drives the development server over HTTP through the life of an account and its tokens:
 * registration, mailed links, login, renewal, logout and password reset. A typical case takes a
 * client from the fixture, gets tokens or mail through the fixture's helpers, then sends requests
 * and compares status codes and JSON fields. Steps within a case depend on one another, because
 * later requests reuse tokens, links and passwords from earlier ones. Expiry is reached by
 * advancing the server's clock, so no test waits. The demo account tests start a server of their
 * own, since they change its options and restart it.
 */
#include "devserver_fixture.h"

#include <functional>
#include <fstream>
#include <regex>
#include <sstream>

namespace dusklane::devserver::test {
namespace {

// Adds nothing to the fixture; it gives these tests their own suite name, because GoogleTest names
// a suite after the class given to TEST_F.
class AuthTest : public SharedServerTest { };

// Follows one session from start to end. Each pair of tokens is used once while it should work and
// again after it should have stopped, so a server that accepted or refused everything would fail.
TEST_F(AuthTest, LoginMeRefreshRotationAndLogout)
{
    auto c = client();
    const Tokens first = login(c, kCreatorEmail, kCreatorPassword);
    // Fatal on purpose: the steps below send this token, and without it their failures would only
    // hide the real cause.
    ASSERT_EQ(first.access.size(), 64u);

    auto me = c.Get("/auth/me", bearer(first.access));
    ASSERT_EQ(me->status, 200);
    // Qt returns an undefined value for a missing key and an empty object from toObject(), so an
    // absent "user" shows up as failed expectations below and not as a crash.
    const auto user = jsonObject(me).value("user").toObject();
    EXPECT_TRUE(user.value("id").isString());
    EXPECT_EQ(user.value("role").toString(), "creator");
    EXPECT_EQ(user.value("email").toString(), kCreatorEmail);
    // A string here means the terms were accepted; for an account that has not accepted them the
    // field is null, as AcceptTermsAndRename checks.
    EXPECT_TRUE(user.value("terms_accepted_at").isString());

    // Rotation: a new pair, the old refresh token is spent.
    auto r = postJson(c, "/auth/refresh", {{"refresh_token", QString::fromStdString(first.refresh)}});
    ASSERT_EQ(r->status, 200);
    const auto second = jsonObject(r);
    const std::string access2 = second.value("access_token").toString().toStdString();
    const std::string refresh2 = second.value("refresh_token").toString().toStdString();
    EXPECT_NE(refresh2, first.refresh);
    EXPECT_EQ(c.Get("/auth/me", bearer(access2))->status, 200);

    // Sends the first refresh token a second time. The logout after this still expects 204 for the
    // renewed access token, so a refused reuse is not meant to end the session.
    auto reuse = postJson(c, "/auth/refresh", {{"refresh_token", QString::fromStdString(first.refresh)}});
    EXPECT_EQ(reuse->status, 401);
    EXPECT_TRUE(jsonObject(reuse).value("error").isString());

    // Logout ends the session: its access and refresh tokens stop working.
    EXPECT_EQ(c.Post("/auth/logout", bearer(access2), "", "application/json")->status, 204);
    EXPECT_EQ(c.Get("/auth/me", bearer(access2))->status, 401);
    // The refresh token has to be tried as well as the access token: if it outlived the logout, it
    // could be traded for a new working pair.
    EXPECT_EQ(postJson(c, "/auth/refresh", {{"refresh_token", QString::fromStdString(refresh2)}})->status, 401);
    EXPECT_EQ(c.Get("/auth/me")->status, 401);
}

TEST_F(AuthTest, ExpiredAccessTokenIsRefusedAndRenewed)
{
    auto c = client();
    const Tokens t = login(c, kAdminEmail, kAdminPassword);
    // Sixteen minutes has to be longer than an access token lives and shorter than a refresh token
    // does. If either lifetime changes, this step must still fall between the two, or one half of
    // the test fails.
    srv().server().advanceClock(std::chrono::minutes(16));
    auto me = c.Get("/auth/me", bearer(t.access));
    EXPECT_EQ(me->status, 401);
    // The code tells an expired token apart from other 401 replies, so a client can know that
    // renewing is worth trying.
    EXPECT_EQ(jsonObject(me).value("code").toString(), "token_expired");
    auto r = postJson(c, "/auth/refresh", {{"refresh_token", QString::fromStdString(t.refresh)}});
    ASSERT_EQ(r->status, 200);
    EXPECT_EQ(c.Get("/auth/me", bearer(jsonObject(r).value("access_token").toString().toStdString()))->status, 200);
}

// Takes one account from registration to its first login. The order matters: the early login must
// come before the confirmation, and the replaced link must be tried before the new one, so that
// its 400 cannot come from the account being confirmed already.
TEST_F(AuthTest, RegisterConfirmResend)
{
    auto c = client();
    const std::string email = "new.person@example.com";
    auto reg = postJson(c, "/auth/register",
                        {{"name", "New Person"},
                         {"email", "  New.Person@Example.com "},
                         {"password", "longenough"},
                         {"accepts_terms", true}});
    ASSERT_EQ(reg->status, 201);
    // The client reads "confirm" in the message as "check your inbox".
    EXPECT_TRUE(jsonObject(reg).value("message").toString().toLower().contains("confirm"));

    // The password is right, so the expected answer is 403 with its own code and not the 401 of a
    // failed login.
    auto early = postJson(c, "/auth/login", {{"email", QString::fromStdString(email)}, {"password", "longenough"}});
    EXPECT_EQ(early->status, 403);
    EXPECT_EQ(jsonObject(early).value("code").toString(), "email_not_confirmed");

    // An address is taken from registration on, even before it is confirmed. The name differs so
    // that the check of "New Person" further down also shows that this attempt changed nothing.
    auto again = postJson(c, "/auth/register",
                          {{"name", "Twin"},
                           {"email", QString::fromStdString(email)},
                           {"password", "longenough"},
                           {"accepts_terms", true}});
    EXPECT_EQ(again->status, 409);
    EXPECT_TRUE(jsonObject(again).value("error").isString());

    // The link is printed to the log, since no mail is sent.
    const auto firstMail = mailFor(c, email);
    // Exactly one mail: the refused second registration must not have sent another.
    ASSERT_EQ(firstMail.size(), 1);
    const QString firstLink = firstMail[0].toObject().value("link").toString();
    // The link may stand anywhere within a log line, so each line is searched for it and one hit
    // is enough.
    bool printed = false;
    for (const auto& line : srv().logLines())
        printed = printed || line.find(firstLink.toStdString()) != std::string::npos;
    EXPECT_TRUE(printed);

    // Resending replaces the link; the first one stops working.
    EXPECT_EQ(postJson(c, "/auth/resend-confirmation", {{"email", QString::fromStdString(email)}})->status, 200);
    const auto mail = mailFor(c, email);
    // The list keeps the first mail and puts the new one after it, so index 1 is the resent link.
    ASSERT_EQ(mail.size(), 2);
    EXPECT_EQ(c.Get(pathOf(firstLink))->status, 400);
    EXPECT_EQ(c.Get(pathOf(mail[1].toObject().value("link").toString()))->status, 200);
    EXPECT_EQ(c.Get(pathOf(mail[1].toObject().value("link").toString()))->status, 400) << "single use";

    const Tokens t = login(c, email, "longenough");
    const auto user = jsonObject(c.Get("/auth/me", bearer(t.access))).value("user").toObject();
    EXPECT_EQ(user.value("role").toString(), "user");
    // Still the name from the first registration, not "Twin".
    EXPECT_EQ(user.value("name").toString(), "New Person");
    EXPECT_TRUE(user.value("terms_accepted_at").isString());

    // Resend for an unknown or already confirmed address answers the same and sends nothing.
    EXPECT_EQ(postJson(c, "/auth/resend-confirmation", {{"email", "nobody@example.com"}})->status, 200);
    // The reply is the same 200 as for a known address, so only the empty mailbox shows that
    // nothing was sent.
    EXPECT_TRUE(mailFor(c, "nobody@example.com").isEmpty());
}

// Every address the application's own check lets through is taken by the account requests too.
TEST_F(AuthTest, AddressesTheApplicationAcceptsAreAccepted)
{
    auto c = client();
    // Both addresses have an underscore in the domain, the second one in its last label, where
    // stricter host name checks would refuse it. All three requests are tried because each could
    // apply a check of its own.
    for (const char* email : {"under_score@my_host.example", "a-b.c@x-y.c_uk"}) {
        const auto reg =
            postJson(c, "/auth/register",
                     {{"name", "Someone"}, {"email", email}, {"password", "longenough"}, {"accepts_terms", true}});
        EXPECT_EQ(reg->status, 201) << email << ": " << reg->body;
        EXPECT_EQ(postJson(c, "/auth/resend-confirmation", {{"email", email}})->status, 200) << email;
        EXPECT_EQ(postJson(c, "/auth/reset-password-request", {{"email", email}})->status, 200) << email;
    }
}

// Checks what a reset must change and what it must end. The session is opened before the reset and
// its tokens are tried only afterwards, so their refusal is due to the password change.
TEST_F(AuthTest, PasswordResetEndsSessionsAndChangesPassword)
{
    auto c = client();
    const std::string email = "reset.me@example.com";
    const Tokens before = registerConfirmed(c, email, "old-password");

    EXPECT_EQ(postJson(c, "/auth/reset-password-request", {{"email", "unknown@example.com"}})->status, 200);
    EXPECT_TRUE(mailFor(c, "unknown@example.com").isEmpty());
    ASSERT_EQ(postJson(c, "/auth/reset-password-request", {{"email", QString::fromStdString(email)}})->status, 200);
    const auto mail = mailFor(c, email);
    // The newest mail comes last. Earlier mail may stand before it, so the purpose is checked
    // before the token is used.
    const auto reset = mail.last().toObject();
    ASSERT_EQ(reset.value("purpose").toString(), "reset");

    // Opening the page must not spend the token, because the same token is posted right after
    // this.
    auto page = c.Get(pathOf(reset.value("link").toString()));
    ASSERT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("<form"), std::string::npos);

    // The page's form posts url-encoded fields.
    auto done = c.Post("/auth/reset-password",
                       "token=" + reset.value("token").toString().toStdString() + "&password=new-password%21",
                       "application/x-www-form-urlencoded");
    ASSERT_EQ(done->status, 200);
    EXPECT_EQ(
        postJson(c, "/auth/login", {{"email", QString::fromStdString(email)}, {"password", "old-password"}})->status,
        401);
    // The form sent "new-password%21", so signing in with "new-password!" also proves that the
    // field was URL-decoded before the password was stored.
    login(c, email, "new-password!");
    EXPECT_EQ(c.Get("/auth/me", bearer(before.access))->status, 401);
    EXPECT_EQ(postJson(c, "/auth/refresh", {{"refresh_token", QString::fromStdString(before.refresh)}})->status, 401);
    // The same token again, this time as JSON, so being spent through the form must count for both
    // kinds of request.
    EXPECT_EQ(
        postJson(c, "/auth/reset-password", {{"token", reset.value("token")}, {"password", "another-one"}})->status,
        400)
        << "a reset link works once";
}

// One account and one reset token serve the whole test. The refused requests run first; the login
// and the reset at the end then show that neither the password nor the token was touched by them.
TEST_F(AuthTest, PasswordsWithControlCharactersAreRefusedEverywhere)
{
    auto c = client();
    const std::string email = "control.chars@example.com";
    registerConfirmed(c, email, "good-password");
    const QString address = QString::fromStdString(email);
    // The key derivation pads a short key with zeros: a trailing NUL would sign in as the password without it.
    const QString trailingNul = QStringLiteral("good-password") + QChar(0);
    const QString withTab = QStringLiteral("good\tpassword");
    const QString withDel = QStringLiteral("good-password") + QChar(0x7f);

    // The token is requested once and used by the table, by the form and by the final reset.
    // Asking for another in between would hide a refusal that had spent it.
    ASSERT_EQ(postJson(c, "/auth/reset-password-request", {{"email", address}})->status, 200);
    const QJsonValue resetToken = mailFor(c, email).last().toObject().value("token");
    const struct {
        const char* what;
        std::string path;
        QJsonObject body;
    } cases[] = {
        {"sign-in with a trailing NUL", "/auth/login", {{"email", address}, {"password", trailingNul}}},
        {"sign-in with a tab", "/auth/login", {{"email", address}, {"password", withTab}}},
        {"registration with a NUL",
         "/auth/register",
         {{"name", "Ctl"}, {"email", "control.new@example.com"}, {"password", trailingNul}, {"accepts_terms", true}}},
        {"registration with DEL",
         "/auth/register",
         {{"name", "Ctl"}, {"email", "control.new@example.com"}, {"password", withDel}, {"accepts_terms", true}}},
        {"reset with a NUL", "/auth/reset-password", {{"token", resetToken}, {"password", trailingNul}}},
    };
    // Runs the same password rule through login, registration and reset, which must all give the
    // same answer.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const auto r = postJson(c, k.path, k.body);
        // An httplib result is empty when the request got no response, and reading the status from
        // it would then be invalid; this stops the test first.
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 400);
        // Compares the whole object, so an extra field fails the test as much as a different text
        // or code.
        EXPECT_EQ(
            jsonObject(r),
            (QJsonObject{{"error", "The password must not hold control characters."}, {"code", "invalid_password"}}));
    }
    // The reset page's form is refused the same way, and the link still works afterwards.
    const auto form =
        c.Post("/auth/reset-password", "token=" + resetToken.toString().toStdString() + "&password=good-password%00",
               "application/x-www-form-urlencoded");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->status, 400);
    // Both refused registrations used this address. An empty mailbox shows that they were stopped
    // before the confirmation mail.
    EXPECT_TRUE(mailFor(c, "control.new@example.com").isEmpty());
    // The original password still works, so the refused resets did not replace it with a shortened
    // form.
    login(c, email, "good-password");
    EXPECT_EQ(postJson(c, "/auth/reset-password", {{"token", resetToken}, {"password", "other-password"}})->status,
              200);
}

// A lone surrogate has no UTF-8 form; taken as it came, "evepass12\ud800", "evepass12\udc00" and "evepass12?"
// would all be one password.
TEST_F(AuthTest, PasswordsThatAreNotValidTextAreRefusedEverywhere)
{
    auto c = client();
    const std::string email = "eve.surrogate@example.com";
    const auto json = [](const std::string& members) { return "{" + members + "}"; };
    // The password goes into the body unescaped, so an argument can hold JSON escapes but must not
    // hold a bare quote.
    const auto signIn = [&](const std::string& password) {
        return c.Post("/auth/login", json(R"("email":")" + email + R"(","password":")" + password + "\""),
                      "application/json");
    };
    const auto registration =
        c.Post("/auth/register",
               json(R"("name":"Eve","email":")" + email + R"(","password":"evepass12\ud800","accepts_terms":true)"),
               "application/json");
    ASSERT_TRUE(registration);
    EXPECT_EQ(registration->status, 400) << registration->body;
    EXPECT_TRUE(mailFor(c, email).isEmpty());

    // Registering the same address now succeeds, which shows that the refused attempt did not
    // claim it. The password ends in "?" on purpose: if a lone surrogate were replaced by that
    // character, the sign-in cases below would get 200 and not 400.
    registerConfirmed(c, email, "evepass12?");
    ASSERT_EQ(postJson(c, "/auth/reset-password-request", {{"email", QString::fromStdString(email)}})->status, 200);
    const std::string resetToken = mailFor(c, email).last().toObject().value("token").toString().toStdString();
    const struct {
        const char* what;
        // A callable and not a body, because the cases mix JSON requests with url-encoded forms.
        std::function<httplib::Result()> send;
    } cases[] = {
        {"sign-in with a lone high surrogate", [&] { return signIn(R"(evepass12\ud800)"); }},
        {"sign-in with a lone low surrogate", [&] { return signIn(R"(evepass12\udc00)"); }},
        {"sign-in with the halves swapped", [&] { return signIn(R"(evepass12\udc00\ud800)"); }},
        {"reset with a lone surrogate",
         [&] {
             return c.Post("/auth/reset-password",
                           json(R"("token":")" + resetToken + R"(","password":"newpass12\ud800")"), "application/json");
         }},
        {"reset form with a surrogate in UTF-8 form",
         [&] {
             // These three bytes follow the UTF-8 bit pattern but encode a surrogate: ED gives
             // 1101, A0 gives 100000 and 80 gives 000000, together 0xD800. UTF-8 does not allow
             // that value, so a decoder that looks only at the pattern would let it through.
             return c.Post("/auth/reset-password", "token=" + resetToken + "&password=newpass12%ED%A0%80",
                           "application/x-www-form-urlencoded");
         }},
        {"reset form with a byte that is no UTF-8",
         [&] {
             // The byte FF occurs nowhere in valid UTF-8, so this covers plain broken bytes, as
             // opposed to a badly chosen code point.
             return c.Post("/auth/reset-password", "token=" + resetToken + "&password=newpass12%FF",
                           "application/x-www-form-urlencoded");
         }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const auto r = k.send();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 400) << r->body;
        // Searched for in the raw body and not read from a JSON field, so one check fits the
        // replies to JSON requests and to forms.
        EXPECT_NE(r->body.find("The password must be valid Unicode text."), std::string::npos) << r->body;
    }
    // The password is still the one set, and the reset link still works with a well-formed one.
    EXPECT_EQ(signIn("evepass12?")->status, 200);
    EXPECT_EQ(postJson(c, "/auth/reset-password",
                       {{"token", QString::fromStdString(resetToken)}, {"password", QStringLiteral("newpass12\u00e9")}})
                  ->status,
              200);
    // This literal is not raw, so the compiler turns the escape into the letter itself. The reset
    // must have stored the same text for the sign-in to match.
    EXPECT_EQ(signIn("newpass12\u00e9")->status, 200);
    // The accented letter must not have been flattened to "?" either; otherwise this password
    // would open the account too.
    EXPECT_EQ(signIn("newpass12?")->status, 401);
}

TEST_F(AuthTest, MailLinksExpire)
{
    auto c = client();
    const std::string email = "slow.reader@example.com";
    ASSERT_EQ(postJson(c, "/auth/register",
                       {{"name", "Slow"},
                        {"email", QString::fromStdString(email)},
                        {"password", "longenough"},
                        {"accepts_terms", true}})
                  ->status,
              201);
    // Has to be longer than a confirmation link lives. The expired link then gets the same 400 as
    // a replaced or used one.
    srv().server().advanceClock(std::chrono::hours(25));
    EXPECT_EQ(c.Get(pathOf(mailFor(c, email).last().toObject().value("link").toString()))->status, 400);
}

TEST_F(AuthTest, AcceptTermsAndRename)
{
    auto c = client();
    const Tokens t = login(c, kUserEmail, kUserPassword);
    auto me = jsonObject(c.Get("/auth/me", bearer(t.access))).value("user").toObject();
    // Holds only while nothing has accepted the terms for this account on the same server. A test
    // that does so earlier would break this one.
    EXPECT_TRUE(me.value("terms_accepted_at").isNull()) << "the demo user has not accepted the terms yet";

    auto accept = postJson(c, "/auth/accept-terms", {{"version", "1.0"}}, bearer(t.access));
    ASSERT_EQ(accept->status, 200);
    EXPECT_TRUE(jsonObject(accept).value("terms_accepted_at").isString());
    // The blanks around the name are there to be trimmed; the reply must hold "Renamed" alone.
    auto rename = c.Patch("/auth/profile", bearer(t.access), R"({"name":"  Renamed  "})", "application/json");
    ASSERT_EQ(rename->status, 200);
    EXPECT_EQ(jsonObject(rename).value("user").toObject().value("name").toString(), "Renamed");

    // Reads the account again, so the changes must have been stored and not just echoed in the two
    // replies.
    me = jsonObject(c.Get("/auth/me", bearer(t.access))).value("user").toObject();
    EXPECT_TRUE(me.value("terms_accepted_at").isString());
    EXPECT_EQ(me.value("name").toString(), "Renamed");
}

TEST(DemoAccounts, GeneratedPasswordsArePrintedOnceAndStoredHashed)
{
    // With the three passwords unset, the server has to make them up and print them, which is the
    // only way the test can learn them. Little content is seeded, since none of it matters here.
    RunningServer srv([](DevServerOptions& o) {
        o.userPassword.reset();
        o.creatorPassword.reset();
        o.adminPassword.reset();
        o.seedVideos = 0;
        o.seedWallpapers = 3;
    });
    const std::regex line(R"(Demo account (\S+) password: (\S+))");
    std::map<std::string, std::string> printed;
    for (const auto& l : srv.logLines()) {
        std::smatch m;
        if (std::regex_search(l, m, line))
            printed[m[1]] = m[2];
    }
    ASSERT_EQ(printed.size(), 3u);
    auto c = srv.client();
    for (const auto& [email, password] : printed) {
        SCOPED_TRACE(email);
        login(c, email, password);
    }

    // Counted before the restart, because the earlier lines rightly hold the passwords. Only lines
    // from this index on must be free of them.
    const auto before = srv.logLines().size();
    srv.restart();
    const auto lines = srv.logLines();
    for (std::size_t i = before; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].find("password:"), std::string::npos) << lines[i];
    auto c2 = srv.client();
    // The password printed at the first start still works, so the restart kept the stored one and
    // did not make up another.
    login(c2, kAdminEmail, printed[kAdminEmail]);

    // Nothing in the data folder holds a password in the clear.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(srv.dataDir())) {
        if (!entry.is_regular_file())
            continue;
        // Binary mode keeps the bytes as they are, so text inside files that are not plain text,
        // such as a database, can be found too.
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        for (const auto& [email, password] : printed)
            EXPECT_EQ(bytes.str().find(password), std::string::npos) << entry.path();
    }
}

// The first start has no user password set and so makes one up and stores it. The second start
// finds both that one and a configured one, and the configured one must win.
TEST(DemoAccounts, ConfiguredPasswordReplacesTheStoredOne)
{
    RunningServer srv([](DevServerOptions& o) {
        o.userPassword.reset();
        o.seedVideos = 0;
        o.seedWallpapers = 3;
    });
    // Set between the two starts: the restart is what makes the server pick up the changed option.
    srv.options().userPassword = "chosen-later";
    srv.restart();
    auto c = srv.client();
    login(c, kUserEmail, "chosen-later");
}

} // namespace
} // namespace dusklane::devserver::test
