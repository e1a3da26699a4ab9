/*
 * Draws a round button and ties its shadow and tooltip to one hovered state. Enter, leave and hide
 * events meet in setHovered, which starts the animation and makes or deletes the tooltip, and the
 * animation's value changes go to applyShadow. The tooltip is a child of the button's parent, so
 * that it can lie outside the button, and the button has to delete it itself.
 */
#include "mini/mini_mode_button.h"

#include "kit/style/fonts.h"
#include "kit/style/palette.h"
#include "kit/style/theme.h"
#include "kit/widgets/text_label.h"
#include "mini/mini_texts.h"
#include "ui/view_localizations.h"

#include <QGraphicsDropShadowEffect>
#include <QLinearGradient>
#include <QPainter>

namespace app::catalogue {

MiniModeButton::MiniModeButton(std::function<void()> action, QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("MiniModeButton"));
    setFixedSize(kDiameter, kDiameter);
    setCursor(Qt::PointingHandCursor);
    // Although a member, the animation may have this parent: it is destroyed before the QObject
    // base and then leaves the list of children, so it is not deleted twice.
    m_hover.setParent(this);
    m_shadow = new QGraphicsDropShadowEffect(this);
    // The widget takes ownership of the effect, and m_shadow just refers to it.
    setGraphicsEffect(m_shadow);
    applyShadow();
    connect(&m_hover, &kit::Animation::valueChanged, this, [this] { applyShadow(); });
    // The glow holds a colour computed from the accent, so it has to be set again, while the
    // gradient and the glyph read the theme when painted.
    connect(&kit::theme(), &kit::Theme::changed, this, [this] {
        applyShadow();
        update();
    });
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action) {
            action();
        }
    });
}

MiniModeButton::~MiniModeButton()
{
    // If the parent has deleted the tooltip first, the QPointer is null and this does nothing.
    delete m_tooltip.data();
}

QWidget* MiniModeButton::tooltip() const
{
    return m_tooltip.data();
}

QColor MiniModeButton::shadowColor() const
{
    const QColor dark = kit::palette::withOpacity(kit::palette::kBlack, 0.45);
    const QColor glow = kit::palette::withOpacity(kit::theme().accent(), 0.55);
    return kit::mixColor(dark, glow, m_hover.value());
}

void MiniModeButton::applyShadow()
{
    const double t = m_hover.value();
    m_shadow->setColor(shadowColor());
    // At rest the shadow is 12 px soft and 4 px low. Half-way, at 0.5, it is 18 and 2, and fully
    // hovered it is 24 and centred.
    m_shadow->setBlurRadius(kit::lerp(12, 24, t));
    m_shadow->setOffset(0, kit::lerp(4, 0, t));
}

void MiniModeButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = kit::theme().accent();
    QLinearGradient gradient(0, 0, width(), height());
    gradient.setColorAt(0.0, kit::palette::withOpacity(accent, accent.alphaF() * 0.8));
    gradient.setColorAt(1.0, accent);
    painter.setBrush(gradient);
    painter.setPen(QPen(kit::palette::withOpacity(kit::palette::kWhite, 0.15), 1.0));
    // The pen is centred on the outline, so half a pixel less on each side keeps the 1 px border
    // inside the widget.
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    painter.setFont(kit::iconFont(20));
    painter.setPen(kit::theme().color(kit::ColorToken::OnAccent));
    painter.drawText(rect(), Qt::AlignCenter, kit::materialIcon(QStringLiteral("picture_in_picture_alt")));
}

void MiniModeButton::setHovered(bool hovered)
{
    // Leave and hide can both arrive for one exit; the second changes nothing and does not restart
    // the animation.
    if (hovered == m_hovered) {
        return;
    }
    m_hovered = hovered;
    m_hover.animateTo(hovered ? 1.0 : 0.0, kit::durations::kHover, kit::curves::easeInOut());
    showTooltip(hovered);
}

void MiniModeButton::showTooltip(bool shown)
{
    if (!shown) {
        delete m_tooltip.data();
        return;
    }
    QWidget* host = parentWidget();
    if (!host || m_tooltip) {
        return;
    }
    auto* tip = new kit::TextLabel(frame::viewLocalizations(this).text(mini_texts::kMiniModeTooltip),
                                   kit::TextStyle{12, 400, 0.0, kit::ColorToken::TextPrimary}, host);
    tip->setObjectName(QStringLiteral("MiniModeTooltip"));
    tip->setContentsMargins(10, 6, 10, 6);
    // Without this, a tooltip under the pointer would take the hover from the button and so close
    // itself.
    tip->setAttribute(Qt::WA_TransparentForMouseEvents);
    tip->setAutoFillBackground(false);
    tip->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 6px;").arg(QColor::fromRgba(kit::palette::kGrey33).name()));
    // The placement below needs the final width and height.
    tip->adjustSize();
    const QRect button = geometry();
    int x = button.center().x() - tip->width() / 2;
    // Keeps the tooltip within the parent's width: with a parent of 200, a tooltip of 80 and the
    // button's centre at 190, x goes from 150 to 120. The inner max keeps the upper bound from
    // falling below 0 when the tooltip is wider than the parent.
    x = std::clamp(x, 0, std::max(0, host->width() - tip->width()));
    tip->move(x, button.top() - kTooltipGap - tip->height());
    tip->show();
    tip->raise();
    m_tooltip = tip;
}

void MiniModeButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    setHovered(true);
}

void MiniModeButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    setHovered(false);
}

void MiniModeButton::hideEvent(QHideEvent* event)
{
    QAbstractButton::hideEvent(event);
    // The tooltip is a sibling and would stay visible when the button alone is hidden.
    setHovered(false);
}

} // namespace app::catalogue
