#pragma once

#include <QCoroTask>
#include <QWidget>

namespace app::kit {
class TextLabel;
} // namespace app::kit

namespace app::frame {

class AccountButton;
class CheckMark;

// The page the root's gate shows while the signed-in user has not accepted the terms of use: read them in the
// browser, tick the confirmation and accept, or cancel and sign out. No caption strip and no scrolling.
class TermsGatePage : public QWidget {
    Q_OBJECT
public:
    explicit TermsGatePage(QWidget* parent = nullptr);

    [[nodiscard]] bool isAccepted() const { return m_accepted; }
    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] QWidget* confirmationRow() const { return m_row; }
    [[nodiscard]] CheckMark* confirmationBox() const { return m_box; }
    [[nodiscard]] AccountButton* readButton() const { return m_read; }
    [[nodiscard]] AccountButton* signOutButton() const { return m_signOut; }
    [[nodiscard]] AccountButton* acceptButton() const { return m_accept; }

    void toggleAccepted();
    QCoro::Task<> accept();
    QCoro::Task<> signOut();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void retranslate();
    void apply();

    bool m_accepted = false;
    bool m_busy = false;
    kit::TextLabel* m_title = nullptr;
    kit::TextLabel* m_explanation = nullptr;
    AccountButton* m_read = nullptr;
    QWidget* m_row = nullptr;
    CheckMark* m_box = nullptr;
    kit::TextLabel* m_confirmation = nullptr;
    AccountButton* m_signOut = nullptr;
    AccountButton* m_accept = nullptr;
};

} // namespace app::frame
