#pragma once

#include <QWidget>

class QToolButton;

namespace app::services {
class HelpController;
} // namespace app::services

namespace app::kit {
class TextLabel;
} // namespace app::kit

namespace app::frame {

class ContactOptionList;
class PageHeader;
class SuggestionForm;

// "Help & Suggestions": the contact options, the tips for support requests and the suggestion form, with a help
// controller of its own. Page 5 of the shell, and the content of the full-screen help route, where its header
// has a close button that pops the route.
class HelpPage : public QWidget {
    Q_OBJECT
public:
    explicit HelpPage(QWidget* parent = nullptr);

    [[nodiscard]] services::HelpController& controller() const { return *m_controller; }
    [[nodiscard]] ContactOptionList* contactOptions() const { return m_options; }
    [[nodiscard]] SuggestionForm* suggestionForm() const { return m_form; }
    [[nodiscard]] PageHeader* header() const { return m_header; }
    // The close button; shown only while this page's route can be popped.
    [[nodiscard]] QToolButton* closeButton() const { return m_close; }
    [[nodiscard]] bool canClose() const;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void close();

    services::HelpController* m_controller;
    PageHeader* m_header = nullptr;
    QToolButton* m_close = nullptr;
    ContactOptionList* m_options = nullptr;
    kit::TextLabel* m_caption = nullptr;
    kit::TextLabel* m_tipsTitle = nullptr;
    kit::TextLabel* m_tipOne = nullptr;
    kit::TextLabel* m_tipTwo = nullptr;
    SuggestionForm* m_form = nullptr;
};

} // namespace app::frame
