/*
 * Animates widgets appearing, disappearing and replacing one another, through an opacity effect or
 * through a wrapper's fixed size. FadeWrapper and SizeWrapper keep a target flag beside an
 * animated value, and their apply() turns both into the child's state, so a change to either has
 * to be followed by it. CrossFadeStack goes from setCurrent() through apply() on each step to
 * endFade(), which settles the outgoing widget.
 */
#include "kit/widgets/show_hide.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>

namespace app::kit {

void setWidgetOpacity(QWidget* widget, double opacity)
{
    if (!widget) {
        return;
    }
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (opacity >= 1.0) {
        if (effect) {
            // Full opacity needs no effect, and dropping it spares the widget the offscreen
            // rendering; the widget deletes the effect it owned.
            widget->setGraphicsEffect(nullptr);
        }
        return;
    }
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(std::max(0.0, opacity));
}

void fadeIn(QWidget* widget, std::chrono::milliseconds duration, const QEasingCurve& curve)
{
    if (!widget || animationDurationFactor() <= 0.0) {
        return;
    }
    // Set before the animation starts, so the widget is not painted opaque for a frame first.
    setWidgetOpacity(widget, 0.0);
    auto* animation = new Animation(0.0, widget);
    QPointer<QWidget> target(widget);
    QObject::connect(animation, &Animation::valueChanged, widget,
                     [target](double value) { setWidgetOpacity(target, value); });
    QObject::connect(animation, &Animation::finished, animation, [animation, target] {
        setWidgetOpacity(target, 1.0);
        // Deleted later because this runs inside the animation's own signal.
        animation->deleteLater();
    });
    animation->start(0.0, 1.0, duration, curve);
}

FadeWrapper::FadeWrapper(QWidget* child, bool shown, QWidget* parent)
    : QWidget(parent), m_child(child), m_opacity(shown ? 1.0 : 0.0), m_shown(shown)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    connect(&m_opacity, &Animation::valueChanged, this, &FadeWrapper::apply);
    apply();
}

void FadeWrapper::setShown(bool shown, Transition transition, std::chrono::milliseconds duration,
                           const QEasingCurve& curve)
{
    // Set before the animation moves, so an apply() triggered by it already sees the new target.
    m_shown = shown;
    m_opacity.animateTo(shown ? 1.0 : 0.0, duration, curve, transition);
    // At the start of a fade-in the opacity is still 0; this call makes the child visible at once
    // through the flag.
    apply();
}

void FadeWrapper::apply()
{
    if (!m_child) {
        return;
    }
    const double opacity = m_opacity.value();
    // While fading out, opacity 0.4 keeps the child visible although the flag is false; it is
    // hidden once the value reaches 0.
    m_child->setVisible(opacity > 0.0 || m_shown);
    setWidgetOpacity(m_child, opacity);
}

SizeWrapper::SizeWrapper(QWidget* child, bool expanded, Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent), m_child(child), m_orientation(orientation), m_factor(expanded ? 1.0 : 0.0), m_expanded(expanded)
{
    child->setParent(this);
    // The child sits in no layout, so its layout requests are watched here and passed on by
    // eventFilter().
    child->installEventFilter(this);
    setSizePolicy(orientation == Qt::Vertical ? QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed)
                                              : QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred));
    connect(&m_factor, &Animation::valueChanged, this, &SizeWrapper::apply);
    apply();
}

void SizeWrapper::setExpanded(bool expanded, Transition transition, std::chrono::milliseconds duration,
                              const QEasingCurve& curve)
{
    m_expanded = expanded;
    m_factor.animateTo(expanded ? 1.0 : 0.0, duration, curve, transition);
    apply();
}

QSize SizeWrapper::childFullSize(int width) const
{
    if (!m_child) {
        return {};
    }
    QSize size = m_child->sizeHint().expandedTo(m_child->minimumSizeHint()).expandedTo(m_child->minimumSize());
    // A vertical wrapper gives the child its own width and asks for the matching height. Before it
    // has a width, the child's hint is used as it is.
    if (m_orientation == Qt::Vertical && width > 0) {
        size.setWidth(width);
        if (m_child->hasHeightForWidth()) {
            size.setHeight(m_child->heightForWidth(width));
        }
    }
    return size;
}

