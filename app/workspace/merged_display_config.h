#pragma once

#include "kit/core/json.h"
#include "workspace/monitor_model.h"

#include <vector>

namespace app::workspace {

// The monitors merged into one canvas: a set of monitor indices without duplicates, in the order they were added.
// A merged group exists only while it holds two or more indices (MonitorController::hasMergedGroup).
struct MergedDisplayConfig {
    std::vector<int> monitorIndices;

    // Keeps the first place of an index given twice; negative indices are refused (kit::Failure).
    [[nodiscard]] static MergedDisplayConfig fromIndices(const std::vector<int>& indices);
    // {"monitorIndices": [...]}; missing or null list: empty. Every element must be a JSON integer from 0 to the
    // 32-bit maximum, else kit::Failure.
    [[nodiscard]] static MergedDisplayConfig fromJson(const kit::Json& json);
    [[nodiscard]] kit::Json toJson() const;

    [[nodiscard]] bool contains(int index) const;
    [[nodiscard]] int size() const { return static_cast<int>(monitorIndices.size()); }
    // The smallest index (the group's selection); -1 when empty.
    [[nodiscard]] int smallestIndex() const;
    // Over the indices below the monitor count: largest right edge minus smallest left edge (0 when none).
    [[nodiscard]] int mergedWidth(const std::vector<MonitorModel>& monitors) const;
    // The same with top and bottom edges.
    [[nodiscard]] int mergedHeight(const std::vector<MonitorModel>& monitors) const;
    // "[0, 1]": for log lines.
    [[nodiscard]] QString indicesText() const;

    bool operator==(const MergedDisplayConfig&) const = default;
};

} // namespace app::workspace
