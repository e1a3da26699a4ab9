/*
 * Provides three self-painted clickable widgets: a square icon button, an icon with text, and a
 * menu row. In each of them entering and leaving drive a hover animation, whose value changes
 * trigger repaints, and the paint code derives its colours from the current value. A click is a
 * left press remembered in a flag and a release inside the widget, which then runs the stored
 * action. That action is copied to a local first, because running it may destroy the widget that
 * holds it.
 */
#include "catalogue/mini_hover_controls.h"

#include "kit/fonts.h"
#include "kit/palette.h"
#include "kit/text_label.h"
#include "kit/theme.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace app::catalogue {

namespace {
using namespace std::chrono_literals;

constexpr auto kIconHover = 140ms;
constexpr auto kTextHover = 150ms;
constexpr double kHoverGrey = 0.08;

QColor grey()
{
    return kit::theme().color(kit::ColorToken::TextSecondary);
}
QColor white()
{
    return kit::theme().color(kit::ColorToken::TextPrimary);
}
QColor lightGreyFill()
{
    return kit::palette::withOpacity(kit::palette::kWhite, kHoverGrey);
}

// Qt sends the release to the widget that took the press, even when the pointer has left it.
// Testing the position lets the user cancel a click by dragging away.
bool insideRelease(QWidget* widget, QMouseEvent* event)
{
    return event->button() == Qt::LeftButton && widget->rect().contains(event->position().toPoint());
}
} // namespace

HoverIconButton::HoverIconButton(QString glyph, QString tooltip, std::function<void()> action, bool active,
                                 bool danger, QWidget* parent)
    : QWidget(parent), m_glyph(std::move(glyph)), m_tooltip(std::move(tooltip)), m_action(std::move(action)),
      m_active(active), m_danger(danger)
{
    setFixedSize(kSize, kSize);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // The animations are members and also children. Members are destroyed before the QWidget base
    // and leave its child list as they go, so they are not deleted a second time.
    m_hover.setParent(this);
    m_activeLevel.setParent(this);
    // Jumping instead of animating makes a button that is created active appear so from its first
    // paint.
    m_activeLevel.jumpTo(active ? 1.0 : 0.0);
    for (kit::Animation* animation : {&m_hover, &m_activeLevel}) {
        connect(animation, &kit::Animation::valueChanged, this, qOverload<>(&QWidget::update));
    }
    connect(&kit::theme(), &kit::Theme::changed, this, qOverload<>(&QWidget::update));
    m_tooltipTimer.setSingleShot(true);
    m_tooltipTimer.setInterval(kTooltipDelay);
    // The text is read when the timer fires, so a tooltip changed during the delay shows its new
    // wording. It opens 6 px below the middle of the button.
    connect(&m_tooltipTimer, &QTimer::timeout, this, [this] {
        if (m_hovered && !m_tooltip.isEmpty()) {
            QToolTip::showText(mapToGlobal(QPoint(width() / 2, height() + 6)), m_tooltip, this);
        }
    });
}

void HoverIconButton::setActive(bool active)
{
    // Setting the same state again must not restart a running animation.
    if (active == m_active) {
        return;
    }
    m_active = active;
    m_activeLevel.animateTo(active ? 1.0 : 0.0, kIconHover, kit::curves::easeInOut());
}

void HoverIconButton::setTooltipText(const QString& tooltip)
{
    m_tooltip = tooltip;
}

void HoverIconButton::setHovered(bool hovered)
{
    if (hovered == m_hovered) {
        return;
    }
    m_hovered = hovered;
    m_hover.animateTo(hovered ? 1.0 : 0.0, kIconHover, kit::curves::easeInOut());
    if (hovered) {
        m_tooltipTimer.start();
    } else {
        // Stopping the timer drops a tooltip that is still pending. hideText() closes one that is
        // already showing, whichever widget opened it, so the early return above also keeps
        // repeated calls from closing another widget's tooltip.
        m_tooltipTimer.stop();
        QToolTip::hideText();
    }
}

