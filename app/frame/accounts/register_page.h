/*
 * Declares a widget that keeps pointers to the parts of a four-step form, next to the controller
 * behind it. The accessors return those parts as stored, so other code can reach a single field or
 * button without searching the widget tree. Steps count from 0, as in StepProgressHeader::setStep,
 * which adds 1 for the text on screen. Outside callers act through submit() and continueIfValid();
 * the other actions are private or start from Qt's event handlers.
 */
#pragma once

#include "frame/accounts/register_form_controller.h"

#include <QList>
#include <QWidget>

namespace app::kit {
class TextLabel;
} // namespace app::kit

namespace app::frame {

// Forward declarations are enough because the page holds these types only by pointer. Code that
// calls into an accessor's result must include the header of that type itself.
class AccountButton;
class AccountField;
class AccountScreenHeader;
class CheckMark;
class ErrorBanner;
class FieldLabel;
class LinkText;
class PasswordRuleList;
class ResendSuccessNotice;
class ReviewSummaryCard;
class StepProgressHeader;
class StepSwitcher;
class VerifyEmailPanel;

// The sign-up wizard, pushed over the sign-in page as a full-window route: name, e-mail, password and review in
// one card, then either a signed-in user (the route closes itself) or the verify-your-email panel.
class RegisterPage : public QWidget {
    Q_OBJECT
public:
    explicit RegisterPage(QWidget* parent = nullptr);
    ~RegisterPage() override;

    // Dereferences without a check, so the pointer has to be set before the first call.
    [[nodiscard]] RegisterFormController& controller() const { return *m_controller; }
    [[nodiscard]] StepProgressHeader* progress() const { return m_progress; }
    [[nodiscard]] AccountField* nameField() const { return m_name; }
    [[nodiscard]] AccountField* emailField() const { return m_email; }
    [[nodiscard]] AccountField* confirmEmailField() const { return m_confirmEmail; }
    [[nodiscard]] AccountField* passwordField() const { return m_password; }
    [[nodiscard]] AccountField* confirmPasswordField() const { return m_confirmPassword; }
    [[nodiscard]] PasswordRuleList* ruleList() const { return m_rules; }
    [[nodiscard]] ReviewSummaryCard* review() const { return m_review; }
    [[nodiscard]] ErrorBanner* reviewBanner() const { return m_banner; }
    [[nodiscard]] QWidget* termsRow() const { return m_termsRow; }
    [[nodiscard]] CheckMark* termsBox() const { return m_termsBox; }
    [[nodiscard]] LinkText* termsLink() const { return m_termsLink; }
    [[nodiscard]] AccountButton* createButton() const { return m_create; }
    [[nodiscard]] AccountButton* backButton() const { return m_back; }
    [[nodiscard]] AccountButton* continueButton() const { return m_continue; }
    [[nodiscard]] QWidget* navigationRow() const { return m_navigation; }
    [[nodiscard]] LinkText* logInLink() const { return m_logIn; }
    [[nodiscard]] QWidget* wizardCard() const { return m_card; }
    [[nodiscard]] VerifyEmailPanel* verifyPanel() const { return m_verify; }
    // The step content shown (0..3).
    [[nodiscard]] QWidget* stepWidget(int step) const { return m_steps.value(step); }

    void submit();
    void continueIfValid();

protected:
    void changeEvent(QEvent* event) override;
    // Qt calls this only for objects on which the page was installed as a filter; returning true
    // keeps the event from the watched object.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Qt can deliver this more than once, each time the page is shown again.
    void showEvent(QShowEvent* event) override;

private:
    void focusFirstField();
    void retranslate();
    void apply();
    void showStep(int step, bool animated);
    void closeRoute();
    void onUserChanged();

    // The one pointer without a null default, so the constructor must give it a value.
    RegisterFormController* m_controller;
    AccountScreenHeader* m_header = nullptr;
    QWidget* m_card = nullptr;
    StepProgressHeader* m_progress = nullptr;
    StepSwitcher* m_switcher = nullptr;
    // Indexed by step. stepWidget() reads it with value(), which gives null for an index outside
    // the list.
    QList<QWidget*> m_steps;
    FieldLabel* m_nameLabel = nullptr;
    AccountField* m_name = nullptr;
    FieldLabel* m_emailLabel = nullptr;
    AccountField* m_email = nullptr;
    FieldLabel* m_confirmEmailLabel = nullptr;
    AccountField* m_confirmEmail = nullptr;
    FieldLabel* m_passwordLabel = nullptr;
    AccountField* m_password = nullptr;
    PasswordRuleList* m_rules = nullptr;
    FieldLabel* m_confirmPasswordLabel = nullptr;
    AccountField* m_confirmPassword = nullptr;
    ErrorBanner* m_banner = nullptr;
    ReviewSummaryCard* m_review = nullptr;
    QWidget* m_termsRow = nullptr;
    CheckMark* m_termsBox = nullptr;
    kit::TextLabel* m_termsBefore = nullptr;
    LinkText* m_termsLink = nullptr;
    kit::TextLabel* m_termsAfter = nullptr;
    AccountButton* m_create = nullptr;
    QWidget* m_navigation = nullptr;
    AccountButton* m_back = nullptr;
    AccountButton* m_continue = nullptr;
    kit::TextLabel* m_question = nullptr;
    LinkText* m_logIn = nullptr;
    // Its labels and buttons start with empty text and need setTexts().
    VerifyEmailPanel* m_verify = nullptr;
    // Starts at 0 to agree with StepProgressHeader, whose constructor fills the first segment
    // only.
    int m_shownStep = 0;
    ResendSuccessNotice* m_resendNotice = nullptr;
};

} // namespace app::frame
