#pragma once

#include "workspace/merged_display_config.h"
#include "workspace/monitor_model.h"

#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

namespace app::workspace {

// Where the home page's map draws each monitor: the virtual desktop scaled into the map with a margin of 20 at the
// sides and 30 above and below.
struct DisplayLayoutGeometry {
    double scale = 1.0;
    QSizeF contentSize;          // spanX x scale by spanY x scale
    std::vector<QRectF> tiles;   // per monitor, inside the content box
    std::optional<QRectF> frame; // around the merged group, 4 larger on each side

    [[nodiscard]] static DisplayLayoutGeometry compute(const std::vector<MonitorModel>& monitors, QSizeF mapSize,
                                                       const std::optional<MergedDisplayConfig>& group);
};

} // namespace app::workspace
