#pragma once

#include "kit/widgets/animation.h"

#include <QAbstractButton>
#include <QPointer>

#include <functional>

class QGraphicsDropShadowEffect;

namespace app::kit {
class TextLabel;
}

namespace app::catalogue {

// The round button that enters mini mode: 48 px, a diagonal gradient from the accent at 80 % to the full accent,
// a faint light border and a black glyph of 20 px. Hovered, its shadow turns into an accent glow (200 ms), and the
// tooltip "Mini mode" shows 32 px above it.
class MiniModeButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kDiameter = 48;
    static constexpr int kTooltipGap = 32;

    explicit MiniModeButton(std::function<void()> action, QWidget* parent = nullptr);
    ~MiniModeButton() override;

    [[nodiscard]] bool isHovered() const { return m_hovered; }
    // The tooltip while shown (a child of the button's parent), else null.
    [[nodiscard]] QWidget* tooltip() const;
    [[nodiscard]] QColor shadowColor() const;
    [[nodiscard]] QSize sizeHint() const override { return {kDiameter, kDiameter}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setHovered(bool hovered);
    void showTooltip(bool shown);
    void applyShadow();

    bool m_hovered = false;
    kit::Animation m_hover{0.0};
    QGraphicsDropShadowEffect* m_shadow = nullptr;
    QPointer<kit::TextLabel> m_tooltip;
};

} // namespace app::catalogue
