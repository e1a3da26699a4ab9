#include "kit/widgets/smooth_scroll_area.h"

#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace app::kit {

namespace {
using namespace std::chrono_literals;
// The pull past an end: a rubber band that gives half of what the wheel asks, at most a quarter of the view.
constexpr double kPullShare = 0.5;
constexpr double kMostPull = 0.25;
constexpr auto kPullDuration = 150ms;
constexpr auto kSpringBackDuration = 400ms;
} // namespace

SmoothScrollArea::SmoothScrollArea(ScrollAxis axis, QWidget* parent) : QScrollArea(parent), m_axis(axis)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"));
    connect(&m_animation, &Animation::valueChanged, this,
            [this](double value) { bar()->setValue(static_cast<int>(std::lround(value))); });
    connect(bar(), &QScrollBar::valueChanged, this, &SmoothScrollArea::offsetChanged);
    connect(&m_overshoot, &Animation::valueChanged, this, [this] { placeContent(); });
    // At the peak of the pull the content springs back to its end.
    connect(&m_overshoot, &Animation::finished, this, [this] {
        if (!m_springingBack && m_overshoot.value() != 0.0) {
            m_springingBack = true;
            m_overshoot.animateTo(0.0, kSpringBackDuration, curves::standard());
        }
    });
    // The content shrank under a running glide: aim at the new end.
    connect(bar(), &QScrollBar::rangeChanged, this, [this](int, int max) {
        if (m_animation.isRunning() && m_animation.target() > max) {
            m_animation.start(bar()->value(), max, m_duration, m_curve);
        }
    });
}

void SmoothScrollArea::setWheelAnimation(std::chrono::milliseconds duration, const QEasingCurve& curve)
{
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

int SmoothScrollArea::overshoot() const
{
    return static_cast<int>(std::lround(m_overshoot.value()));
}

int SmoothScrollArea::targetOffset() const
{
    return m_animation.isRunning() ? static_cast<int>(std::lround(m_animation.target())) : offset();
}

void SmoothScrollArea::scrollTo(int target, Transition transition)
{
    target = std::clamp(target, 0, maxOffset());
    if (transition == Transition::Instant) {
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
    int pixels = steps * kPixelsPerNotch / 120;
    if (pixels == 0 && !event->pixelDelta().isNull()) {
        pixels = m_axis == ScrollAxis::Vertical ? event->pixelDelta().y() : event->pixelDelta().x();
    }
    if (pixels == 0) {
        event->ignore();
        return;
    }
    const int wanted = targetOffset() - pixels;
    const int target = std::clamp(wanted, 0, maxOffset());
    // At an end already, more wheel towards it stretches the content past that end.
    if (m_physics == ScrollPhysics::Bouncing && maxOffset() > 0 && wanted != target && offset() == target) {
        m_animation.stop();
        pullPastEnd(wanted - target);
        event->accept();
        return;
    }
    if (target == targetOffset()) {
        // At the end already: let a parent scroll instead.
        event->ignore();
        return;
    }
    m_animation.start(offset(), target, m_duration, m_curve);
    event->accept();
}

bool SmoothScrollArea::focusNextPrevChild(bool next)
{
    // Qt moves the focus on by itself, as if Tab was pressed, when the focused control is disabled or hidden: the
    // next field would get it with its text selected and be scrolled into view. It goes to the window instead.
    QWidget* focused = QApplication::focusWidget();
    if (focused && isAncestorOf(focused) && (!focused->isEnabled() || !focused->isVisible())) {
        window()->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return QScrollArea::focusNextPrevChild(next);
}

void SmoothScrollArea::pullPastEnd(int excess)
{
    const double extent = m_axis == ScrollAxis::Vertical ? viewport()->height() : viewport()->width();
    const double most = kMostPull * extent;
    const double peak = std::clamp(m_overshoot.value() + kPullShare * excess, -most, most);
    m_springingBack = false;
    m_overshoot.start(m_overshoot.value(), peak, kPullDuration, curves::easeOut());
}

void SmoothScrollArea::placeContent()
{
    QWidget* content = widget();
    if (!content) {
        return;
    }
    // QScrollArea places the content at the negated offset; the pull moves it on from there.
    const int pull = overshoot();
    if (m_axis == ScrollAxis::Vertical) {
        content->move(content->x(), -verticalScrollBar()->value() - pull);
    } else {
        content->move(-horizontalScrollBar()->value() - pull, content->y());
    }
}

void SmoothScrollArea::scrollContentsBy(int dx, int dy)
{
    QScrollArea::scrollContentsBy(dx, dy);
    if (m_physics == ScrollPhysics::Bouncing) {
        placeContent();
    }
}

void SmoothScrollArea::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    if (m_physics == ScrollPhysics::Bouncing) {
        placeContent();
    }
}

} // namespace app::kit
