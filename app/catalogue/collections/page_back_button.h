#pragma once

#include <QWidget>

#include <functional>

namespace app::catalogue {

// The back button of the pushed catalogue pages: a 24-pixel back arrow in a 48-pixel round button (a faint
// circle while hovered or pressed) that points the other way in right-to-left text. A click, Enter or Space runs
// the action.
class PageBackButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSize = 48;
    static constexpr int kGlyphPx = 24;

    explicit PageBackButton(std::function<void()> onPressed, QWidget* parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override { return {kSize, kSize}; }
    [[nodiscard]] bool isMirrored() const { return layoutDirection() == Qt::RightToLeft; }
    void click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    std::function<void()> m_onPressed;
    bool m_hovered = false;
    bool m_pressed = false;
    // Only focus reached by the keyboard is shown (not the focus a page hands its first control).
    bool m_keyboardFocus = false;
};

} // namespace app::catalogue
