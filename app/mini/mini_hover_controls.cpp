/*
 * Provides the mini window's hover-driven controls: an icon button, a text button and a menu row,
 * built on one pressable base. The base turns enter and leave events into an animated hover level
 * and runs the action on a completed left click; the derived classes mix their colours from that
 * level when they paint. It also calls hoverChanged(), through which the icon button starts and
 * stops its tooltip timer. Colours are computed while painting, except for the menu row's icon and
 * label, which get theirs on construction.
 */
#include "mini/mini_hover_controls.h"

#include "kit/style/fonts.h"
#include "kit/style/palette.h"
#include "kit/style/theme.h"
#include "kit/widgets/text_label.h"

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

// Reads the theme at the call and keeps nothing, so a repaint after a theme change gets the new
// colour.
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

} // namespace

HoverPressable::HoverPressable(std::function<void()> action, std::chrono::milliseconds duration,
                               bool riseOnlyWithAction, QWidget* parent)
    : QWidget(parent), m_action(std::move(action)), m_duration(duration), m_riseOnlyWithAction(riseOnlyWithAction)
{
    m_hover.setParent(this);
    connect(&m_hover, &kit::Animation::valueChanged, this, qOverload<>(&QWidget::update));
}

// The hovered flag and the hover level are separate: a control without an action may be hovered
// while its level stays at 0. hoverChanged() is called in both cases, after the flag is updated,
// and not for a repeated state.
void HoverPressable::setHovered(bool hovered)
{
    if (hovered == m_hovered) {
        return;
    }
    m_hovered = hovered;
    const bool rise = hovered && (m_action || !m_riseOnlyWithAction);
    m_hover.animateTo(rise ? 1.0 : 0.0, m_duration, kit::curves::easeInOut());
    hoverChanged(hovered);
}

void HoverPressable::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    setHovered(true);
}

void HoverPressable::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    setHovered(false);
}

void HoverPressable::mousePressEvent(QMouseEvent* event)
{
    // Another button pressed while the left one is held clears the flag, so that left click is
    // dropped. Accepting the event keeps it from the parent widget.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void HoverPressable::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt sends the release to the widget that took the press even when the pointer has left it, so
    // the position decides: letting go outside cancels the click.
    const bool run = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (run && m_action) {
        // The action may delete this control (a rebuild): nothing of it is used afterwards.
        auto action = m_action;
        action();
    }
}

HoverIconButton::HoverIconButton(QString glyph, QString tooltip, std::function<void()> action, bool active, bool danger,
                                 QWidget* parent)
    : HoverPressable(std::move(action), kIconHover, false, parent), m_glyph(std::move(glyph)),
      m_tooltip(std::move(tooltip)), m_active(active), m_danger(danger)
{
    setFixedSize(kSize, kSize);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    m_activeLevel.setParent(this);
    // Sets the starting level directly, so a button created active does not fade in from the idle
    // colour.
    m_activeLevel.jumpTo(active ? 1.0 : 0.0);
    connect(&m_activeLevel, &kit::Animation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&kit::theme(), &kit::Theme::changed, this, qOverload<>(&QWidget::update));
    m_tooltipTimer.setSingleShot(true);
    m_tooltipTimer.setInterval(kTooltipDelay);
    // The text is read when the timer fires, so a tooltip changed during the wait appears in its
    // new form. An empty text shows nothing.
    connect(&m_tooltipTimer, &QTimer::timeout, this, [this] {
        if (isHovered() && !m_tooltip.isEmpty()) {
            QToolTip::showText(mapToGlobal(QPoint(width() / 2, height() + 6)), m_tooltip, this);
        }
    });
}

void HoverIconButton::setActive(bool active)
{
    if (active == m_active) {
        return;
    }
    m_active = active;
    // Starts a change of the glyph's colour alone; the hover level and the background are not
    // touched.
    m_activeLevel.animateTo(active ? 1.0 : 0.0, kIconHover, kit::curves::easeInOut());
}

void HoverIconButton::setTooltipText(const QString& tooltip)
{
    m_tooltip = tooltip;
}

void HoverIconButton::hoverChanged(bool hovered)
{
    if (hovered) {
        m_tooltipTimer.start();
    } else {
        m_tooltipTimer.stop();
        QToolTip::hideText();
    }
}

void HoverIconButton::mousePressEvent(QMouseEvent* event)
{
    // A press ends the rest: the tooltip would otherwise open over what the click opened (the settings button's
    // lies on the options menu's first row) and take the next click, away from the switch under it.
    m_tooltipTimer.stop();
    QToolTip::hideText();
    HoverPressable::mousePressEvent(event);
}

