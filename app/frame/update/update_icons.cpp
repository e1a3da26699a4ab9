/*
 * Paints two round icons through one glyph helper: a pulsing one with a glow and a still one with
 * a check mark. The pulse is a chain of single animation legs: the first show starts one, and each
 * finished leg flips m_rising and starts the next. Every value change repaints the icon at the
 * current scale.
 */
#include "frame/update/update_icons.h"

#include "kit/style/fonts.h"
#include "kit/style/palette.h"
#include "kit/style/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QShowEvent>

namespace app::frame {
namespace {

// Room around the circle for the glow (blur 30, spread 5) so it is not cut at the widget's edge.
constexpr int kGlowMargin = 36;
constexpr int kGlyphPx = 44;

// The icon is a character of an icon font, so the pen colours it and text alignment centres it.
void drawGlyph(QPainter& painter, const QRectF& circle, const QString& iconName, const QColor& color)
{
    painter.setFont(kit::iconFont(kGlyphPx));
    painter.setPen(color);
    painter.drawText(circle, Qt::AlignCenter, kit::materialIcon(iconName));
}

} // namespace

UpdatePulseIcon::UpdatePulseIcon(QWidget* parent) : QWidget(parent), m_pulse(kMinScale, this)
{
    // The glow reaches 5 + 30 = 35 px beyond the circle at full scale, which the margin of 36 just
    // holds.
    setFixedSize(kDiameter + 2 * kGlowMargin, kDiameter + 2 * kGlowMargin);
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&m_pulse, &kit::Animation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&m_pulse, &kit::Animation::finished, this, [this] {
        m_rising = !m_rising;
        // With animations off every leg ends at once: stop at full size instead of spinning.
        if (kit::animationDurationFactor() > 0.0) {
            runLeg();
        }
    });
    connect(&kit::theme(), &kit::Theme::changed, this, qOverload<>(&QWidget::update));
}

void UpdatePulseIcon::runLeg()
{
    const QEasingCurve curve = kit::curves::cubic(0.42, 0.0, 0.58, 1.0);
    // Each leg begins at the scale where the previous one ended, so the size does not jump. A full
    // pulse takes two periods.
    if (m_rising) {
        m_pulse.start(kMinScale, 1.0, kPeriod, curve);
    } else {
        m_pulse.start(1.0, kMinScale, kPeriod, curve);
    }
}

void UpdatePulseIcon::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Showing the icon again must not start another leg, which would throw the running pulse back
    // to its beginning.
    if (!m_started) {
        m_started = true;
        runLeg();
    }
}

void UpdatePulseIcon::paintEvent(QPaintEvent*)
{
    const double s = m_pulse.value();
    const QColor accent = kit::theme().accent();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // With the origin in the middle, scaling keeps the icon centred instead of pulling it toward
    // the top left corner.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.scale(s, s);
    const double r = kDiameter / 2.0;
    const QRectF circle(-r, -r, kDiameter, kDiameter);

    // Glow: accent at 15 %, spread 5 beyond the circle, fading over the blur radius.
    const double spread = r + 5.0;
    const double outer = spread + 30.0;
    QRadialGradient glow(QPointF(0, 0), outer);
    glow.setColorAt(0.0, kit::palette::withOpacity(accent, 0.15));
    // Opacity is constant up to this stop and fades after it. For a radius of 50, spread is 55 and
    // outer 85, so the fade begins at about 0.65.
    glow.setColorAt(spread / outer, kit::palette::withOpacity(accent, 0.15));
    glow.setColorAt(1.0, kit::palette::withOpacity(accent, 0.0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(QPointF(0, 0), outer, outer);

    // The window colour under the circle keeps the glow from showing through its 10 % fill.
    painter.setBrush(kit::theme().color(kit::ColorToken::Window));
    painter.drawEllipse(circle);
    painter.setBrush(kit::palette::withOpacity(accent, 0.10));
    // The ring brightens with the size: opacity 0.6 at full scale, 0.57 at s = 0.9.
    painter.setPen(QPen(kit::palette::withOpacity(accent, 0.3 * s + 0.3), 2.0));
    painter.drawEllipse(circle.adjusted(1, 1, -1, -1));
    drawGlyph(painter, circle, QStringLiteral("system_update_alt"), accent);
}

UpToDateIcon::UpToDateIcon(QWidget* parent) : QWidget(parent)
{
    // No glow is painted here, so the circle fills the widget without a margin.
    setFixedSize(UpdatePulseIcon::kDiameter, UpdatePulseIcon::kDiameter);
}

void UpToDateIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(0, 0, width(), height());
    painter.setBrush(kit::theme().color(kit::ColorToken::Card));
    painter.setPen(QPen(kit::theme().color(kit::ColorToken::Border), 2.0));
    // The inset of 1 keeps the outer half of the 2 px border inside the widget.
    painter.drawEllipse(circle.adjusted(1, 1, -1, -1));
    drawGlyph(painter, circle, QStringLiteral("check_circle_outline"),
              kit::theme().color(kit::ColorToken::TextSecondary));
}

} // namespace app::frame
