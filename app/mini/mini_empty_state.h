#pragma once

#include <QAbstractButton>
#include <QWidget>

#include <functional>

namespace app::kit {
class TextLabel;
}

namespace app::catalogue {

// What the mini window shows with nothing to show: a 16:9 dark grey box with a grey glyph, "No wallpaper selected",
// a line of help, and an outlined "Open Library" button that runs the open-library action.
class MiniEmptyState : public QWidget {
    Q_OBJECT
public:
    explicit MiniEmptyState(std::function<void()> openLibrary, QWidget* parent = nullptr);

    [[nodiscard]] kit::TextLabel* titleLabel() const { return m_title; }
    [[nodiscard]] kit::TextLabel* textLabel() const { return m_text; }
    [[nodiscard]] QAbstractButton* openLibraryButton() const { return m_button; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    kit::TextLabel* m_title = nullptr;
    kit::TextLabel* m_text = nullptr;
    QAbstractButton* m_button = nullptr;
};

} // namespace app::catalogue
