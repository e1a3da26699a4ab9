#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace app::frame {

// The status the login and register form controllers set after a confirmation mail was sent again.
inline constexpr char kResendSuccess[] = "RESEND_SUCCESS";

// The logic of one sign-in form: the two fields' texts, the busy flags, the status box and the e-mail's touched
// flag. The page writes the fields' texts here and redraws on changed(). The password is dropped with the
// controller and never logged. UI thread only.
class LoginFormController : public QObject {
    Q_OBJECT
public:
    explicit LoginFormController(QObject* parent = nullptr);
    ~LoginFormController() override;

    void setEmail(const QString& email) { m_email = email; }
    void setPassword(const QString& password) { m_password = password; }
    [[nodiscard]] const QString& email() const { return m_email; }

    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] bool isResending() const { return m_isResending; }
    [[nodiscard]] bool showResend() const { return m_showResend; }
    [[nodiscard]] bool obscurePassword() const { return m_obscurePassword; }
    [[nodiscard]] const std::optional<QString>& status() const { return m_status; }
    [[nodiscard]] bool emailTouched() const { return m_emailTouched; }
    // The text of the status box: the fixed Portuguese sentence for a not-confirmed account, nothing for none or
    // a sent mail, any other status as it is.
    [[nodiscard]] std::optional<QString> displayedStatus() const;

    // The form validators' messages of the last Sign In (none when that field passed).
    [[nodiscard]] const std::optional<QString>& emailValidatorError() const { return m_emailValidatorError; }
    [[nodiscard]] const std::optional<QString>& passwordValidatorError() const { return m_passwordValidatorError; }

    [[nodiscard]] bool isEmailValid() const;
    // Runs the form validators with the messages of the current language; true when both pass.
    bool validate(const QString& emailError, const QString& passwordError);

    // Validates, then signs in with the trimmed e-mail and the password as typed.
    QCoro::Task<> signIn(QString emailError, QString passwordError);
    QCoro::Task<> resendConfirmation();
    void togglePasswordVisibility();
    void markEmailTouched();
    // The status after the success snack bar: none, without a notification.
    void clearStatusQuietly() { m_status.reset(); }
    // Tells the page to redraw (the remember-me box follows the setting).
    void notify() { emit changed(); }

    static constexpr char kNotConfirmedSentence[] = "Você precisa confirmar seu e-mail antes de fazer login.";

signals:
    void changed();

private:
    QString m_email;
    QString m_password;
    bool m_isLoading = false;
    bool m_isResending = false;
    bool m_showResend = false;
    bool m_obscurePassword = true;
    std::optional<QString> m_status;
    bool m_emailTouched = false;
    std::optional<QString> m_emailValidatorError;
    std::optional<QString> m_passwordValidatorError;
};

} // namespace app::frame
