#pragma once

#include <QWidget>

#include <functional>

class QPushButton;

namespace app::kit {
class TextLabel;
}

namespace app::catalogue {

// What the drop zone shows for an empty queue: a round 48 x 48 glyph badge (110 % and another glyph while files
// are dragged over, 200 ms), the heading, the line of limits and the outlined "BROWSE FILES" button.
class UploadDropPrompt : public QWidget {
    Q_OBJECT
public:
    explicit UploadDropPrompt(std::function<void()> onBrowse, QWidget* parent = nullptr);

    void setHovering(bool hovering);
    [[nodiscard]] bool hovering() const { return m_hovering; }
    [[nodiscard]] kit::TextLabel* heading() const { return m_heading; }
    [[nodiscard]] kit::TextLabel* line() const { return m_line; }
    [[nodiscard]] QPushButton* browseButton() const { return m_browse; }
    // The badge's scale now (1 normally, 1.1 while hovering).
    [[nodiscard]] double badgeScale() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    bool m_hovering = false;
    QWidget* m_badge = nullptr;
    kit::TextLabel* m_heading = nullptr;
    kit::TextLabel* m_line = nullptr;
    QPushButton* m_browse = nullptr;
};

} // namespace app::catalogue
