#pragma once

#include "kit/widgets/overlay_host.h"

#include <QAbstractButton>
#include <QCoroTask>

namespace app::kit {
class TextLabel;
} // namespace app::kit

namespace app::frame {

class AccountButton;
class AccountField;
class ErrorBanner;

// The dialog that asks the server to mail password-reset instructions. It ends with the trimmed e-mail address
// (a QString) when the request was accepted, and without a result on Cancel, the close button or the barrier.
class ForgotPasswordDialog : public kit::OverlayDialog {
    Q_OBJECT
public:
    explicit ForgotPasswordDialog(const QString& email, QWidget* parent = nullptr);

    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] const std::optional<QString>& errorText() const { return m_errorText; }
    [[nodiscard]] AccountField* emailField() const { return m_email; }
    [[nodiscard]] AccountButton* sendButton() const { return m_send; }
    [[nodiscard]] AccountButton* cancelButton() const { return m_cancel; }
    [[nodiscard]] QAbstractButton* closeButton() const { return m_close; }
    [[nodiscard]] ErrorBanner* banner() const { return m_banner; }

    QCoro::Task<> send();

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void retranslate();
    void apply();

    bool m_busy = false;
    std::optional<QString> m_errorText;
    bool m_validatorFailed = false;
    kit::TextLabel* m_title = nullptr;
    kit::TextLabel* m_explanation = nullptr;
    ErrorBanner* m_banner = nullptr;
    AccountField* m_email = nullptr;
    AccountButton* m_cancel = nullptr;
    AccountButton* m_send = nullptr;
    QAbstractButton* m_close = nullptr;
};

} // namespace app::frame
