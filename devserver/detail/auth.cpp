/*
 * Serves the account side of the development server: signing in, registration, mail links,
 * password reset, token refresh and the signed-in user's own profile. Handlers that take a
 * password run the slow hash without the database lock, then lock, open a transaction and write.
 * Login creates a session and issueTokens attaches an access and a refresh token to it;
 * authenticate later walks from the access token back to the session and its user, so revoking a
 * session cuts off both kinds of token. Mail links run beside this: createMailToken stores a
 * digest, sendMailLink shows the link, and mailTokenUser checks the token when it comes back.
 */
#include "devserver/detail/auth.h"

#include "devserver/detail/crypto.h"
#include "devserver/detail/html.h"
#include "devserver/detail/http_util.h"
#include "devserver/detail/records.h"
#include "devserver/detail/server_context.h"

#include <QJsonObject>
#include <QUrlQuery>

#include <regex>

namespace dusklane::devserver {

namespace {

// Both bounds are inclusive and count UTF-16 code units, the unit of QString::size(), so a
// character outside the basic plane counts as two: four emoji can already reach 8. The refusal
// texts and the form in handleResetPage repeat 8 and 256 as literals and have to change together
// with these.
constexpr int kMinPassword = 8;
constexpr int kMaxPassword = 256;

// The 401 of authenticate. HTTP wants a challenge header with a 401, here naming the Bearer
// scheme; handleLogin and handleRefresh answer their own 401 through sendError directly.
void unauthorized(httplib::Response& res, const std::string& message, const std::string& code)
{
    res.set_header("WWW-Authenticate", "Bearer");
    sendError(res, 401, message, code);
}

// A control character (NUL included) would reach the key derivation, where a trailing NUL is the same key as
// none: such a password is refused everywhere, so it can neither be set nor match another.
bool holdsControlCharacter(const QString& password)
{
    // Walking single code units is enough: the control characters, U+0000 to U+001F and U+007F to
    // U+009F, all fit in one unit. Tab and line breaks are among them, a plain space is not.
    for (const QChar c : password) {
        if (c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

constexpr const char* kControlInPassword = "The password must not hold control characters.";

// A lone surrogate has no UTF-8 form: it would reach the key derivation as "?", so two different passwords (or
// "?" itself) would match. Such a password is refused everywhere.
constexpr const char* kMalformedPassword = "The password must be valid Unicode text.";

// What is wrong with a password as it arrived, if anything: 400 with its message, else none.
const char* passwordTextFault(const QString& password)
{
    // This has to be asked of the QString as it arrived. After toStdString a lone surrogate has
    // already become another character and can no longer be detected.
    if (!password.isValidUtf16())
        return kMalformedPassword;
    if (holdsControlCharacter(password))
        return kControlInPassword;
    return nullptr;
}

// A value of an url-encoded form as sent, bytes unchanged (QUrlQuery would turn malformed UTF-8 into U+FFFD).
std::optional<QByteArray> formValue(const std::string& body, const QByteArray& key)
{
    // The first pair with the wanted name wins, and a name that never occurs gives nullopt. A pair
    // without "=" counts as a name with an empty value.
    for (const QByteArray& pair : QByteArray::fromStdString(body).split('&')) {
        // Only the first "=" separates name and value, so "password=a=b" gives the value "a=b".
        const auto eq = pair.indexOf('=');
        QByteArray name = eq < 0 ? pair : pair.left(eq);
        QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        // Plus signs become blanks before the percent decoding. In the other order an encoded plus
        // would be lost: "a+b%2Bc" must give "a b+c", not "a b c".
        name.replace('+', ' ');
        value.replace('+', ' ');
        if (QByteArray::fromPercentEncoding(name) == key)
            return QByteArray::fromPercentEncoding(value);
    }
    return std::nullopt;
}

// The password member: a text of 8..256 characters without control characters, otherwise taken exactly as typed.
std::optional<std::string> passwordField(const QJsonObject& obj, const char* key, httplib::Response& res)
{
    // An absent member comes back as undefined, which is no string, so it gets the same 422 as a
    // number or null.
    const auto v = obj.value(key);
    if (!v.isString()) {
        sendError(res, 422, std::string("The field \"") + key + "\" must be a text.", "invalid_field");
        return std::nullopt;
    }
    const QString pw = v.toString();
    if (const char* fault = passwordTextFault(pw)) {
        sendError(res, 400, fault, "invalid_password");
        return std::nullopt;
    }
    // Checked after the text faults, so a short password that also holds a control character is
    // answered with 400, not 422.
    if (pw.size() < kMinPassword || pw.size() > kMaxPassword) {
        sendError(res, 422, "The password must have between 8 and 256 characters.", "invalid_password");
        return std::nullopt;
    }
    return pw.toStdString();
}

std::optional<std::string> emailField(const QJsonObject& obj, httplib::Response& res)
{
    const auto v = obj.value("email");
    if (!v.isString()) {
        sendError(res, 422, "The field \"email\" must be a text.", "invalid_field");
        return std::nullopt;
    }
    const std::string email = normalisedEmail(v.toString().toStdString());
    if (!isValidEmail(email)) {
        sendError(res, 422, "Enter a valid e-mail address.", "invalid_email");
        return std::nullopt;
    }
    return email;
}

// The only place where the plain tokens leave the server, since the tables hold just their
// digests. expires_in describes the access token alone; the lifetime of the refresh token is not
// told to the client.
void tokenAnswer(ServerContext& ctx, httplib::Response& res, const TokenPair& pair)
{
    sendJson(res, 200,
             QJsonObject{{"access_token", QString::fromStdString(pair.access)},
                         {"refresh_token", QString::fromStdString(pair.refresh)},
                         {"token_type", "Bearer"},
                         {"expires_in", static_cast<qint64>(ctx.options.accessTokenTtl.count())}});
}

// The form of randomHex(32) as createMailToken hands it out: 64 lower-case hex digits, two per
// byte. Changing the token length there means changing this pattern too, or no mail link would be
// accepted.
bool isTokenText(const std::string& token)
{
    static const std::regex hex("^[0-9a-f]{64}$");
    return std::regex_match(token, hex);
}

// The user id of a valid, unused, unexpired mail token of the purpose. Database locked.
std::optional<std::string> mailTokenUser(ServerContext& ctx, const std::string& token, const char* purpose)
{
    // Refusing other text here saves the query and also gives handleResetPage its guarantee that
    // an accepted token holds nothing but hex digits. A missing token parameter arrives as an
    // empty string and ends here as well.
    if (!isTokenText(token))
        return std::nullopt;
    // The purpose is part of the match, so a confirmation link cannot be used to set a password.
    // The expiry is strict: a token with expires_at 1000 still works at 999 and is refused at
    // 1000.
    auto st = ctx.db->prepare("SELECT user_id FROM mail_tokens WHERE token_hash = ? AND purpose = ? AND used = 0 "
                              "AND expires_at > ?",
                              sha256Hex(token), purpose, ctx.clock.now());
    if (!st.step())
        return std::nullopt;
    return st.text(0);
}

// Takes the lock twice, once to copy the user's row and once to create the session, with the
// password check between them. dummyHash stands in for the stored hash when the address is
// unknown.
void handleLogin(ServerContext& ctx, const httplib::Request& req, httplib::Response& res, const std::string& dummyHash)
{
    const auto body = readJsonObject(ctx, req, res);
    if (!body)
        return;
    const auto email = body->value("email");
    const auto password = body->value("password");
    if (!email.isString() || !password.isString()) {
        sendError(res, 422, "The fields \"email\" and \"password\" must be texts.", "invalid_field");
        return;
    }
    // Only the text faults are checked here, not the length: a password that is too short or too
    // long simply fails to match and gets the ordinary 401.
    if (const char* fault = passwordTextFault(password.toString())) {
        sendError(res, 400, fault, "invalid_password");
        return;
    }
    const std::string address = normalisedEmail(email.toString().toStdString());
    // These outlive the block below, so the row is copied into them while the lock is held and the
    // hash can work on the copies after it is released.
    std::optional<std::string> userId, hash;
    bool confirmed = false;
    {
        auto lock = ctx.lockDb();
        auto st = ctx.db->prepare("SELECT id, password_hash, email_confirmed FROM users WHERE email = ?", address);
        if (st.step()) {
            userId = st.text(0);
            hash = st.text(1);
            confirmed = st.integer(2) != 0;
        }
    }
    // The slow hash runs without the lock, and also for unknown addresses so timing tells nothing.
    const bool ok = verifyPassword(password.toString().toStdString(), hash ? *hash : dummyHash) && userId;
    // In the condition above userId stands behind verifyPassword on purpose: && stops at the first
    // false, so the other order would skip the hash for unknown addresses. An unknown address and
    // a wrong password share this one answer.
    if (!ok) {
        sendError(res, 401, "Incorrect e-mail or password.", "invalid_credentials");
        return;
    }
    // Asked only after the password matched, so the state of an account is shown to nobody who
    // does not know its password.
    if (!confirmed) {
        sendJson(res, 403,
                 QJsonObject{{"code", "email_not_confirmed"},
                             {"message", "Confirm your e-mail address before signing in."}});
        return;
    }
    // The lock is declared before the transaction and is therefore released after it, since locals
    // are destroyed in reverse order. An early return or an exception thus ends the transaction
    // while the lock is still held.
    auto lock = ctx.lockDb();
    Transaction tx(*ctx.db);
    const std::string sessionId = "s-" + randomHex(12);
    ctx.db->run("INSERT INTO sessions(id, user_id, created_at) VALUES(?, ?, ?)", sessionId, *userId, ctx.clock.now());
    // issueTokens writes rows that refer to the session, so the session is inserted first. All
    // three rows become visible with the one commit.
    const TokenPair pair = issueTokens(ctx, sessionId);
    tx.commit();
    tokenAnswer(ctx, res, pair);
}

void handleRegister(ServerContext& ctx, const httplib::Request& req, httplib::Response& res)
{
    const auto body = readJsonObject(ctx, req, res);
    if (!body)
        return;
    // The helpers below set the error answer themselves and return nothing, so the first fault
    // found, in the order name, e-mail, password, terms, is the one reported.
    const auto name = requiredText(*body, "name", 100, res);
    if (!name)
        return;
    const auto email = emailField(*body, res);
    if (!email)
        return;
    const auto password = passwordField(*body, "password", res);
    if (!password)
        return;
    // Only the JSON value true counts as consent; the text "true", the number 1 and an absent
    // member are all refused.
    const auto terms = body->value("accepts_terms");
    if (!terms.isBool() || !terms.toBool()) {
        sendError(res, 422, "The terms of use must be accepted.", "terms_required");
        return;
    }
    // Hashed before the lock is taken, because other requests would have to wait for the database
    // while it runs.
    const std::string hash = hashPassword(*password, ctx.options.passwordIterations);

    auto lock = ctx.lockDb();
    Transaction tx(*ctx.db);
    // Looked up under the same lock as the insert below, so two registrations for one address
    // cannot both find it free.
    auto exists = ctx.db->prepare("SELECT 1 FROM users WHERE email = ?", *email);
    if (exists.step()) {
        sendError(res, 409, "An account with this e-mail address already exists.", "email_taken");
        return;
    }
    const std::string userId = "u-" + randomHex(8);
    const auto now = ctx.clock.now();
    // The account starts with the role 'user', which requireCreator refuses, and with
    // email_confirmed 0, which keeps handleLogin from opening a session until the address is
    // proved.
    ctx.db->run("INSERT INTO users(id, email, name, role, password_hash, email_confirmed, terms_accepted_at, "
                "terms_version, created_at) VALUES(?, ?, ?, 'user', ?, 0, ?, '1.0', ?)",
                userId, *email, name->toStdString(), hash, now, now);
    // Part of the same transaction as the account, so there is no stored account whose first token
    // is missing. The link goes out only after the commit and never points to a token that was not
    // stored.
    const std::string token = createMailToken(ctx, userId, "confirm");
    tx.commit();
    sendMailLink(ctx, *email, "confirm", publicBase(ctx, req) + "/auth/confirm?token=" + token, token);
    sendJson(res, 201, QJsonObject{{"message", "Account created. Check your inbox and confirm your e-mail address."}});
}

// Opened from the mail link in a browser, hence the HTML answers. Looking up the token, spending
// it and confirming the user happen in one transaction; opening the link a second time finds the
// token used and gets the 400 page.
void handleConfirm(ServerContext& ctx, const httplib::Request& req, httplib::Response& res)
{
    const std::string token = req.get_param_value("token");
    auto lock = ctx.lockDb();
    Transaction tx(*ctx.db);
    const auto userId = mailTokenUser(ctx, token, "confirm");
    if (!userId) {
        sendHtml(res, 400, "Link not valid", "<p>This confirmation link is not valid or has expired.</p>");
        return;
    }
    ctx.db->run("UPDATE mail_tokens SET used = 1 WHERE token_hash = ?", sha256Hex(token));
    ctx.db->run("UPDATE users SET email_confirmed = 1 WHERE id = ?", *userId);
    tx.commit();
    sendHtml(res, 200, "E-mail confirmed", "<p>Your e-mail address is confirmed. Go back to Dusklane and sign in.</p>");
}

// Reads the {email} body and, when `userQuery` finds a user for it, mails a fresh link of `purpose`. False when the
// body was refused (the answer is already set).
bool mailLinkToMatchingUser(ServerContext& ctx, const httplib::Request& req, httplib::Response& res,
                            const char* userQuery, const std::string& purpose, const std::string& linkPath)
{
    // userQuery must have one placeholder for the normalised address and return the user id in its
    // first column; linkPath must end where the token is to be appended.
    const auto body = readJsonObject(ctx, req, res);
    if (!body)
        return false;
    const auto email = emailField(*body, res);
    if (!email)
        return false;
    auto lock = ctx.lockDb();
    Transaction tx(*ctx.db);
    auto st = ctx.db->prepare(userQuery, *email);
    std::optional<std::string> token;
    // When no user matches, token stays empty and the function still returns true. The callers
    // then send their usual answer, which does not tell whether the address is known.
    if (st.step())
        token = createMailToken(ctx, st.text(0), purpose);
    tx.commit();
    if (token)
        sendMailLink(ctx, *email, purpose, publicBase(ctx, req) + linkPath + *token, *token);
    return true;
}

// The email_confirmed = 0 condition leaves confirmed accounts out: they get no new link, but the
// same answer.
void handleResend(ServerContext& ctx, const httplib::Request& req, httplib::Response& res)
{
    if (!mailLinkToMatchingUser(ctx, req, res, "SELECT id FROM users WHERE email = ? AND email_confirmed = 0",
                                "confirm", "/auth/confirm?token="))
        return;
    // The same answer whether or not the address has an account waiting for confirmation.
    sendJson(res, 200, QJsonObject{{"message", "If this address waits for confirmation, a new link was sent."}});
}

// Unconfirmed accounts are included here, unlike in handleResend, because following a reset link
// to its end confirms the address too.
void handleResetRequest(ServerContext& ctx, const httplib::Request& req, httplib::Response& res)
{
    if (!mailLinkToMatchingUser(ctx, req, res, "SELECT id FROM users WHERE email = ?", "reset",
                                "/auth/reset-password?token="))
        return;
    sendJson(res, 200, QJsonObject{{"message", "If an account exists for this address, a reset link was sent."}});
}

// Checks the token without spending it, so the page can be reloaded. It is used up when its form
// is posted, which handleReset receives as a url-encoded body.
void handleResetPage(ServerContext& ctx, const httplib::Request& req, httplib::Response& res)
{
    const std::string token = req.get_param_value("token");
    auto lock = ctx.lockDb();
    if (!mailTokenUser(ctx, token, "reset")) {
        sendHtml(res, 400, "Link not valid", "<p>This reset link is not valid or has expired.</p>");
        return;
    }
    // The token is 64 hex digits (checked above), so it is safe inside the attribute.
    sendHtml(res, 200, "Choose a new password",
             "<form method=\"post\" action=\"/auth/reset-password\">"
             "<input type=\"hidden\" name=\"token\" value=\"" +
                 token +
                 "\">"
                 "<p><label>New password (8 characters or more)<br><input type=\"password\" name=\"password\" "
                 "minlength=\"8\" maxlength=\"256\" required></label></p>"
                 "<p><button type=\"submit\">Change password</button></p></form>");
}

// JSON {"token", "password"} from a client, or the form of the reset page.
void handleReset(ServerContext& ctx, const httplib::Request& req, httplib::Response& res)
{
    // Compares the start only, so a header with a parameter such as "; charset=UTF-8" still counts
    // as a form. The result selects both how the body is read and whether the answers are HTML or
    // JSON.
    const bool fromForm = req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0;
    std::string token, password;
    bool wellFormed = true;
    if (fromForm) {
        // readJsonObject is not used for forms, so the size limit is applied here by hand, with
        // the same option.
        if (req.body.size() > ctx.options.maxJsonBytes) {
            sendError(res, 413, "The request body is too large.", "payload_too_large");
            return;
        }
        const QUrlQuery form(QString::fromStdString(req.body));
        // The token may go through QUrlQuery because mailTokenUser later refuses anything but hex
        // digits. The password may not, since its bytes must still be unchanged when isValidUtf8
        // looks at them.
        token = form.queryItemValue("token", QUrl::FullyDecoded).toStdString();
        const QByteArray sent = formValue(req.body, "password").value_or(QByteArray());
        wellFormed = sent.isValidUtf8();
        password = sent.toStdString();
    } else {
        const auto body = readJsonObject(ctx, req, res);
        if (!body)
            return;
        if (!body->value("token").isString() || !body->value("password").isString()) {
            sendError(res, 422, "The fields \"token\" and \"password\" must be texts.", "invalid_field");
            return;
        }
        token = body->value("token").toString().toStdString();
        const QString sent = body->value("password").toString();
        wellFormed = sent.isValidUtf16();
        password = sent.toStdString();
    }
    // Counted on the decoded text, in the unit passwordField uses, and not in bytes: eight letters
    // "é" are 16 bytes but 8 characters. For malformed input the number means nothing, but that
    // case is refused before it is used.
    const auto chars = QString::fromStdString(password).size();
    auto refuse = [&](int status, const std::string& message, const std::string& code) {
        if (fromForm)
            sendHtml(res, status, "Password not changed", "<p>" + htmlEscape(message) + "</p>");
        else
            sendError(res, status, message, code);
    };
    // Form bytes are tested as UTF-8 and JSON text as UTF-16, so the fault is only noted in
    // wellFormed above and answered here, in the format the sender expects.
    if (!wellFormed) {
        refuse(400, kMalformedPassword, "invalid_password");
        return;
    }
    if (holdsControlCharacter(QString::fromStdString(password))) {
        refuse(400, kControlInPassword, "invalid_password");
        return;
    }
    if (chars < kMinPassword || chars > kMaxPassword) {
        refuse(422, "The password must have between 8 and 256 characters.", "invalid_password");
        return;
    }
    const std::string hash = hashPassword(password, ctx.options.passwordIterations);
    auto lock = ctx.lockDb();
    Transaction tx(*ctx.db);
    // The token is checked under the same lock and transaction that spend it. Of two requests with
    // one link, the second finds used = 1 and is refused, although its hash was already computed.
    const auto userId = mailTokenUser(ctx, token, "reset");
    if (!userId) {
        refuse(400, "This reset link is not valid or has expired.", "invalid_token");
        return;
    }
    ctx.db->run("UPDATE mail_tokens SET used = 1 WHERE token_hash = ?", sha256Hex(token));
    // The link proves the address; every session signed in with the old password ends.
    ctx.db->run("UPDATE users SET password_hash = ?, email_confirmed = 1 WHERE id = ?", hash, *userId);
    // Revoking is enough without deleting tokens: authenticate and handleRefresh both ask for
    // revoked = 0.
    ctx.db->run("UPDATE sessions SET revoked = 1 WHERE user_id = ?", *userId);
    tx.commit();
    if (fromForm)
        sendHtml(res, 200, "Password changed", "<p>Your password was changed. Go back to Dusklane and sign in.</p>");
    else
        sendJson(res, 200, QJsonObject{{"message", "Your password was changed."}});
}

// Exchanges a refresh token for a new pair on the same session. The session must not be revoked,
// so a token from before a logout or password reset is refused even if its own row is unused.
void handleRefresh(ServerContext& ctx, const httplib::Request& req, httplib::Response& res)
{
    const auto body = readJsonObject(ctx, req, res);
    if (!body)
        return;
    const auto token = body->value("refresh_token");
    if (!token.isString() || token.toString().isEmpty()) {
        sendError(res, 422, "The field \"refresh_token\" must be a text.", "invalid_field");
        return;
    }
    auto lock = ctx.lockDb();
    Transaction tx(*ctx.db);
    const std::string digest = sha256Hex(token.toString().toStdString());
    auto st = ctx.db->prepare("SELECT r.session_id FROM refresh_tokens r JOIN sessions s ON s.id = r.session_id "
                              "WHERE r.token_hash = ? AND r.used = 0 AND r.expires_at > ? AND s.revoked = 0",
                              digest, ctx.clock.now());
    if (!st.step()) {
        sendError(res, 401, "The refresh token is not valid or has expired.", "invalid_refresh_token");
        return;
    }
    const std::string sessionId = st.text(0);
    // Rotation: the presented token is spent, whatever happens next.
    ctx.db->run("UPDATE refresh_tokens SET used = 1 WHERE token_hash = ?", digest);
    const TokenPair pair = issueTokens(ctx, sessionId);
    tx.commit();
    tokenAnswer(ctx, res, pair);
}

} // namespace

// Goes from the digest of the token to its session and on to the user. The role is read from the
// users table on each call, so a changed role counts from the next request on.
std::optional<AuthUser> authenticate(ServerContext& ctx, const httplib::Request& req, httplib::Response& res)
{
    const std::string token = bearerToken(req);
    if (token.empty()) {
        unauthorized(res, "Sign in first.", "unauthorized");
        return std::nullopt;
    }
    auto st = ctx.db->prepare("SELECT u.id, u.role, s.id, a.expires_at FROM access_tokens a "
                              "JOIN sessions s ON s.id = a.session_id JOIN users u ON u.id = s.user_id "
                              "WHERE a.token_hash = ? AND s.revoked = 0",
                              sha256Hex(token));
    if (!st.step()) {
        unauthorized(res, "The access token is not valid.", "invalid_token");
        return std::nullopt;
    }
    // The expiry is compared here and not in the query, so an expired token gets its own code,
    // "token_expired", and a client can tell that a refresh may help. A token whose expires_at
    // equals the present time is expired.
    if (st.integer(3) <= ctx.clock.now()) {
        unauthorized(res, "The access token has expired.", "token_expired");
        return std::nullopt;
    }
    return AuthUser{st.text(0), st.text(1), st.text(2)};
}

// Expects a user that authenticate returned. The caller must stop on false, because the 403 answer
// is then already set.
bool requireCreator(const AuthUser& user, httplib::Response& res)
{
    if (user.role == "creator" || user.role == "admin")
        return true;
    sendError(res, 403, "Only creators can do this.", "forbidden");
    return false;
}

// Only inserts, so access tokens issued earlier for the session keep working until they expire;
// spending the old refresh token is left to handleRefresh. The lifetimes are added to the clock
// value as plain counts: with a time of 1000 and a lifetime of 900, expires_at is 1900.
TokenPair issueTokens(ServerContext& ctx, const std::string& sessionId)
{
    TokenPair pair{randomHex(32), randomHex(32)};
    const auto now = ctx.clock.now();
    ctx.db->run("INSERT INTO access_tokens(token_hash, session_id, expires_at) VALUES(?, ?, ?)", sha256Hex(pair.access),
                sessionId, now + ctx.options.accessTokenTtl.count());
    ctx.db->run("INSERT INTO refresh_tokens(token_hash, session_id, expires_at) VALUES(?, ?, ?)",
                sha256Hex(pair.refresh), sessionId, now + ctx.options.refreshTokenTtl.count());
    return pair;
}

std::string createMailToken(ServerContext& ctx, const std::string& userId, const std::string& purpose)
{
    // Must run before the insert, or it would mark the new token as used too. Tokens of the other
    // purpose are left alone, so asking for a reset does not cancel an open confirmation link.
    ctx.db->run("UPDATE mail_tokens SET used = 1 WHERE user_id = ? AND purpose = ?", userId, purpose);
    const std::string token = randomHex(32);
    // The column used is not set here; mailTokenUser asks for used = 0, so this depends on the
    // default of the table.
    ctx.db->run("INSERT INTO mail_tokens(token_hash, user_id, purpose, expires_at) VALUES(?, ?, ?, ?)",
                sha256Hex(token), userId, purpose, ctx.clock.now() + ctx.options.mailTokenTtl.count());
    return token;
}

void sendMailLink(ServerContext& ctx, const std::string& email, const std::string& purpose, const std::string& link,
                  const std::string& token)
{
    // Any purpose other than "confirm" is logged as a password reset, so a third purpose would
    // need its own text here.
    ctx.log.line("Mail to " + email + " (" + (purpose == "confirm" ? "confirm the address" : "reset the password") +
                 "), no mail is sent; open: " + link);
    ctx.outbox.add(email,
                   QJsonObject{{"purpose", QString::fromStdString(purpose)},
                               {"link", QString::fromStdString(link)},
                               {"token", QString::fromStdString(token)}});
}

bool isValidEmail(const std::string& email)
{
    // Domain parts may hold "_": the application's own address check lets them through.
    static const std::regex pattern(R"(^[A-Za-z0-9._+-]+@([A-Za-z0-9_-]+\.)+[A-Za-z0-9_-]{2,24}$)");
    return email.size() <= 254 && std::regex_match(email, pattern);
}

// The result is the key under which accounts are stored and searched, so a change here would cut
// existing rows off from their owners. QString::toLower does not depend on the system locale.
std::string normalisedEmail(const std::string& email)
{
    return QString::fromStdString(email).trimmed().toLower().toStdString();
}

// The handlers keep a reference to ctx, which therefore has to outlive the server.
void addAuthRoutes(httplib::Server& server, ServerContext& ctx)
{
    // Compared against when the address is unknown, so a wrong address costs as long as a wrong password.
    auto dummyHash = std::make_shared<std::string>(hashPassword(randomHex(16), ctx.options.passwordIterations));

    // The shared pointer is copied into the handler and keeps the hash alive after this function
    // has returned. It is made once with the configured iteration count, since a different count
    // would make the two cases differ in time.
    server.Post("/auth/login", [&ctx, dummyHash](const httplib::Request& req, httplib::Response& res) {
        handleLogin(ctx, req, res, *dummyHash);
    });
    server.Post("/auth/register", [&ctx](const auto& req, auto& res) { handleRegister(ctx, req, res); });
    server.Get("/auth/confirm", [&ctx](const auto& req, auto& res) { handleConfirm(ctx, req, res); });
    server.Post("/auth/resend-confirmation", [&ctx](const auto& req, auto& res) { handleResend(ctx, req, res); });
    server.Post("/auth/reset-password-request",
                [&ctx](const auto& req, auto& res) { handleResetRequest(ctx, req, res); });
    server.Get("/auth/reset-password", [&ctx](const auto& req, auto& res) { handleResetPage(ctx, req, res); });
    server.Post("/auth/reset-password", [&ctx](const auto& req, auto& res) { handleReset(ctx, req, res); });
    server.Post("/auth/refresh", [&ctx](const auto& req, auto& res) { handleRefresh(ctx, req, res); });

    server.Get("/auth/me", [&ctx](const httplib::Request& req, httplib::Response& res) {
        auto lock = ctx.lockDb();
        const auto user = authenticate(ctx, req, res);
        if (!user)
            return;
        const auto obj = userById(*ctx.db, user->id);
        sendJson(res, 200, QJsonObject{{"user", obj ? *obj : QJsonObject()}});
    });

    server.Post("/auth/accept-terms", [&ctx](const httplib::Request& req, httplib::Response& res) {
        auto lock = ctx.lockDb();
        // Authentication comes before the body is read, so a caller without a valid token gets the
        // 401 and no remarks about the fields. The lock is taken even earlier, because
        // authenticate reads the database.
        const auto user = authenticate(ctx, req, res);
        if (!user)
            return;
        const auto body = readJsonObject(ctx, req, res);
        if (!body)
            return;
        const auto version = requiredText(*body, "version", 32, res);
        if (!version)
            return;
        Transaction tx(*ctx.db);
        const auto now = ctx.clock.now();
        ctx.db->run("UPDATE users SET terms_accepted_at = ?, terms_version = ? WHERE id = ?", now,
                    version->toStdString(), user->id);
        tx.commit();
        sendJson(res, 200,
                 QJsonObject{{"terms_accepted_at", QString::fromStdString(isoUtc(now))}, {"version", *version}});
    });

    server.Patch("/auth/profile", [&ctx](const httplib::Request& req, httplib::Response& res) {
        auto lock = ctx.lockDb();
        const auto user = authenticate(ctx, req, res);
        if (!user)
            return;
        const auto body = readJsonObject(ctx, req, res);
        if (!body)
            return;
        const auto name = requiredText(*body, "name", 100, res);
        if (!name)
            return;
        Transaction tx(*ctx.db);
        ctx.db->run("UPDATE users SET name = ? WHERE id = ?", name->toStdString(), user->id);
        tx.commit();
        // Read again after the commit, so the answer shows the stored name. A user that cannot be
        // found gives an empty object.
        const auto obj = userById(*ctx.db, user->id);
        sendJson(res, 200, QJsonObject{{"user", obj ? *obj : QJsonObject()}});
    });

    server.Post("/auth/logout", [&ctx](const httplib::Request& req, httplib::Response& res) {
        auto lock = ctx.lockDb();
        const auto user = authenticate(ctx, req, res);
        if (!user)
            return;
        Transaction tx(*ctx.db);
        // Ends this session only; other sessions of the same user stay signed in. The tokens are
        // deleted as well, so a later request with the old access token is told "invalid_token".
        ctx.db->run("UPDATE sessions SET revoked = 1 WHERE id = ?", user->sessionId);
        ctx.db->run("DELETE FROM access_tokens WHERE session_id = ?", user->sessionId);
        ctx.db->run("DELETE FROM refresh_tokens WHERE session_id = ?", user->sessionId);
        tx.commit();
        res.status = 204;
    });
}

} // namespace dusklane::devserver
