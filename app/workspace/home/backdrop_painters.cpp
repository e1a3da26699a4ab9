/*
 * Covers an area with a centred grid of faint dots, and saves and restores the painter so the
 * caller's pen and brush survive.
 */
#include "workspace/home/backdrop_painters.h"

#include "kit/style/palette.h"
#include "kit/style/theme.h"

#include <QPainter>

#include <cmath>

namespace app::workspace {

void DotGridBackdropPainter::paint(QPainter& painter, QSizeF size)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kit::palette::withOpacity(kit::theme().color(kit::ColorToken::TextPrimary), 0.05));
    // Half the remainder goes to each side: a width of 100 leaves 16, so the dots sit at 8, 36, 64
    // and 92.
    const double startX = std::fmod(size.width(), kSpacing) / 2;
    const double startY = std::fmod(size.height(), kSpacing) / 2;
    const double r = kDotDiameter / 2;
    for (double x = startX; x < size.width(); x += kSpacing) {
        for (double y = startY; y < size.height(); y += kSpacing) {
            painter.drawEllipse(QPointF(x, y), r, r);
        }
    }
    painter.restore();
}

} // namespace app::workspace
