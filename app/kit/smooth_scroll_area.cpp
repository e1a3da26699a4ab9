/*
 * Scrolls its content along one axis by animating the matching scroll bar, which stays hidden. The
 * bar holds the real position: the animation writes into it, and its valueChanged signal is passed
 * on as offsetChanged, so glides and instant jumps are reported alike. Wheel events count from the
 * target of a running glide, so quick turns of the wheel add up.
 */
#include "kit/smooth_scroll_area.h"

#include <QScrollBar>
#include <QWheelEvent>

namespace app::kit {

SmoothScrollArea::SmoothScrollArea(ScrollAxis axis, QWidget* parent) : QScrollArea(parent), m_axis(axis)
{
    setFrameShape(QFrame::NoFrame);
    // The policy only hides the bars; they keep their range and value, on which all the code here
    // relies.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"));
    connect(&m_animation, &Animation::valueChanged, this,
            [this](double value) { bar()->setValue(static_cast<int>(std::lround(value))); });
    connect(bar(), &QScrollBar::valueChanged, this, &SmoothScrollArea::offsetChanged);
    // The content shrank under a running glide: aim at the new end.
    connect(bar(), &QScrollBar::rangeChanged, this, [this](int, int max) {
        // Without this the glide would go on towards a place past the end, with the bar stuck at
        // its maximum for the rest of the duration.
        if (m_animation.isRunning() && m_animation.target() > max) {
            m_animation.start(bar()->value(), max, m_duration, m_curve);
        }
    });
}

void SmoothScrollArea::setWheelAnimation(std::chrono::milliseconds duration, const QEasingCurve& curve)
{
    // These values also serve scrollTo and the new aim after a range change, not just the wheel.
    m_duration = duration;
    m_curve = curve;
}

QScrollBar* SmoothScrollArea::bar() const
{
    return m_axis == ScrollAxis::Vertical ? verticalScrollBar() : horizontalScrollBar();
}

int SmoothScrollArea::offset() const
{
    return bar()->value();
}

int SmoothScrollArea::maxOffset() const
{
    return bar()->maximum();
}

int SmoothScrollArea::targetOffset() const
{
    return m_animation.isRunning() ? static_cast<int>(std::lround(m_animation.target())) : offset();
}

void SmoothScrollArea::scrollTo(int target, Transition transition)
{
    // When the content fits the view the maximum is 0, so any target becomes 0.
    target = std::clamp(target, 0, maxOffset());
    if (transition == Transition::Instant) {
        // A glide left running would overwrite the new position with its next step.
        m_animation.stop();
        bar()->setValue(target);
        return;
    }
    m_animation.start(offset(), target, m_duration, m_curve);
}

void SmoothScrollArea::wheelEvent(QWheelEvent* event)
{
    if (m_physics == ScrollPhysics::NeverScrollable) {
        event->ignore();
        return;
    }
    const QPoint angle = event->angleDelta();
    // A vertical wheel also drives a horizontal list, as a list of cards is expected to scroll.
    int steps = m_axis == ScrollAxis::Vertical ? angle.y() : (angle.x() != 0 ? angle.x() : angle.y());
    // Qt reports 120 units for one usual wheel notch, so 60 units move half of kPixelsPerNotch.
    // The division drops fractions, and a very small turn can come out as 0.
    int pixels = steps * kPixelsPerNotch / 120;
    if (pixels == 0 && !event->pixelDelta().isNull()) {
        pixels = m_axis == ScrollAxis::Vertical ? event->pixelDelta().y() : event->pixelDelta().x();
    }
    if (pixels == 0) {
        event->ignore();
        return;
    }
    // Turning the wheel up gives positive pixels and must lower the offset: from a target of 100,
    // 40 pixels up aims at 60.
    const int target = std::clamp(targetOffset() - pixels, 0, maxOffset());
    if (target == targetOffset()) {
        // At the end already: let a parent scroll instead.
        event->ignore();
        return;
    }
    // The glide starts at the offset shown now, not at the old target, so the content does not
    // jump.
    m_animation.start(offset(), target, m_duration, m_curve);
    event->accept();
}

} // namespace app::kit
