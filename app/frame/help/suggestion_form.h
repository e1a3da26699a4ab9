#pragma once

#include <QWidget>

class QPlainTextEdit;
class QPushButton;

namespace app::services {
class HelpController;
} // namespace app::services

namespace app::kit {
class CrossFadeStack;
class TextLabel;
} // namespace app::kit

namespace app::frame {

// The help page's suggestion box: a free text bound to the help controller, the note with the support address,
// and "Send Suggestion", which becomes "Opening email client..." while the prepared mail is being opened.
class SuggestionForm : public QWidget {
    Q_OBJECT
public:
    explicit SuggestionForm(services::HelpController& controller, QWidget* parent = nullptr);

    void retranslate();
    [[nodiscard]] QPlainTextEdit* field() const { return m_field; }
    [[nodiscard]] QPushButton* sendButton() const { return m_send; }
    [[nodiscard]] QWidget* sendingBox() const { return m_sending; }
    [[nodiscard]] kit::TextLabel* note() const { return m_note; }

private:
    void followSending(bool sending);

    services::HelpController& m_controller;
    QPlainTextEdit* m_field = nullptr;
    kit::TextLabel* m_note = nullptr;
    kit::CrossFadeStack* m_action = nullptr;
    QPushButton* m_send = nullptr;
    QWidget* m_sending = nullptr;
    kit::TextLabel* m_sendingText = nullptr;
};

} // namespace app::frame
