/*
 * Account operations send a request through ApiClient, await the answer and turn a failure into a
 * returned text or false. Sign-in goes through selectCurrentUser, which picks the user's folder,
 * loads the per-user data and publishes the user last; clearSession undoes this. Both bump a
 * shared generation number and compare it after waiting, so work that was overtaken stops without
 * touching the newer session. Waiting code also holds a QPointer to the service, which may be gone
 * when it resumes.
 */
#include "services/accounts/auth_service.h"

#include "kit/core/clock.h"
#include "kit/core/failure.h"
#include "kit/core/json.h"
#include "kit/core/json_read.h"
#include "kit/core/log.h"
#include "services/accounts/user_storage.h"
#include "services/app/service_hooks.h"
#include "services/rest/api_client.h"
#include "services/settings/settings_controller.h"

#include <QPointer>

namespace app::services {

namespace {

// The fallback texts are shown when a refusal carries no text of its own; kNoTokens is for a
// successful login answer that lacks either token.
constexpr char kLoginFallback[] = "E-mail ou senha incorretos.";
constexpr char kNoTokens[] = "Token não recebido do servidor.";
constexpr char kRegisterFallback[] = "Erro ao registrar usuário.";
constexpr char kResendFallback[] = "Erro ao reenviar e-mail.";
constexpr char kResetFallback[] = "Erro ao solicitar recuperação de senha.";
constexpr char kTermsFallback[] = "Erro ao registrar aceite dos termos.";
constexpr char kTermsVersion[] = "1.0";

// The literals hold accented letters in UTF-8; reading them as Latin-1 would garble them.
QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// An answer without a body (or with the JSON null) counts as an object without members.
[[nodiscard]] bool hasNoBody(const ApiResponse& response)
{
    // In a JSON answer only null counts as no body. An empty JSON string is a body of the wrong
    // shape, so objectBody raises for it; in a plain answer the empty string means nothing was
    // sent.
    if (response.isJson) {
        return response.body.is_null();
    }
    return response.body.is_null() ||
        (response.body.is_string() && response.body.get_ref<const std::string&>().empty());
}

// The body as an object: none gives an empty one; any other shape raises (the caller's unexpected-error path).
[[nodiscard]] kit::Json objectBody(const ApiResponse& response)
{
    if (hasNoBody(response)) {
        return kit::Json::object();
    }
    if (!response.isJson || !response.body.is_object()) {
        throw kit::Failure(QStringLiteral("the answer is not a JSON object"));
    }
    return response.body;
}

// The server's `error`, else its `message` (when `readMessage`), else the built-in text. A member that is present
// but not a text raises.
[[nodiscard]] QString serverMessage(const kit::Json& body, bool readMessage, const char* fallback)
{
    // With {"error": "A", "message": "B"} the result is A; B is used only when there is no error
    // member and the caller reads messages.
    if (auto error = kit::optionalText(body, "error")) {
        return *error;
    }
    if (readMessage) {
        if (auto message = kit::optionalText(body, "message")) {
            return *message;
        }
    }
    return text(fallback);
}

} // namespace

AuthService& AuthService::instance()
{
    return kit::singleton<AuthService>();
}

AuthService::AuthService()
{
    // A renewal that failed has already dropped the tokens: end the session so the gate shows the sign-in page.
    connect(&ApiClient::instance(), &ApiClient::sessionExpired, this, [this] {
        // m_userId is tested too because it is set before m_currentUser, while the user's data is
        // still loading. The task is not awaited: a QCoro task starts at once and runs to its end
        // even when the returned object is dropped.
        if (m_currentUser || m_userId) {
            clearSession();
        }
    });
}

void AuthService::setSessionForTests(std::optional<UserModel> user, std::optional<QString> role)
{
    // The role goes in first, so listeners to the signal from setCurrentUser already see it.
    m_role = std::move(role);
    setCurrentUser(std::move(user));
}

void AuthService::setCurrentUser(std::optional<UserModel> user)
{
    m_currentUser = std::move(user);
    // Sent without comparing old and new values, so setting an equal user signals as well.
    emit currentUserChanged();
}

QCoro::Task<> AuthService::restoreSession()
{
    QPointer guard(this);
    ApiClient& api = ApiClient::instance();
    // Dropping the tokens does not end the restore: the token test below still decides between
    // local sign-out and asking the server.
    if (!SettingsController::instance().rememberMe()) {
        auto clearing = api.clearTokens();
        co_await std::move(clearing);
        if (!guard) {
            co_return;
        }
    }
    if (!api.accessToken()) {
        auto clearing = clearSession();
        co_await std::move(clearing);
        co_return;
    }
    auto fetching = fetchCurrentUser();
    co_await std::move(fetching);
}

QCoro::Task<> AuthService::fetchCurrentUser()
{
    auto selecting = selectCurrentUser();
    co_await std::move(selecting);
}

QCoro::Task<bool> AuthService::selectCurrentUser()
{
    QPointer guard(this);
    // Makes this the newest attempt. If it gets 5 and a sign-out then raises the number to 6, it
    // finds 5 != 6 when it resumes and returns false without changing the session.
    const quint64 generation = ++m_generation;
    m_userFolderFailed = false;
    // The guard is tested first, so m_generation is not read from a destroyed service.
    const auto current = [&] { return guard && m_generation == generation; };
    // Kept outside the try because co_await is not allowed in a catch block: the handler only
    // stores the text, and the session is cleared after it.
    QString error;
    try {
        auto asking = ApiClient::instance().get(QStringLiteral("/auth/me"));
        const ApiResponse response = co_await std::move(asking);
        if (!current()) {
            co_return false;
        }
        // Exactly 200 is accepted, so another success status such as 204 also ends the session.
        if (response.statusCode != 200) {
            auto clearing = clearSession();
            co_await std::move(clearing);
            co_return false;
        }
        if (!response.isJson || !response.body.is_object()) {
            throw kit::Failure(QStringLiteral("the answer is not a JSON object"));
        }
        // The user may be the whole answer or sit in a "user" member: {"id": "7"} and {"user":
        // {"id": "7"}} give the same id.
        kit::Json user = response.body;
        if (auto member = kit::optionalObject(response.body, "user")) {
            user = std::move(*member);
        }
        const std::optional<QString> id = kit::optionalText(user, "id");
        if (!id) {
            throw kit::Failure(QStringLiteral("the user has no text \"id\""));
        }
        const std::optional<QString> role = kit::optionalText(user, "role");
        // Built before m_role and m_userId change, so an exception here leaves both as they were
        // until the session is cleared.
        UserModel model = UserModel::fromJson(user);
        m_role = role;
        // For the same user with data already loaded, only the role and the model are refreshed.
        // The second test repeats the load when an earlier one for this id was cut short.
        if (id != m_userId || !m_userLoaded) {
            m_userId = id;
            // Lowered before the first wait, so an attempt that is overtaken leaves it false and
            // the next one loads again.
            m_userLoaded = false;
            try {
                auto selecting = UserStorage::instance().init(*id);
                co_await std::move(selecting);
            } catch (const std::exception& failure) {
                // Not the network's fault: the user must hear what to look at.
                if (guard) {
                    m_userFolderFailed = true;
                }
                kit::logLine(QStringLiteral("[UserStorage] A pasta do usuário não pode ser usada: ") +
                             kit::errorText(failure));
                // Goes to the outer handler, which clears the session; login then reads
                // m_userFolderFailed to choose its text.
                throw;
            }
            if (!current()) {
                co_return false;
            }
            auto loading = loadUserData(generation);
            co_await std::move(loading);
            if (!current()) {
                co_return false;
            }
            // loadUserData catches its own failures, so this is reached, and the user becomes
            // current, even when one of its steps failed.
            m_userLoaded = true;
        }
        // Comes last: listeners to the signal find the role, the folder and the id of this user in
        // place.
        setCurrentUser(std::move(model));
        co_return true;
    } catch (const std::exception& failure) {
        error = kit::errorText(failure);
    }
    // A failure of an overtaken attempt must not clear the session that replaced it.
    if (!current()) {
        co_return false;
    }
    kit::logLine(QStringLiteral("[AuthService] Erro ao buscar usuário atual: ") + error);
    auto clearing = clearSession();
    co_await std::move(clearing);
    co_return false;
}

QCoro::Task<> AuthService::clearSession()
{
    QPointer guard(this);
    // Raised before the wait, so a sign-in or data load still under way sees at its next check
    // that it is over.
    const quint64 generation = ++m_generation;
    auto clearing = ApiClient::instance().clearTokens();
    co_await std::move(clearing);
    // A sign-in that started meanwhile owns the session now.
    if (!guard || m_generation != generation) {
        co_return;
    }
    m_userId.reset();
    m_userLoaded = false;
    // Signals only when a user was current; clearing a session that is already signed out stays
    // silent.
    if (m_currentUser) {
        setCurrentUser(std::nullopt);
    }
    m_role.reset();
    UserStorage::instance().reset();
}

QCoro::Task<> AuthService::initUserControllers()
{
    // Uses the present generation without raising it: this joins the running session, and a later
    // sign-in or sign-out stops it.
    auto loading = loadUserData(m_generation);
    co_await std::move(loading);
}

QCoro::Task<> AuthService::loadUserData(quint64 generation)
{
    QPointer guard(this);
    const auto current = [&] { return guard && m_generation == generation; };
    try {
        auto settings = SettingsController::instance().loadUserSettings();
        co_await std::move(settings);
        ServiceHooks& hooks = ServiceHooks::instance();
        // Checked again before each hook, because the session may have ended during the previous
        // step; a hook that was not installed is skipped.
        if (current() && hooks.loadLibraryForCurrentUser) {
            auto library = hooks.loadLibraryForCurrentUser();
            co_await std::move(library);
        }
        if (current() && hooks.resetFavoritesForUser) {
            auto favorites = hooks.resetFavoritesForUser();
            co_await std::move(favorites);
        }
    } catch (const std::exception& failure) {
        // Not passed on: a failed step does not undo the sign-in.
        kit::logLine(QStringLiteral("[AuthService] Erro ao inicializar controllers por usuário: ") +
                     kit::errorText(failure));
    }
}

QCoro::Task<std::optional<QString>> AuthService::login(QString email, QString password)
{
    QPointer guard(this);
    try {
        kit::Json credentials{{"email", email}, {"password", password}};
        auto posting = ApiClient::instance().post(QStringLiteral("/auth/login"), std::move(credentials));
        const ApiResponse response = co_await std::move(posting);
        // Applies to refusals as well: an answer that is not a JSON object, such as an HTML error
        // page, ends in the general text.
        if (!response.isJson || !response.body.is_object()) {
            throw kit::Failure(QStringLiteral("the answer is not a JSON object"));
        }
        const kit::Json& body = response.body;
        if (response.isSuccess()) {
            const std::optional<QString> access = kit::optionalText(body, "access_token");
            const std::optional<QString> refresh = kit::optionalText(body, "refresh_token");
            // Both tokens are required before either is saved, so an incomplete answer leaves the
            // stored ones alone.
            if (!access || !refresh) {
                co_return text(kNoTokens);
            }
            // The tokens must be held before selectCurrentUser asks the server who the user is.
            auto saving = ApiClient::instance().saveTokens(*access, *refresh);
            co_await std::move(saving);
            if (!guard) {
                co_return std::nullopt;
            }
            auto selecting = selectCurrentUser();
            const bool signedIn = co_await std::move(selecting);
            // The tokens came but no session started (/auth/me refused or failed, or another sign-in or a sign-out
            // overtook this one): that is no success.
            if (!signedIn) {
                co_return text(guard && m_userFolderFailed ? kUserFolderError : kUnexpectedError);
            }
            co_return std::nullopt;
        }
        const auto code = body.find("code");
        // Tested before the server's text, because this result is a code for the caller to
        // compare, not a sentence to show.
        if (code != body.end() && code->is_string() && code->get_ref<const std::string&>() == "email_not_confirmed") {
            co_return text(kEmailNotConfirmed);
        }
        co_return serverMessage(body, true, kLoginFallback);
    } catch (const std::exception&) {
        // The failure's text may echo the request; the user sees the general sentence only.
    }
    co_return text(kUnexpectedError);
}

QCoro::Task<std::optional<QString>> AuthService::registerUser(QString name, QString email, QString password)
{
    // Becomes true only when the account was created and no confirmation was asked for; an
    // exception leaves it false and gives the general error.
    bool signInNow = false;
    try {
        kit::Json account{{"name", name}, {"email", email}, {"password", password}, {"accepts_terms", true}};
        auto posting = ApiClient::instance().post(QStringLiteral("/auth/register"), std::move(account));
        const ApiResponse response = co_await std::move(posting);
        const kit::Json body = objectBody(response);
        if (!response.isSuccess()) {
            co_return serverMessage(body, true, kRegisterFallback);
        }
        // An answer without a body or message gives an empty text, which matches neither phrase
        // below, so sign-in follows at once.
        const QString message = kit::optionalText(body, "message").value_or(QString()).toLower();
        // The message is in lower case by now, so "Verifique seu e-mail" matches, and "confirm"
        // also covers "confirmar" and "confirmação".
        if (message.contains(QStringLiteral("verifique seu e-mail")) || message.contains(QStringLiteral("confirm"))) {
            co_return text(kEmailConfirmationRequired);
        }
        signInNow = true;
    } catch (const std::exception&) { }
    if (!signInNow) {
        co_return text(kUnexpectedError);
    }
    auto signingIn = login(email, password);
    std::optional<QString> result = co_await std::move(signingIn);
    co_return result;
}

QCoro::Task<std::optional<QString>> AuthService::resendConfirmation(QString email)
{
    try {
        kit::Json address{{"email", email}};
        auto posting = ApiClient::instance().post(QStringLiteral("/auth/resend-confirmation"), std::move(address));
        const ApiResponse response = co_await std::move(posting);
        // The body is read only after a refusal, so a success with an unexpected body is still a
        // success.
        if (response.isSuccess()) {
            co_return std::nullopt;
        }
        co_return serverMessage(objectBody(response), true, kResendFallback);
    } catch (const std::exception&) { }
    co_return text(kUnexpectedError);
}

QCoro::Task<std::optional<QString>> AuthService::requestPasswordReset(QString email)
{
    try {
        kit::Json address{{"email", email}};
        auto posting = ApiClient::instance().post(QStringLiteral("/auth/reset-password-request"), std::move(address));
        const ApiResponse response = co_await std::move(posting);
        if (response.isSuccess()) {
            co_return std::nullopt;
        }
        // A refusal whose body is not an object raises in objectBody and ends in the general text;
        // one with no body gives kResetFallback.
        co_return serverMessage(objectBody(response), true, kResetFallback);
    } catch (const std::exception&) { }
    co_return text(kUnexpectedError);
}

QCoro::Task<std::optional<QString>> AuthService::acceptTerms()
{
    QPointer guard(this);
    try {
        kit::Json terms{{"version", kTermsVersion}};
        auto posting = ApiClient::instance().post(QStringLiteral("/auth/accept-terms"), std::move(terms));
        const ApiResponse response = co_await std::move(posting);
        if (response.isSuccess()) {
            // The time comes from this computer's clock, not from the answer. If the user signed
            // out meanwhile there is nothing to update, yet the acceptance still counts as a
            // success.
            if (guard && m_currentUser) {
                setCurrentUser(m_currentUser->copyWith(std::nullopt, std::optional<QDateTime>(kit::clock().now())));
            }
            co_return std::nullopt;
        }
        // Passes false, so a "message" member is ignored here and only "error" replaces the
        // fallback.
        co_return serverMessage(objectBody(response), false, kTermsFallback);
    } catch (const std::exception&) { }
    co_return text(kUnexpectedError);
}

QCoro::Task<bool> AuthService::updateProfile(QString name)
{
    QPointer guard(this);
    QString error;
    try {
        kit::Json profile{{"name", name}};
        auto patching = ApiClient::instance().patchProfile(std::move(profile));
        const ApiResponse response = co_await std::move(patching);
        // A refusal gives false without a log line; only an exception reaches the log below.
        if (!response.isSuccess()) {
            co_return false;
        }
        if (guard && m_currentUser) {
            setCurrentUser(m_currentUser->copyWith(name));
        }
        co_return true;
    } catch (const std::exception& failure) {
        error = kit::errorText(failure);
    }
    kit::logLine(QStringLiteral("[AuthService] Erro ao atualizar perfil: ") + error);
    co_return false;
}

QCoro::Task<> AuthService::logout()
{
    QPointer guard(this);
    try {
        // Sent before the local clearing, which deletes the tokens. The status is not read, so a
        // refusal signs out locally too.
        auto posting = ApiClient::instance().post(QStringLiteral("/auth/logout"));
        co_await std::move(posting);
    } catch (const std::exception&) {
        // Signed out locally all the same.
    }
    if (!guard) {
        co_return;
    }
    auto clearing = clearSession();
    co_await std::move(clearing);
}

} // namespace app::services
