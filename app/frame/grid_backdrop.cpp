/*
 * Paints a grid of thin translucent lines over its whole area, the first ones on the left and top
 * edges.
 */
#include "frame/grid_backdrop.h"

#include "kit/palette.h"

#include <QPainter>

namespace app::frame {

GridBackdrop::GridBackdrop(QWidget* parent) : QWidget(parent)
{
    // Clicks go to the widgets around or beneath it, as if the grid were not there.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GridBackdrop::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kit::palette::withOpacity(kit::palette::kGrey1F, 0.3), 0.5));
    for (int x = 0; x < width(); x += kSpacing) {
        painter.drawLine(QPointF(x, 0), QPointF(x, height()));
    }
    for (int y = 0; y < height(); y += kSpacing) {
        painter.drawLine(QPointF(0, y), QPointF(width(), y));
    }
}

} // namespace app::frame
