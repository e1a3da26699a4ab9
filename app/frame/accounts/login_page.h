#pragma once

#include "frame/accounts/login_form_controller.h"

#include <QCoroTask>
#include <QWidget>

namespace app::kit {
class TextLabel;
} // namespace app::kit

namespace app::frame {

class AccountButton;
class AccountField;
class AccountScreenHeader;
class CheckMark;
class ErrorBanner;
class FieldLabel;
class LinkText;
class ResendSuccessNotice;

// The sign-in screen the root's gate shows while nobody is signed in: e-mail and password, the status box with
// "Resend email", remember me, the forgot-password dialog, the link to the sign-up wizard and the support footer,
// over the grid backdrop under the window's caption strip. A successful sign-in needs nothing here: the gate
// replaces the page.
class LoginPage : public QWidget {
    Q_OBJECT
public:
    explicit LoginPage(QWidget* parent = nullptr);
    ~LoginPage() override;

    [[nodiscard]] LoginFormController& controller() const { return *m_controller; }
    [[nodiscard]] AccountField* emailField() const { return m_email; }
    [[nodiscard]] AccountField* passwordField() const { return m_password; }
    [[nodiscard]] AccountButton* signInButton() const { return m_signIn; }
    [[nodiscard]] AccountButton* resendButton() const { return m_resend; }
    [[nodiscard]] ErrorBanner* statusBanner() const { return m_banner; }
    [[nodiscard]] QWidget* statusBox() const { return m_statusBox; }
    // The check box and its label (a tap on either flips remember-me).
    [[nodiscard]] QWidget* rememberRow() const { return m_rememberRow; }
    [[nodiscard]] CheckMark* rememberBox() const { return m_rememberBox; }
    // Visible while no keyring answers, so the session cannot be remembered.
    [[nodiscard]] kit::TextLabel* keyringNotice() const { return m_keyringNotice; }
    [[nodiscard]] LinkText* forgotLink() const { return m_forgot; }
    [[nodiscard]] LinkText* createAccountLink() const { return m_create; }
    [[nodiscard]] int cardPadding() const { return m_cardPadding; }

    // Opens the forgot-password dialog prefilled with the trimmed e-mail; a sent request shows the green message.
    QCoro::Task<> openForgotPassword();
    void signIn();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void retranslate();
    void apply();
    void toggleRememberMe();
    void openRegister();

    LoginFormController* m_controller;
    QWidget* m_content = nullptr;
    AccountScreenHeader* m_header = nullptr;
    QWidget* m_card = nullptr;
    QWidget* m_statusBox = nullptr;
    ErrorBanner* m_banner = nullptr;
    AccountButton* m_resend = nullptr;
    FieldLabel* m_emailLabel = nullptr;
    AccountField* m_email = nullptr;
    FieldLabel* m_passwordLabel = nullptr;
    AccountField* m_password = nullptr;
    QWidget* m_rememberRow = nullptr;
    CheckMark* m_rememberBox = nullptr;
    kit::TextLabel* m_rememberLabel = nullptr;
    kit::TextLabel* m_keyringNotice = nullptr;
    LinkText* m_forgot = nullptr;
    AccountButton* m_signIn = nullptr;
    kit::TextLabel* m_question = nullptr;
    LinkText* m_create = nullptr;
    int m_cardPadding = 40;
    ResendSuccessNotice* m_resendNotice = nullptr;
};

} // namespace app::frame
