/*
 * Paints an arc whose angle comes from the clock, so the timer merely requests repaints and a late
 * frame does not slow the turn. That timer is started by the show event and stopped by the hide
 * event.
 */
#include "kit/widgets/progress_ring.h"

#include "kit/core/clock.h"
#include "kit/widgets/animation.h"

#include <QPainter>

namespace app::kit {

ProgressRing::ProgressRing(int diameter, double stroke, const QColor& color, QWidget* parent)
    : QWidget(parent), m_diameter(diameter), m_stroke(stroke), m_color(color)
{
    setObjectName(QStringLiteral("ProgressRing"));
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_frames.setInterval(16);
    connect(&m_frames, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void ProgressRing::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void ProgressRing::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (animationDurationFactor() > 0.0) {
        m_frames.start();
    }
}

void ProgressRing::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_frames.stop();
}

void ProgressRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(m_color, m_stroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // A pen is centred on its path, so half the stroke would be clipped without this inset.
    const double inset = m_stroke / 2.0;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    const qint64 ms = clock().now().toMSecsSinceEpoch() % 1000;
    // drawArc counts sixteenths of a degree counter-clockwise from three o'clock. Starting at 90
    // and subtracting turns clockwise: at 250 ms the start is 0.
    const int start = 90 * 16 - static_cast<int>(ms * 360 / 1000) * 16;
    painter.drawArc(box, start, 270 * 16);
}

} // namespace app::kit