// Two mixes in turn: hover moves only a danger button from grey to white, then the active level
// pulls the result towards the accent. At full active level the accent wins whatever the hover
// value is.
QColor HoverIconButton::glyphColor() const
{
    const QColor idle = kit::mixColor(grey(), white(), m_danger ? m_hover.value() : 0.0);
    return kit::mixColor(idle, kit::theme().accent(), m_activeLevel.value());
}

QColor HoverIconButton::backgroundColor() const
{
    const QColor full = m_danger ? kit::palette::withOpacity(kit::palette::kRed, 0.75) : lightGreyFill();
    // The start colour is the full colour with zero alpha, so the fade changes opacity alone and
    // does not pass through another hue.
    QColor none = full;
    none.setAlpha(0);
    return kit::mixColor(none, full, m_hover.value());
}

void HoverIconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(backgroundColor());
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
    painter.setFont(kit::iconFont(13));
    painter.setPen(glyphColor());
    painter.drawText(rect(), Qt::AlignCenter, kit::materialIcon(m_glyph));
}

void HoverIconButton::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    setHovered(true);
}

void HoverIconButton::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    setHovered(false);
}

void HoverIconButton::mousePressEvent(QMouseEvent* event)
{
    // Assigned on each press, so pressing another button clears an earlier left press. Accepting
    // the event keeps it from going on to the parent widget.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void HoverIconButton::mouseReleaseEvent(QMouseEvent* event)
{
    const bool run = m_pressed && insideRelease(this, event);
    // Reset before the action runs, because the member may be gone afterwards.
    m_pressed = false;
    event->accept();
    if (run && m_action) {
        // The action may delete this button (a rebuild): nothing of it is used afterwards.
        auto action = m_action;
        action();
    }
}

HoverTextButton::HoverTextButton(QString glyph, QString label, Qt::Alignment alignment, std::function<void()> action,
                                 bool glyphAfter, QWidget* parent)
    : QWidget(parent), m_glyph(std::move(glyph)), m_label(std::move(label)), m_alignment(alignment),
      m_action(std::move(action)), m_glyphAfter(glyphAfter)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_hover.setParent(this);
    connect(&m_hover, &kit::Animation::valueChanged, this, qOverload<>(&QWidget::update));
    // A new theme can bring other font metrics, and the size hint depends on them; a repaint alone
    // would leave the old size.
    connect(&kit::theme(), &kit::Theme::changed, this, [this] {
        updateGeometry();
        update();
    });
}

void HoverTextButton::setLabel(const QString& label)
{
    m_label = label;
    updateGeometry();
    update();
}

QColor HoverTextButton::inkColor() const
{
    return kit::mixColor(grey(), white(), m_hover.value());
}

QSize HoverTextButton::sizeHint() const
{
    const QFontMetrics metrics(kit::theme().font(12, 600));
    // Icon 15, gap 6, then the text: a 60 px label asks for 81 px. The font and these numbers have
    // to match paintEvent(), or the label is cut or misplaced.
    const int width = 15 + 6 + metrics.horizontalAdvance(m_label);
    return {width, std::max(20, metrics.height() + 4)};
}

void HoverTextButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = kit::theme().font(12, 600);
    const int textWidth = QFontMetrics(font).horizontalAdvance(m_label);
    const int total = 15 + 6 + textWidth;
    // Only right alignment is told apart; other values start at the left edge. With a width of 200
    // and a 60 px text, right alignment starts at 119. With the glyph after the text, the text
    // takes 119 to 179 and the glyph 185 to 200.
    const int left = (m_alignment & Qt::AlignRight) ? width() - total : 0;
    const QRect glyphRect(m_glyphAfter ? left + textWidth + 6 : left, 0, 15, height());
    // drawText() clips to its rectangle, so one spare pixel allows for rounding in the measured
    // width.
    const QRect textRect(m_glyphAfter ? left : left + 15 + 6, 0, textWidth + 1, height());
    painter.setPen(inkColor());
    painter.setFont(kit::iconFont(15));
    painter.drawText(glyphRect, Qt::AlignCenter, kit::materialIcon(m_glyph));
    painter.setFont(font);
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, m_label);
}

