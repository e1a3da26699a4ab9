/*
 * Turns pointer positions into stepped values and paints the track, knob and drag label. Press,
 * move and release all pass through moveTo, which snaps the position with valueAt, stores the
 * result and reports it if it changed; setValue stores silently. m_dragging ties the handlers
 * together: an accepted press sets it, moves and releases count only while it is set, and a
 * release or hiding the widget clears it and reports the end. valueAt and positionOf use the same
 * inset and track width and must be changed together.
 */
#include "workspace/panel/panel_slider.h"

#include "kit/style/palette.h"
#include "kit/style/theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace app::workspace {

namespace {
constexpr double kInset = 10; // the knob's radius plus a margin: the track ends this far from the sides
constexpr double kTrackHeight = 4;
constexpr double kKnobRadius = 7;
constexpr int kHeight = 28;
constexpr int kLabelRoom = 14;
} // namespace

PanelSlider::PanelSlider(double minimum, double maximum, int divisions, QWidget* parent)
    : QWidget(parent), m_minimum(minimum), m_maximum(maximum), m_divisions(std::max(1, divisions)), m_value(minimum)
{
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    connect(&kit::theme(), &kit::Theme::changed, this, qOverload<>(&QWidget::update));
}

void PanelSlider::setValue(double value)
{
    // std::clamp lets NaN through and NaN differs from every value, so it would be stored and
    // spoil the knob's position. Infinities are dropped too, not clamped. A finite value is not
    // snapped to a division.
    if (!std::isfinite(value)) {
        return;
    }
    const double clamped = std::clamp(value, m_minimum, m_maximum);
    if (clamped != m_value) {
        m_value = clamped;
        update();
    }
}

void PanelSlider::setInteractive(bool interactive)
{
    m_interactive = interactive;
    m_dragging = m_dragging && interactive;
    setCursor(interactive ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// With a range of 0 to 2, 4 divisions and a width of 220, the track is 200 long; x = 120 gives t =
// 0.55, 2.2 steps, rounded to 2, so the value is 1.0. The minimum track of 1 avoids dividing by
// zero or less in a very narrow widget.
double PanelSlider::valueAt(double x) const
{
    const double track = std::max(1.0, width() - 2 * kInset);
    const double t = std::clamp((x - kInset) / track, 0.0, 1.0);
    const double step = std::round(t * m_divisions);
    return m_minimum + (m_maximum - m_minimum) * step / m_divisions;
}

double PanelSlider::positionOf(double value) const
{
    const double span = m_maximum - m_minimum;
    // An empty range has no span to divide by, so its knob stays at the left end.
    const double t = span > 0 ? (std::clamp(value, m_minimum, m_maximum) - m_minimum) / span : 0;
    return kInset + t * std::max(1.0, width() - 2 * kInset);
}

QSize PanelSlider::sizeHint() const
{
    return {160, height()};
}

void PanelSlider::setLabelFormatter(std::function<QString(double)> formatter)
{
    m_labelFormatter = std::move(formatter);
    // Room above the track for the label shown while dragging.
    setFixedHeight(m_labelFormatter ? kHeight + kLabelRoom : kHeight);
}

void PanelSlider::moveTo(double x)
{
    const double v = valueAt(x);
    // Moving within one step reports nothing. The new value is stored before the handler runs, so
    // value() already agrees with the argument there.
    if (v == m_value) {
        return;
    }
    m_value = v;
    update();
    if (m_onChanged) {
        m_onChanged(v);
    }
}

void PanelSlider::mousePressEvent(QMouseEvent* event)
{
    if (!m_interactive || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_dragging = true;
    // moveTo repaints only when the value changes, but the halo has to appear on a press that
    // changes nothing too.
    update();
    moveTo(event->position().x());
}

void PanelSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        event->ignore();
        return;
    }
    moveTo(event->position().x());
}

void PanelSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // The final position is taken while the drag is still on; onChangeEnd then runs with the drag
    // over, even if the value never changed.
    moveTo(event->position().x());
    m_dragging = false;
    update();
    if (m_onChangeEnd) {
        m_onChangeEnd(m_value);
    }
}

void PanelSlider::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_dragging) {
        // Cleared before the handler runs, so a release that still arrives is ignored and the end
        // is not reported twice.
        m_dragging = false;
        if (m_onChangeEnd) {
            m_onChangeEnd(m_value);
        }
    }
}

void PanelSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto& theme = kit::theme();
    const QColor accent = theme.color(kit::ColorToken::Accent);
    // Measured from the bottom, so the track stays 14 pixels above it whether the widget is 28 or
    // 42 high, and the label room opens at the top.
    const double cy = height() - kHeight / 2.0;
    const double left = kInset;
    const double right = std::max(left + 1, width() - kInset);
    const double knob = positionOf(m_value);

    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.color(kit::ColorToken::Outline));
    painter.drawRoundedRect(QRectF(left, cy - kTrackHeight / 2, right - left, kTrackHeight), 2, 2);
    painter.setBrush(accent);
    painter.drawRoundedRect(QRectF(left, cy - kTrackHeight / 2, knob - left, kTrackHeight), 2, 2);

    if (m_dragging) {
        painter.setBrush(kit::palette::withOpacity(accent, 0.2));
        painter.drawEllipse(QPointF(knob, cy), kKnobRadius + 5, kKnobRadius + 5);
    }
    painter.setBrush(accent);
    painter.drawEllipse(QPointF(knob, cy), kKnobRadius, kKnobRadius);

    if (m_dragging && m_labelFormatter) {
        // The value label sits above the knob; the panel leaves room over the row for it.
        const QString text = m_labelFormatter(m_value);
        painter.setFont(theme.font(10, 600));
        // Reaches from the widget's top to 2 pixels above the knob: with the label room cy is 28,
        // which leaves a height of 19.
        const QRectF box(knob - 24, 0, 48, cy - kKnobRadius - 2);
        painter.setPen(theme.color(kit::ColorToken::TextPrimary));
        painter.drawText(box, Qt::AlignCenter, text);
    }
}

} // namespace app::workspace
