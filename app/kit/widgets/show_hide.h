#pragma once

#include "kit/widgets/animation.h"

#include <QPointer>
#include <QWidget>

namespace app::kit {

// Show and hide by wrapping: each wrapper owns one child and animates its appearance. While fully hidden the child
// is hidden too (no input, no focus).

// Fades its child in and out (opacity).
class FadeWrapper : public QWidget {
    Q_OBJECT
public:
    explicit FadeWrapper(QWidget* child, bool shown = true, QWidget* parent = nullptr);

    void setShown(bool shown, Transition transition = Transition::Animated,
                  std::chrono::milliseconds duration = durations::kStandard,
                  const QEasingCurve& curve = curves::standard());
    [[nodiscard]] bool isShown() const { return m_shown; }
    [[nodiscard]] double opacity() const { return m_opacity.value(); }
    [[nodiscard]] QWidget* child() const { return m_child; }

private:
    void apply();

    QPointer<QWidget> m_child;
    Animation m_opacity;
    bool m_shown;
};

// Grows and shrinks its child along one direction (height by default): the wrapper's size runs between 0 and the
// child's own size while the child keeps its full size and is clipped.
class SizeWrapper : public QWidget {
    Q_OBJECT
public:
    explicit SizeWrapper(QWidget* child, bool expanded = true, Qt::Orientation orientation = Qt::Vertical,
                         QWidget* parent = nullptr);

    void setExpanded(bool expanded, Transition transition = Transition::Animated,
                     std::chrono::milliseconds duration = durations::kHover,
                     const QEasingCurve& curve = curves::standard());
    [[nodiscard]] bool isExpanded() const { return m_expanded; }
    // 0 (collapsed) to 1 (expanded).
    [[nodiscard]] double factor() const { return m_factor.value(); }
    [[nodiscard]] QWidget* child() const { return m_child; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override;
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] QSize childFullSize(int width) const;
    void apply();

    QPointer<QWidget> m_child;
    Qt::Orientation m_orientation;
    Animation m_factor;
    bool m_expanded;
};

// Shows one of several children at a time and cross-fades between them (the old one fades out while the new one
// fades in, both filling the switcher).
class CrossFadeStack : public QWidget {
    Q_OBJECT
public:
    explicit CrossFadeStack(QWidget* parent = nullptr);

    // Adds (ownership taken) or finds `widget` and makes it the shown one. The one shown before is deleted after the
    // fade when `deletePrevious` is set, otherwise hidden.
    void setCurrent(QWidget* widget, Transition transition = Transition::Animated,
                    std::chrono::milliseconds duration = durations::kCrossFade, bool deletePrevious = false);
    [[nodiscard]] QWidget* current() const { return m_current; }
    [[nodiscard]] bool isFading() const { return m_fade.isRunning(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void apply();
    void endFade();

    QPointer<QWidget> m_current;
    QPointer<QWidget> m_previous;
    bool m_deletePrevious = false;
    Animation m_fade{1.0};
};

// Sets a widget's opacity through an opacity effect, removing the effect at 1 (effects cost a render pass).
void setWidgetOpacity(QWidget* widget, double opacity);

// Fades a widget in from transparent (nothing when animations are off); the effect goes at the end.
void fadeIn(QWidget* widget, std::chrono::milliseconds duration = durations::kStandard,
            const QEasingCurve& curve = curves::standard());

} // namespace app::kit
