/*
 * Paints a grid of thin lines, either on a painter the caller supplies or as a widget that first
 * fills itself with the theme's window colour. The drawing routine keeps no state.
 */
#include "ui/grid_backdrop_painter.h"

#include "kit/style/theme.h"

namespace app::frame {

void GridBackdropPainter::paint(QPainter& painter, const QSizeF& size)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kit::palette::withOpacity(kit::palette::kGrey1F, kOpacity), kLineWidth));
    // A width of 100 gives lines at x = 0, 40 and 80; a width of 0 gives none.
    for (double x = 0; x < size.width(); x += kSpacing) {
        painter.drawLine(QPointF(x, 0), QPointF(x, size.height()));
    }
    for (double y = 0; y < size.height(); y += kSpacing) {
        painter.drawLine(QPointF(0, y), QPointF(size.width(), y));
    }
    painter.restore();
}

GridBackdrop::GridBackdrop(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("GridBackdrop"));
    // Promises Qt that paintEvent() covers every pixel, so nothing is erased beforehand; the full
    // fillRect() there keeps that promise.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GridBackdrop::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kit::theme().color(kit::ColorToken::Window));
    GridBackdropPainter::paint(painter, QSizeF(size()));
}

} // namespace app::frame
