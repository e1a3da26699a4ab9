#pragma once

#include <QSizeF>

class QPainter;

namespace app::workspace {

// Dots 1.5 across in white at 5 % on a 28 grid centred in the area: the backdrop of the home page's map.
struct DotGridBackdropPainter {
    static constexpr double kSpacing = 28.0;
    static constexpr double kDotDiameter = 1.5;
    static void paint(QPainter& painter, QSizeF size);
};

// 0.5-wide lines in the border grey at 30 % every 40 from the top left: the backdrop of the full-window pages.
struct GridBackdropPainter {
    static constexpr double kSpacing = 40.0;
    static void paint(QPainter& painter, QSizeF size);
};

} // namespace app::workspace
