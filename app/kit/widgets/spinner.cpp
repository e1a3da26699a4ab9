/*
 * Draws a turning arc whose angle comes from the clock at each paint, not from a stored counter.
 * The timer, which runs only between show and hide, merely asks for repaints, so a late tick never
 * slows the turn, and spinners painted at the same moment stand at the same angle.
 */
#include "kit/widgets/spinner.h"

#include "kit/core/clock.h"
#include "kit/widgets/animation.h"

#include <QPainter>

namespace app::kit {

namespace {
constexpr qint64 kTurnMs = 1333;
}

Spinner::Spinner(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_frames.setInterval(16);
    connect(&m_frames, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void Spinner::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void Spinner::setStrokeWidth(double width)
{
    m_stroke = width;
    update();
}

void Spinner::setDiameter(double diameter)
{
    m_diameter = diameter;
    update();
}

void Spinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (animationDurationFactor() > 0) {
        m_frames.start();
    }
}

void Spinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_frames.stop();
}

void Spinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = m_diameter > 0 ? m_diameter : std::min(width(), height());
    // The pen straddles the box's edge, so the box is inset by half a stroke: side 40 and stroke 4
    // give a box of 36 whose outer edge measures 40.
    const QRectF box(QPointF((width() - side) / 2.0 + m_stroke / 2.0, (height() - side) / 2.0 + m_stroke / 2.0),
                     QSizeF(side - m_stroke, side - m_stroke));
    const double phase = animationDurationFactor() > 0
        ? static_cast<double>(clock().now().toMSecsSinceEpoch() % kTurnMs) / kTurnMs
        : 0.0;
    QPen pen(m_color, m_stroke);
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    // Qt angles: 1/16 degree, counter-clockwise from 3 o'clock; the arc turns clockwise.
    const int start = static_cast<int>((90.0 - phase * 360.0) * 16);
    painter.drawArc(box, start, -270 * 16);
}

} // namespace app::kit
