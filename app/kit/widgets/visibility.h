#pragma once

#include <QRect>

class QWidget;

namespace app::kit {

// The share (0..1) of `widget`'s area that is on screen: inside every ancestor's rectangle up to its window (so a
// scroll area's viewport cuts it) and 0 for a widget that is not visible (a hidden page of a stack).
[[nodiscard]] double visibleFraction(const QWidget* widget);
// The same for a rectangle in `widget`'s coordinates.
[[nodiscard]] double visibleFraction(const QWidget* widget, const QRect& rect);

} // namespace app::kit
