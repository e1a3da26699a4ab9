/*
 * Fills a virtual grid with identical loading cards. The factory makes a skeleton card, and the
 * callback that receives a cell and its index does nothing, since the cells show no data.
 */
#include "catalogue/cards/skeleton_grid.h"

#include "catalogue/cards/skeleton_card.h"

namespace app::catalogue {

namespace {
kit::GridGeometry skeletonGeometry(QMargins padding)
{
    kit::GridGeometry geometry;
    geometry.padding = padding;
    return geometry;
}
} // namespace

SkeletonGrid::SkeletonGrid(int count, QMargins padding, QWidget* parent)
    : kit::VirtualGrid(
          skeletonGeometry(padding), [](QWidget* p) -> QWidget* { return new SkeletonCard(p); }, [](QWidget*, int) {},
          parent)
{
    setObjectName(QStringLiteral("SkeletonGrid"));
    setCount(count);
}

} // namespace app::catalogue
