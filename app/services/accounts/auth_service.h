#pragma once

#include "kit/core/singleton.h"
#include "services/accounts/user_model.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace app::services {

// The account service: restores the session at start, signs in and out, registers, asks for a new confirmation
// mail or a password reset, records the acceptance of the terms and renames the user. currentUser() is what the
// root's gates follow; a user becomes current only after that user's folder and per-user data (settings, library,
// personal imports, favourites) are loaded, and nothing a previous user's load brings in reaches the next one.
// The account operations never raise: none means success, otherwise a text to show, or one of the two result
// codes below. Tokens are kept only by ApiClient (in the secure store); nothing here logs a password or a token.
// UI thread only.
class AuthService : public QObject {
    Q_OBJECT
public:
    // Sign-in refused until the e-mail address is confirmed.
    static constexpr char kEmailNotConfirmed[] = "EMAIL_NOT_CONFIRMED";
    // The account was created and must be confirmed before sign-in.
    static constexpr char kEmailConfirmationRequired[] = "EMAIL_CONFIRMATION_REQUIRED";
    // No answer, or an answer that can't be read.
    static constexpr char kUnexpectedError[] = "Ocorreu um erro inesperado. Verifique sua conexão e tente novamente.";
    // The server accepted the sign-in but the user's folder on this computer cannot be made or used.
    static constexpr char kUserFolderError[] =
        "Não foi possível usar a pasta dos seus dados neste computador. Os detalhes estão no log do programa.";

    static AuthService& instance();

    // None while signed out.
    [[nodiscard]] const std::optional<UserModel>& currentUser() const { return m_currentUser; }
    // The "role" of the last /auth/me answer.
    [[nodiscard]] const std::optional<QString>& role() const { return m_role; }
    // The user whose folder and per-user data are loaded.
    [[nodiscard]] const std::optional<QString>& userId() const { return m_userId; }
    [[nodiscard]] bool isLoggedIn() const { return m_currentUser.has_value(); }
    [[nodiscard]] bool isAdmin() const { return m_role == QLatin1String("admin"); }
    // Admins and creators (the creator panel).
    [[nodiscard]] bool isCreator() const { return isAdmin() || m_role == QLatin1String("creator"); }

    // Start-up step 3: drops the stored tokens when remember-me is off, then asks /auth/me when a token is held,
    // else signs out locally.
    QCoro::Task<> restoreSession();
    // GET /auth/me. 200: selects the user's folder and loads the per-user data when the user changed, then sets
    // currentUser. Any other answer or any failure: clearSession.
    QCoro::Task<> fetchCurrentUser();
    // Local sign-out: tokens deleted, currentUser none, the user's folder unselected.
    QCoro::Task<> clearSession();
    // Settings, then library and personal imports, then favourites of the current folder; a failure is logged and
    // skips the later steps.
    QCoro::Task<> initUserControllers();

    // The e-mail and the password are sent as given. Success means a user is signed in.
    QCoro::Task<std::optional<QString>> login(QString email, QString password);
    // Creates the account; kEmailConfirmationRequired when the server asks for a confirmation, otherwise signs in
    // at once and gives the result of login. (The operation is named `register` elsewhere; that is a keyword here.)
    QCoro::Task<std::optional<QString>> registerUser(QString name, QString email, QString password);
    QCoro::Task<std::optional<QString>> resendConfirmation(QString email);
    QCoro::Task<std::optional<QString>> requestPasswordReset(QString email);
    // Terms version "1.0"; on success the current user carries the acceptance time (now).
    QCoro::Task<std::optional<QString>> acceptTerms();
    // True when the server took the name; the current user then carries it.
    QCoro::Task<bool> updateProfile(QString name);
    // Tells the server (its outcome is ignored), then clearSession.
    QCoro::Task<> logout();

    // Tests of the gates and the shell: a signed-in user with a role (no folder, no tokens), or none.
    void setSessionForTests(std::optional<UserModel> user, std::optional<QString> role);

signals:
    // After every change of currentUser (sign-in, sign-out, another user, new name, terms accepted).
    void currentUserChanged();

private:
    friend AuthService& app::kit::singleton<AuthService>();
    AuthService();

    void setCurrentUser(std::optional<UserModel> user);
    // fetchCurrentUser; true when this call made the answer's user the current user.
    QCoro::Task<bool> selectCurrentUser();
    // Runs initUserControllers for the session `generation`; stops between steps once it is over.
    QCoro::Task<> loadUserData(quint64 generation);

    std::optional<UserModel> m_currentUser;
    std::optional<QString> m_role;
    std::optional<QString> m_userId;
    // m_userId's folder and data are loaded (not merely being loaded).
    bool m_userLoaded = false;
    // The last selectCurrentUser failed on the user's folder, not on the server.
    bool m_userFolderFailed = false;
    // Bumped by every sign-in attempt and sign-out: a continuation of an older one changes nothing.
    quint64 m_generation = 0;
};

} // namespace app::services
