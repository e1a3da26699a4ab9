#pragma once

#include "kit/widgets/animation.h"

#include <QScrollArea>

namespace app::kit {

enum class ScrollAxis { Vertical, Horizontal };

// What the content does at its ends and under the wheel.
enum class ScrollPhysics {
    Clamping,        // stops at either end
    Bouncing,        // content that scrolls is pulled past an end by the wheel and springs back
    NeverScrollable, // the user cannot scroll it (the program still can)
};

// A scroll area without scroll bars whose mouse wheel glides: every wheel step moves the target offset, and the
// offset follows it by an animation (`duration`, `curve`) instead of jumping. The offset stays within the content.
// The area itself never takes the keyboard focus (a click on its background or on a disabled control leaves the
// focus where it is), and a focused control inside it that is disabled or hidden hands the focus to the window
// instead of to the next field: nothing scrolls and no text is selected behind the user's back.
class SmoothScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit SmoothScrollArea(ScrollAxis axis = ScrollAxis::Vertical, QWidget* parent = nullptr);

    void setPhysics(ScrollPhysics physics) { m_physics = physics; }
    [[nodiscard]] ScrollPhysics physics() const { return m_physics; }
    [[nodiscard]] ScrollAxis axis() const { return m_axis; }
    void setWheelAnimation(std::chrono::milliseconds duration, const QEasingCurve& curve);

    // Pixels moved by one wheel notch (120 eighths of a degree).
    static constexpr int kPixelsPerNotch = 100;

    [[nodiscard]] int offset() const;
    [[nodiscard]] int maxOffset() const;
    // The end offset of the running wheel animation (the offset when idle).
    [[nodiscard]] int targetOffset() const;
    void scrollTo(int offset, Transition transition = Transition::Instant);
    // How far the content is drawn past an end now (Bouncing only): negative before the start, positive after the
    // end; 0 at rest.
    [[nodiscard]] int overshoot() const;

signals:
    // The offset moved (by the wheel, by scrollTo or by the content's size).
    void offsetChanged(int offset);

protected:
    void wheelEvent(QWheelEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    [[nodiscard]] QScrollBar* bar() const;
    // Pulls the content past the end by a damped share of `excess` pixels, then lets it spring back.
    void pullPastEnd(int excess);
    void placeContent();

    ScrollAxis m_axis;
    ScrollPhysics m_physics = ScrollPhysics::Clamping;
    Animation m_animation;
    Animation m_overshoot;
    bool m_springingBack = false;
    std::chrono::milliseconds m_duration = durations::kWheelScroll;
    QEasingCurve m_curve = curves::wheelScroll();
};

} // namespace app::kit
