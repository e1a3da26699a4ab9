/*
 * Scales the virtual desktop to fit the map, in one pass over the monitors for the bounds and a
 * second for the tiles. Results are relative to the content box's corner, so the caller adds its
 * own offset.
 */
#include "workspace/home/display_layout_geometry.h"

#include <algorithm>
#include <limits>

namespace app::workspace {

namespace {

// Starts inside out, so the first add() sets all four edges. Until then the values are
// meaningless.
struct Bounds {
    int left = std::numeric_limits<int>::max();
    int top = std::numeric_limits<int>::max();
    int right = std::numeric_limits<int>::min();
    int bottom = std::numeric_limits<int>::min();

    void add(const MonitorModel& m)
    {
        left = std::min(left, m.left);
        top = std::min(top, m.top);
        right = std::max(right, m.left + m.width);
        bottom = std::max(bottom, m.top + m.height);
    }
};

} // namespace

DisplayLayoutGeometry DisplayLayoutGeometry::compute(const std::vector<MonitorModel>& monitors, QSizeF mapSize,
                                                     const std::optional<MergedDisplayConfig>& group)
{
    DisplayLayoutGeometry out;
    if (monitors.empty()) {
        out.contentSize = QSizeF(0, 0);
        return out;
    }
    Bounds all;
    for (const auto& m : monitors) {
        all.add(m);
    }
    // 64-bit: spans of monitors far apart must not overflow.
    const double spanX = static_cast<double>(static_cast<qint64>(all.right) - all.left);
    const double spanY = static_cast<double>(static_cast<qint64>(all.bottom) - all.top);
    if (spanX > 0 && spanY > 0) {
        // The tighter side decides. Two 1920 x 1080 monitors side by side in a 520 x 260 map give
        // min(480 / 3840, 200 / 1080) = 0.125 and a content of 480 x 135.
        out.scale = std::min((mapSize.width() - 40) / spanX, (mapSize.height() - 60) / spanY);
    }
    const double s = out.scale;
    out.contentSize = QSizeF(spanX * s, spanY * s);
    for (const auto& m : monitors) {
        // Subtracting the bounds' corner handles monitors with negative coordinates.
        out.tiles.emplace_back((m.left - all.left) * s, (m.top - all.top) * s, m.width * s, m.height * s);
    }
    if (group) {
        Bounds members;
        bool any = false;
        for (int index : group->monitorIndices) {
            // Indices that match no monitor are skipped; if none match, there is no frame.
            if (index >= 0 && index < static_cast<int>(monitors.size())) {
                members.add(monitors[static_cast<size_t>(index)]);
                any = true;
            }
        }
        if (any) {
            out.frame = QRectF((members.left - all.left) * s - 4, (members.top - all.top) * s - 4,
                               (members.right - members.left) * s + 8, (members.bottom - members.top) * s + 8);
        }
    }
    return out;
}

} // namespace app::workspace
