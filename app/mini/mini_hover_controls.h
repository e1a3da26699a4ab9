#pragma once

#include "kit/widgets/animation.h"

#include <QString>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>

namespace app::kit {
class TextLabel;
}

namespace app::catalogue {

// The small controls of the mini window. Each keeps a hovered flag, false when made, true while the pointer is
// over it; its colours follow the flag over a short animation.

// What they share: the hovered flag with its level animated over `duration`, and the action that a left click
// released inside the control runs. The control always takes the click.
class HoverPressable : public QWidget {
public:
    [[nodiscard]] bool isHovered() const { return m_hovered; }

protected:
    // With `riseOnlyWithAction`, a control without an action keeps its level at 0.
    HoverPressable(std::function<void()> action, std::chrono::milliseconds duration, bool riseOnlyWithAction,
                   QWidget* parent);

    [[nodiscard]] double hoverLevel() const { return m_hover.value(); }
    [[nodiscard]] bool hasAction() const { return static_cast<bool>(m_action); }
    // After the flag changed.
    virtual void hoverChanged(bool hovered) { static_cast<void>(hovered); }

    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setHovered(bool hovered);

    std::function<void()> m_action;
    std::chrono::milliseconds m_duration;
    bool m_riseOnlyWithAction;
    bool m_hovered = false;
    bool m_pressed = false;
    kit::Animation m_hover{0.0};
};

// A 26 × 26 glyph button (6 px corners, 13 px glyph) with a tooltip after the pointer rests 600 ms. The glyph is
// the accent when active; otherwise white while hovered in the danger style, grey else. Hovered, the background
// is red at 75 % in the danger style and a light grey otherwise. Colours change over 140 ms. A click runs the action.
class HoverIconButton : public HoverPressable {
    Q_OBJECT
public:
    static constexpr int kSize = 26;
    static constexpr std::chrono::milliseconds kTooltipDelay{600};

    HoverIconButton(QString glyph, QString tooltip, std::function<void()> action, bool active = false,
                    bool danger = false, QWidget* parent = nullptr);

    void setActive(bool active);
    void setTooltipText(const QString& tooltip);
    [[nodiscard]] bool isActive() const { return m_active; }
    [[nodiscard]] bool isDanger() const { return m_danger; }
    [[nodiscard]] QString tooltipText() const { return m_tooltip; }
    [[nodiscard]] QString glyph() const { return m_glyph; }
    // The colours as painted now.
    [[nodiscard]] QColor glyphColor() const;
    [[nodiscard]] QColor backgroundColor() const;
    [[nodiscard]] QSize sizeHint() const override { return {kSize, kSize}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void hoverChanged(bool hovered) override;

private:
    QString m_glyph;
    QString m_tooltip;
    bool m_active;
    bool m_danger;
    kit::Animation m_activeLevel{0.0};
    QTimer m_tooltipTimer;
};

// A row of a glyph (15 px) and a label (12 px, semibold), 6 px apart, the glyph first unless glyphAfter; the
// content sits at the start or the end of the row. White while hovered, grey otherwise (150 ms). The whole row
// takes the click and runs the action.
class HoverTextButton : public HoverPressable {
    Q_OBJECT
public:
    HoverTextButton(QString glyph, QString label, Qt::Alignment alignment, std::function<void()> action,
                    bool glyphAfter = false, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    [[nodiscard]] QString label() const { return m_label; }
    [[nodiscard]] QColor inkColor() const;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_glyph;
    QString m_label;
    Qt::Alignment m_alignment;
    bool m_glyphAfter;
};

// A row of the options menu: 14 px from the sides and 11 from top and bottom, the glyph (14 px, grey), 10 px
// apart the label (12 px, medium, white) taking the free width, then the trailing element when given. With an
// action, the pointer is the click cursor, hovering gives a light grey background (150 ms) and a click runs it;
// without one, clicks do nothing. The row always takes the click, so a click on it never reaches what is below.
class MenuRow : public HoverPressable {
    Q_OBJECT
public:
    MenuRow(QString glyph, QString label, QWidget* trailing = nullptr, std::function<void()> action = {},
            QWidget* parent = nullptr);

    void setLabel(const QString& label);
    [[nodiscard]] kit::TextLabel* labelWidget() const { return m_label; }
    [[nodiscard]] QWidget* trailing() const { return m_trailing; }
    using HoverPressable::hasAction;
    [[nodiscard]] QColor backgroundColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    kit::TextLabel* m_label = nullptr;
    QWidget* m_trailing = nullptr;
};

} // namespace app::catalogue