void HoverTextButton::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    m_hovered = true;
    m_hover.animateTo(1.0, kTextHover, kit::curves::easeInOut());
}

void HoverTextButton::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_hovered = false;
    m_hover.animateTo(0.0, kTextHover, kit::curves::easeInOut());
}

void HoverTextButton::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void HoverTextButton::mouseReleaseEvent(QMouseEvent* event)
{
    const bool run = m_pressed && insideRelease(this, event);
    m_pressed = false;
    event->accept();
    if (run && m_action) {
        // The copy keeps the callable alive while it runs, even if the widget and its m_action are
        // destroyed by it.
        auto action = m_action;
        action();
    }
}

MenuRow::MenuRow(QString glyph, QString label, QWidget* trailing, std::function<void()> action, QWidget* parent)
    : QWidget(parent), m_trailing(trailing), m_action(std::move(action))
{
    // A row without an action, for example one that only carries a switch, keeps the arrow cursor
    // and does not light up on hover.
    setCursor(m_action ? Qt::PointingHandCursor : Qt::ArrowCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 11, 14, 11);
    row->setSpacing(0);
    auto* icon = new QLabel(kit::materialIcon(glyph), this);
    icon->setFont(kit::iconFont(14));
    icon->setFixedSize(14, 14);
    icon->setAlignment(Qt::AlignCenter);
    kit::setTextColor(icon, grey());
    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addSpacing(10);
    m_label = new kit::TextLabel(label, kit::TextStyle{12, 500, 0.0, kit::ColorToken::TextPrimary}, this);
    // A long label (Spanish) takes a second line rather than running under the switch.
    m_label->setWordWrap(true);
    m_label->setMinimumWidth(0);
    // With the horizontal hint ignored and the minimum at 0, the label takes just the space left
    // over and cannot push the trailing widget out of the row.
    m_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_label, 1, Qt::AlignVCenter);
    if (m_trailing) {
        m_trailing->setParent(this);
        row->addWidget(m_trailing, 0, Qt::AlignVCenter);
    }
    m_hover.setParent(this);
    connect(&m_hover, &kit::Animation::valueChanged, this, qOverload<>(&QWidget::update));
}

void MenuRow::setLabel(const QString& label)
{
    m_label->setText(label);
}

QColor MenuRow::backgroundColor() const
{
    QColor color = lightGreyFill();
    // Scales the fill's own alpha: halfway through the fade 0.08 becomes about 0.04.
    color.setAlphaF(color.alphaF() * static_cast<float>(m_hover.value()));
    return color;
}

void MenuRow::paintEvent(QPaintEvent*)
{
    // At rest the fill would be fully transparent, so painting is skipped.
    if (m_hover.value() <= 0.0) {
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), backgroundColor());
}

void MenuRow::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    m_hovered = true;
    if (m_action) {
        m_hover.animateTo(1.0, kTextHover, kit::curves::easeInOut());
    }
}

void MenuRow::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_hovered = false;
    m_hover.animateTo(0.0, kTextHover, kit::curves::easeInOut());
}

void MenuRow::mousePressEvent(QMouseEvent* event)
{
    // The press is accepted even when the row has no action, so a click on an inert row does not
    // reach the widget behind it.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void MenuRow::mouseReleaseEvent(QMouseEvent* event)
{
    const bool run = m_pressed && insideRelease(this, event);
    m_pressed = false;
    event->accept();
    if (run && m_action) {
        auto action = m_action;
        action();
    }
}

} // namespace app::catalogue
