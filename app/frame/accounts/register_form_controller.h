#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace app::frame {

// The logic of one sign-up wizard: the five fields' texts, the step and its direction, the busy flags, the status
// of the review step, the verify-your-email state and the touched flags. The page writes the fields' texts here and
// redraws on changed(); stepChanged() drives the step switch. The passwords go with the controller and are never
// logged. UI thread only.
class RegisterFormController : public QObject {
    Q_OBJECT
public:
    explicit RegisterFormController(QObject* parent = nullptr);
    ~RegisterFormController() override;

    // Field texts; each setter is the field's change listener (touched flag, then a notification).
    void setName(const QString& text);
    void setEmail(const QString& text);
    void setConfirmEmail(const QString& text);
    void setPassword(const QString& text);
    void setConfirmPassword(const QString& text);
    void markEmailTouched();
    void markConfirmEmailTouched();
    void markPasswordTouched();
    void markConfirmPasswordTouched();

    [[nodiscard]] const QString& name() const { return m_name; }
    [[nodiscard]] const QString& email() const { return m_email; }
    [[nodiscard]] const QString& confirmEmail() const { return m_confirmEmail; }
    [[nodiscard]] const QString& password() const { return m_password; }
    [[nodiscard]] const QString& confirmPassword() const { return m_confirmPassword; }

    [[nodiscard]] int step() const { return m_step; }
    [[nodiscard]] bool forward() const { return m_forward; }
    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] bool isResending() const { return m_isResending; }
    [[nodiscard]] bool obscurePassword() const { return m_obscurePassword; }
    [[nodiscard]] bool obscureConfirm() const { return m_obscureConfirm; }
    [[nodiscard]] bool agreedToTerms() const { return m_agreedToTerms; }
    [[nodiscard]] const std::optional<QString>& status() const { return m_status; }
    [[nodiscard]] bool awaitingConfirmation() const { return m_awaitingConfirmation; }
    [[nodiscard]] bool emailTouched() const { return m_emailTouched; }
    [[nodiscard]] bool confirmEmailTouched() const { return m_confirmEmailTouched; }
    [[nodiscard]] bool passwordTouched() const { return m_passwordTouched; }
    [[nodiscard]] bool confirmPasswordTouched() const { return m_confirmPasswordTouched; }

    // Password rules, on the text as typed.
    [[nodiscard]] bool hasMinLength() const;
    [[nodiscard]] bool hasUppercase() const;
    [[nodiscard]] bool hasSpecialCharacter() const;
    [[nodiscard]] bool passwordRulesMet() const;
    [[nodiscard]] bool passwordsMatch() const;
    [[nodiscard]] bool isEmailValid() const;
    [[nodiscard]] bool emailsMatch() const;
    [[nodiscard]] bool isStepValid(int step) const;

    // The 29 characters that count as special.
    static constexpr char16_t kSpecialCharacters[] = u"!@#$%^&*(),.?\":{}|<>-_=+[]\\;/";
    [[nodiscard]] static bool hasMinLength(const QString& password);
    [[nodiscard]] static bool hasUppercase(const QString& password);
    [[nodiscard]] static bool hasSpecialCharacter(const QString& password);

    void nextStep();
    void previousStep();
    void goToStep(int step);

    QCoro::Task<> submit(QString termsMessage, QString mismatchMessage);
    QCoro::Task<> resendConfirmation();
    void toggleTerms();
    void togglePasswordVisibility();
    void toggleConfirmVisibility();
    void clearStatusQuietly() { m_status.reset(); }

signals:
    void changed();
    void stepChanged(int step);

private:
    void setStep(int step, bool forward);

    QString m_name;
    QString m_email;
    QString m_confirmEmail;
    QString m_password;
    QString m_confirmPassword;
    int m_step = 0;
    bool m_forward = true;
    bool m_isLoading = false;
    bool m_isResending = false;
    bool m_obscurePassword = true;
    bool m_obscureConfirm = true;
    bool m_agreedToTerms = false;
    std::optional<QString> m_status;
    bool m_awaitingConfirmation = false;
    bool m_emailTouched = false;
    bool m_confirmEmailTouched = false;
    bool m_passwordTouched = false;
    bool m_confirmPasswordTouched = false;
};

} // namespace app::frame
