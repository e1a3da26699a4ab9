#pragma once

#include "engine/api/value.h"

#include <QString>

#include <vector>

namespace app::workspace {

// One display as the host's "getMonitors" reports it, in virtual-screen pixels. Its monitor index is its position
// in that reply.
struct MonitorModel {
    bool isPrimary = false;
    int width = 1920;
    int height = 1080;
    int left = 0;
    int top = 0;

    // One entry of the reply. A missing or null key takes the default above; "name" is read as optional text and
    // dropped. An entry that is no map, or a key of another kind (a number that is no 32-bit integer included),
    // raises kit::Failure.
    [[nodiscard]] static MonitorModel fromEntry(const engine::Value& entry);
    // Every entry of a reply list; the first bad entry raises.
    [[nodiscard]] static std::vector<MonitorModel> fromEntries(const engine::ValueList& entries);

    bool operator==(const MonitorModel&) const = default;
};

} // namespace app::workspace
