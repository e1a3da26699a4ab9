#pragma once

#include <QSizeF>

class QPainter;

namespace app::workspace {

// The line grid of the full-window pages is frame::GridBackdropPainter (ui/grid_backdrop_painter.h).

// Dots 1.5 across in white at 5 % on a 28 grid centred in the area: the backdrop of the home page's map.
struct DotGridBackdropPainter {
    static constexpr double kSpacing = 28.0;
    static constexpr double kDotDiameter = 1.5;
    static void paint(QPainter& painter, QSizeF size);
};

} // namespace app::workspace
