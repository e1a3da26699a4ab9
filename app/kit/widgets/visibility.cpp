/*
 * Measures how much of a widget, or of a rectangle in it, remains after clipping by the widget
 * itself and its ancestors up to the window. Siblings lying on top are not considered.
 */
#include "kit/widgets/visibility.h"

#include <QWidget>

namespace app::kit {

double visibleFraction(const QWidget* widget)
{
    return widget ? visibleFraction(widget, widget->rect()) : 0.0;
}

double visibleFraction(const QWidget* widget, const QRect& rect)
{
    if (!widget || !widget->isVisible() || rect.isEmpty()) {
        return 0.0;
    }
    const double area = static_cast<double>(rect.width()) * rect.height();
    // Walk up, cutting the rectangle by each ancestor's own rectangle in that ancestor's coordinates.
    QRect visible = rect;
    const QWidget* current = widget;
    while (current) {
        visible = visible.intersected(current->rect());
        if (visible.isEmpty()) {
            return 0.0;
        }
        if (current->isWindow()) {
            break;
        }
        // Moves the rectangle into the parent's coordinates, which the next cut expects; a
        // window's position is relative to the screen, hence the break before this.
        visible.translate(current->pos());
        current = current->parentWidget();
    }
    return std::clamp(static_cast<double>(visible.width()) * visible.height() / area, 0.0, 1.0);
}

} // namespace app::kit
