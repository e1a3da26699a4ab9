#pragma once

#include "kit/widgets/virtual_grid.h"

namespace app::catalogue {

// The loading placeholder of the wallpaper grids: `count` skeleton cards in the shared grid geometry.
class SkeletonGrid : public kit::VirtualGrid {
    Q_OBJECT
public:
    static constexpr int kDefaultCount = 8;

    // Every page uses 8 cards inside 40 left and right, 16 at the top.
    explicit SkeletonGrid(int count = kDefaultCount, QMargins padding = QMargins(40, 16, 40, 0),
                          QWidget* parent = nullptr);
};

} // namespace app::catalogue