QColor HoverIconButton::glyphColor() const
{
    // The mixes are layered: hovering turns a danger button's glyph from grey to white, then the
    // active level pulls the result to the accent. At active level 1 the accent replaces both.
    const QColor idle = kit::mixColor(grey(), white(), m_danger ? hoverLevel() : 0.0);
    return kit::mixColor(idle, kit::theme().accent(), m_activeLevel.value());
}

QColor HoverIconButton::backgroundColor() const
{
    const QColor full = m_danger ? kit::palette::withOpacity(kit::palette::kRed, 0.75) : lightGreyFill();
    // Starting from the same colour with zero alpha makes the fade change opacity alone;
    // Qt::transparent is a transparent black and would darken the halfway tones.
    QColor none = full;
    none.setAlpha(0);
    return kit::mixColor(none, full, hoverLevel());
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

HoverTextButton::HoverTextButton(QString glyph, QString label, Qt::Alignment alignment, std::function<void()> action,
                                 bool glyphAfter, QWidget* parent)
    : HoverPressable(std::move(action), kTextHover, false, parent), m_glyph(std::move(glyph)),
      m_label(std::move(label)), m_alignment(alignment), m_glyphAfter(glyphAfter)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The theme supplies the font, so a change can alter the label's width; a repaint alone would
    // leave the old size in the layout.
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
    return kit::mixColor(grey(), white(), hoverLevel());
}

QSize HoverTextButton::sizeHint() const
{
    const QFontMetrics metrics(kit::theme().font(12, 600));
    // Glyph, gap and label, the same sum that paintEvent() uses. The two must change together, or
    // a button at its hinted width would cut its label or leave a gap.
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
    // For an 80 px label the total is 101, so a right-aligned button 140 px wide starts drawing at
    // 39. With the glyph after the label, the glyph sits at 39 + 80 + 6 = 125 and ends at the
    // right edge.
    const int left = (m_alignment & Qt::AlignRight) ? width() - total : 0;
    const QRect glyphRect(m_glyphAfter ? left + textWidth + 6 : left, 0, 15, height());
    const QRect textRect(m_glyphAfter ? left : left + 15 + 6, 0, textWidth + 1, height());
    painter.setPen(inkColor());
    painter.setFont(kit::iconFont(15));
    painter.drawText(glyphRect, Qt::AlignCenter, kit::materialIcon(m_glyph));
    painter.setFont(font);
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, m_label);
}

// Passes true for the base's rise condition, so a row without an action keeps the arrow cursor and
// shows no hover fill. A trailing widget may be null; otherwise the row becomes its parent and Qt
// deletes it with the row.
MenuRow::MenuRow(QString glyph, QString label, QWidget* trailing, std::function<void()> action, QWidget* parent)
    : HoverPressable(std::move(action), kTextHover, true, parent), m_trailing(trailing)
{
    setCursor(hasAction() ? Qt::PointingHandCursor : Qt::ArrowCursor);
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
    // A long label (Spanish) takes a second line rather than running under the switch; laid out by the label
    // itself (a line height), a word longer than the room at a large text scale breaks too.
    m_label = new kit::TextLabel(label, kit::TextStyle{12, 500, 0.0, kit::ColorToken::TextPrimary, 1.3}, this);
    m_label->setWordWrap(true);
    m_label->setMinimumWidth(0);
    // Ignored makes the layout disregard the label's preferred width, so a long text cannot widen
    // the row; the stretch of 1 then gives it the room left by the icon and the trailing widget.
    m_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_label, 1, Qt::AlignVCenter);
    if (m_trailing) {
        m_trailing->setParent(this);
        row->addWidget(m_trailing, 0, Qt::AlignVCenter);
    }
}

void MenuRow::setLabel(const QString& label)
{
    m_label->setText(label);
}

QColor MenuRow::backgroundColor() const
{
    QColor color = lightGreyFill();
    // Scales the fill's own alpha by the hover level, so an alpha of 0.08 becomes 0.04 halfway
    // through the fade.
    color.setAlphaF(color.alphaF() * static_cast<float>(hoverLevel()));
    return color;
}

void MenuRow::paintEvent(QPaintEvent*)
{
    // At rest nothing is painted, and whatever lies behind the row shows through.
    if (hoverLevel() <= 0.0) {
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), backgroundColor());
}

} // namespace app::catalogue
