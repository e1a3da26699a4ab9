#pragma once

#include <QColor>
#include <QEasingCurve>
#include <QObject>

#include <chrono>

namespace app::kit {

// Named curves of the interface.
namespace curves {
// cubic (x1, y1, x2, y2) as a Bezier easing curve.
[[nodiscard]] QEasingCurve cubic(double x1, double y1, double x2, double y2);
// The standard transition: cubic (0.215, 0.61, 0.355, 1.0).
[[nodiscard]] QEasingCurve standard();
// Smooth wheel scrolling: cubic (0.075, 0.82, 0.165, 1.0).
[[nodiscard]] QEasingCurve wheelScroll();
[[nodiscard]] QEasingCurve linear();
[[nodiscard]] QEasingCurve easeInOut();
[[nodiscard]] QEasingCurve easeOut();
} // namespace curves

// Named durations.
namespace durations {
using namespace std::chrono_literals;
inline constexpr std::chrono::milliseconds kStandard = 300ms;
inline constexpr std::chrono::milliseconds kHover = 200ms;
inline constexpr std::chrono::milliseconds kFast = 150ms;
inline constexpr std::chrono::milliseconds kWheelScroll = 1600ms;
inline constexpr std::chrono::milliseconds kCrossFade = 600ms;
} // namespace durations

// Whether a change shows its transition or lands at once.
enum class Transition { Instant, Animated };

// Every duration is multiplied by this factor; 0 switches animation off (values land at once). Tests set 0, or 1
// with a FakeClock and tickAnimations().
void setAnimationDurationFactor(double factor);
[[nodiscard]] double animationDurationFactor();
[[nodiscard]] std::chrono::milliseconds scaledDuration(std::chrono::milliseconds duration);

[[nodiscard]] double lerp(double from, double to, double t);
// Channel-wise mix, alpha included: t = 0 gives `from`, 1 gives `to`.
[[nodiscard]] QColor mixColor(const QColor& from, const QColor& to, double t);

// One animated number. Time comes from the kit's clock (kit/core/clock.h), so a FakeClock steps it; frames come from
// one shared 60 Hz timer while any animation runs. value() is exact at any moment (read it at paint time);
// valueChanged() is emitted on every frame and once more at the end, finished() once at the end.
class Animation : public QObject {
    Q_OBJECT
public:
    explicit Animation(double initial = 0.0, QObject* parent = nullptr);
    ~Animation() override;

    // Runs from `from` to `to`. With a zero (scaled) duration the value lands at once, emitting both signals.
    void start(double from, double to, std::chrono::milliseconds duration,
               const QEasingCurve& curve = curves::standard());
    // Runs from the current value to `to`; Instant lands at once. Nothing happens when already there and idle.
    void animateTo(double to, std::chrono::milliseconds duration = durations::kStandard,
                   const QEasingCurve& curve = curves::standard(), Transition transition = Transition::Animated);
    // Stops and sets the value (emits valueChanged when it differs).
    void jumpTo(double value);
    // Stops where it is.
    void stop();

    [[nodiscard]] double value() const;
    [[nodiscard]] double target() const { return m_to; }
    [[nodiscard]] bool isRunning() const { return m_running; }

signals:
    void valueChanged(double value);
    void finished();

private:
    friend void tickAnimations();
    void tick();

    double m_from = 0.0;
    double m_to = 0.0;
    qint64 m_startMs = 0;
    qint64 m_durationMs = 0;
    QEasingCurve m_curve;
    bool m_running = false;
};

// Steps every running animation to the clock's present time (the frame timer calls it; tests call it after
// advancing a FakeClock).
void tickAnimations();

} // namespace app::kit
