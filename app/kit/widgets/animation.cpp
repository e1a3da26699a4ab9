/*
 * Animates single numbers over time, with easing curves and a global duration factor.
 * Animation::start() records the start time and registers with FrameDriver, whose shared timer
 * calls tickAnimations() for each frame until no animation is left. Values are computed from the
 * clock and not summed per frame, so late or dropped frames do not change the course. The running
 * list holds raw pointers, which the destructor of Animation removes.
 */
#include "kit/widgets/animation.h"

#include "kit/core/clock.h"

#include <QPointF>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <vector>

namespace app::kit {

namespace curves {

QEasingCurve cubic(double x1, double y1, double x2, double y2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The spline starts at (0, 0) implicitly; the last point must be (1, 1) for a complete curve.
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1.0, 1.0));
    return curve;
}

QEasingCurve standard()
{
    static const QEasingCurve curve = cubic(0.215, 0.61, 0.355, 1.0);
    return curve;
}

QEasingCurve wheelScroll()
{
    static const QEasingCurve curve = cubic(0.075, 0.82, 0.165, 1.0);
    return curve;
}

QEasingCurve linear()
{
    return QEasingCurve(QEasingCurve::Linear);
}

QEasingCurve easeInOut()
{
    static const QEasingCurve curve = cubic(0.42, 0.0, 0.58, 1.0);
    return curve;
}

QEasingCurve easeOut()
{
    static const QEasingCurve curve = cubic(0.0, 0.0, 0.58, 1.0);
    return curve;
}

} // namespace curves

namespace {

// Read when an animation starts, so a change leaves running ones at their old duration.
double g_durationFactor = 1.0;

qint64 nowMs()
{
    return clock().nowMs();
}

// The running animations and the one frame timer that drives them.
class FrameDriver {
public:
    static FrameDriver& instance()
    {
        static FrameDriver driver;
        return driver;
    }

    void add(Animation* animation)
    {
        // start() on a running animation adds it again; a duplicate entry would tick it twice per
        // frame.
        if (std::find(m_running.begin(), m_running.end(), animation) == m_running.end()) {
            m_running.push_back(animation);
        }
        ensureTimer();
        // Starting an active QTimer restarts its interval, which would delay the frame the others
        // are waiting for.
        if (!m_timer->isActive()) {
            m_timer->start();
        }
    }

    void remove(Animation* animation)
    {
        std::erase(m_running, animation);
        if (m_running.empty() && m_timer) {
            m_timer->stop();
        }
    }

    // Copies first: a tick may finish, start or delete animations.
    [[nodiscard]] std::vector<QPointer<Animation>> snapshot() const
    {
        std::vector<QPointer<Animation>> list;
        list.reserve(m_running.size());
        for (Animation* a : m_running) {
            list.emplace_back(a);
        }
        return list;
    }

private:
    void ensureTimer()
    {
        if (!m_timer) {
            m_timer = new QTimer();
            m_timer->setInterval(16);
            m_timer->setTimerType(Qt::PreciseTimer);
            QObject::connect(m_timer, &QTimer::timeout, [] { tickAnimations(); });
        }
    }

    std::vector<Animation*> m_running;
    QTimer* m_timer = nullptr; // lives for the process, like the application object's timers
};

} // namespace

void setAnimationDurationFactor(double factor)
{
    // Negative factors become 0; NaN and infinity become 1.
    g_durationFactor = std::isfinite(factor) ? std::max(0.0, factor) : 1.0;
}

double animationDurationFactor()
{
    return g_durationFactor;
}

std::chrono::milliseconds scaledDuration(std::chrono::milliseconds duration)
{
    // Rounds to whole milliseconds, so 300 ms at factor 0.001 becomes 0 and start() lands at once.
    return std::chrono::milliseconds(std::llround(static_cast<double>(duration.count()) * g_durationFactor));
}

double lerp(double from, double to, double t)
{
    return from + (to - from) * t;
}