QSize SizeWrapper::sizeHint() const
{
    QSize size = childFullSize(width());
    const double f = m_factor.value();
    if (m_orientation == Qt::Vertical) {
        // Only the animated side is scaled: a child 120 high at factor 0.25 asks for 30.
        size.setHeight(static_cast<int>(std::lround(size.height() * f)));
    } else {
        size.setWidth(static_cast<int>(std::lround(size.width() * f)));
    }
    return size;
}

QSize SizeWrapper::minimumSizeHint() const
{
    return sizeHint();
}

bool SizeWrapper::hasHeightForWidth() const
{
    return m_orientation == Qt::Vertical && m_child && m_child->hasHeightForWidth();
}

int SizeWrapper::heightForWidth(int width) const
{
    return static_cast<int>(std::lround(childFullSize(width).height() * m_factor.value()));
}

void SizeWrapper::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    apply();
}

bool SizeWrapper::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_child && event->type() == QEvent::LayoutRequest) {
        updateGeometry();
    }
    return QWidget::eventFilter(watched, event);
}

void SizeWrapper::apply()
{
    if (!m_child) {
        return;
    }
    const QSize full = childFullSize(width());
    if (m_orientation == Qt::Vertical) {
        // The child keeps its full height while the wrapper shrinks around it, so it is clipped
        // and not squashed, and its content does not reflow during the animation.
        m_child->setGeometry(0, 0, width(), full.height());
        // The new height causes a resize event, which calls apply() again; with the width
        // unchanged it computes the same height, and the recursion ends.
        setFixedHeight(static_cast<int>(std::lround(full.height() * m_factor.value())));
    } else {
        m_child->setGeometry(0, 0, full.width(), height());
        setFixedWidth(static_cast<int>(std::lround(full.width() * m_factor.value())));
    }
    m_child->setVisible(m_factor.value() > 0.0 || m_expanded);
}

CrossFadeStack::CrossFadeStack(QWidget* parent) : QWidget(parent)
{
    connect(&m_fade, &Animation::valueChanged, this, &CrossFadeStack::apply);
    connect(&m_fade, &Animation::finished, this, &CrossFadeStack::endFade);
}

void CrossFadeStack::setCurrent(QWidget* widget, Transition transition, std::chrono::milliseconds duration,
                                bool deletePrevious)
{
    if (widget == m_current) {
        return;
    }
    m_fade.stop();
    // Settles a fade still running before its fields are overwritten. Going from A to B and at
    // once to C, A is hidden or deleted here under its own flag, and B becomes the previous
    // widget.
    endFade();
    m_previous = m_current;
    m_deletePrevious = deletePrevious;
    m_current = widget;
    if (widget) {
        widget->setParent(this);
        widget->setGeometry(rect());
        // Changing a widget's parent hides it, so it has to be shown again.
        widget->show();
        widget->raise();
    }
    // The first widget has nothing to fade from and appears at once. A null widget with a previous
    // one still fades, leaving the stack empty.
    if (transition == Transition::Instant || !m_previous) {
        m_fade.jumpTo(1.0);
        apply();
        endFade();
        return;
    }
    m_fade.start(0.0, 1.0, duration, curves::linear());
}

void CrossFadeStack::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    for (QWidget* w : {m_current.data(), m_previous.data()}) {
        if (w) {
            w->setGeometry(rect());
        }
    }
}

void CrossFadeStack::apply()
{
    const double t = m_fade.value();
    setWidgetOpacity(m_current, t);
    // The two opacities add up to 1: at 0.3 the new widget has 0.3 and the old one 0.7. A missing
    // widget is skipped by setWidgetOpacity().
    setWidgetOpacity(m_previous, 1.0 - t);
}

void CrossFadeStack::endFade()
{
    setWidgetOpacity(m_current, 1.0);
    if (m_previous) {
        // Restored before hiding, so a widget that is kept comes back opaque when shown elsewhere
        // or again.
        setWidgetOpacity(m_previous, 1.0);
        if (m_deletePrevious) {
            m_previous->deleteLater();
        } else {
            m_previous->hide();
        }
        // Cleared so that a further call finds no outgoing widget; both setCurrent() and the
        // finished signal lead here.
        m_previous = nullptr;
    }
}

} // namespace app::kit