QColor mixColor(const QColor& from, const QColor& to, double t)
{
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    // Channels are not premultiplied: from 0x00000000 to opaque white, t = 0.5 gives a
    // half-transparent mid grey, not a half-transparent white.
    return QColor::fromRgbF(
        static_cast<float>(lerp(a.redF(), b.redF(), t)), static_cast<float>(lerp(a.greenF(), b.greenF(), t)),
        static_cast<float>(lerp(a.blueF(), b.blueF(), t)), static_cast<float>(lerp(a.alphaF(), b.alphaF(), t)));
}

Animation::Animation(double initial, QObject* parent) : QObject(parent), m_from(initial), m_to(initial)
{ }

Animation::~Animation()
{
    FrameDriver::instance().remove(this);
}

void Animation::start(double from, double to, std::chrono::milliseconds duration, const QEasingCurve& curve)
{
    const qint64 scaled = scaledDuration(duration).count();
    if (scaled <= 0) {
        // The state is final before the signals go out, so a slot that starts a new run is not
        // overwritten. `from` plays no part here.
        m_running = false;
        FrameDriver::instance().remove(this);
        m_from = to;
        m_to = to;
        emit valueChanged(to);
        emit finished();
        return;
    }
    // Replaces a run in progress, which then never emits finished().
    m_from = from;
    m_to = to;
    m_curve = curve;
    m_startMs = nowMs();
    m_durationMs = scaled;
    m_running = true;
    FrameDriver::instance().add(this);
    emit valueChanged(from);
}

void Animation::animateTo(double to, std::chrono::milliseconds duration, const QEasingCurve& curve,
                          Transition transition)
{
    if (!m_running && value() == to) {
        return;
    }
    // Already on the way to this target: the run goes on with its old duration and curve, so
    // repeated calls cannot keep postponing the end.
    if (m_running && m_to == to && transition == Transition::Animated) {
        return;
    }
    if (transition == Transition::Instant) {
        jumpTo(to);
        return;
    }
    // Starting at the present value avoids a jump when the target changes midway: a linear run
    // from 0 to 100, turned back at half time, goes from 50 to 0 over the full new duration.
    start(value(), to, duration, curve);
}

void Animation::jumpTo(double v)
{
    // Read before stop(), so the comparison uses the value last in effect. finished() is not
    // emitted.
    const double before = value();
    stop();
    m_from = v;
    m_to = v;
    if (before != v) {
        emit valueChanged(v);
    }
}

void Animation::stop()
{
    if (!m_running) {
        return;
    }
    // Must be read while m_running is still true; afterwards value() returns m_to, the old target.
    // From here on target() also reports the stopped position.
    const double current = value();
    m_running = false;
    FrameDriver::instance().remove(this);
    m_from = current;
    m_to = current;
}

double Animation::value() const
{
    if (!m_running) {
        return m_to;
    }
    const qint64 elapsed = nowMs() - m_startMs;
    // Returns the exact target once time is up, even before the last tick, free of rounding in
    // lerp().
    if (elapsed >= m_durationMs) {
        return m_to;
    }
    // A clock that stepped back counts as the start. Example: linear from 0 to 10 over 200 ms, at
    // 50 ms t is 0.25 and the value 2.5.
    const double t = elapsed <= 0 ? 0.0 : static_cast<double>(elapsed) / static_cast<double>(m_durationMs);
    return lerp(m_from, m_to, m_curve.valueForProgress(t));
}

void Animation::tick()
{
    // An earlier slot in the same frame may have stopped this animation while the snapshot still
    // lists it.
    if (!m_running) {
        return;
    }
    if (nowMs() - m_startMs >= m_durationMs) {
        // Leaves the driver before emitting, so a slot may call start() again and stay registered.
        m_running = false;
        FrameDriver::instance().remove(this);
        m_from = m_to;
        emit valueChanged(m_to);
        emit finished();
        return;
    }
    emit valueChanged(value());
}

void tickAnimations()
{
    for (const QPointer<Animation>& animation : FrameDriver::instance().snapshot()) {
        // The QPointer is null if an earlier tick deleted the animation. Animations started during
        // this loop wait for the next frame.
        if (animation) {
            animation->tick();
        }
    }
}

} // namespace app::kit
