#pragma once

#include "engine/api/plugins/plugin_facility.h"
#include "engine/api/plugins/plugin_names.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

// Files dragged from the desktop onto the module's view. Only drags that carry at least one local file are
// reported; the paths are the local files among the dragged items (UTF-8, native form), in the order given.
// Positions are in the view's logical pixels, so a drop target compares them with its own place in the view.
// A drop ends the drag: `dropped` is not followed by `exited`.
class FileDrop : public PluginFacility {
public:
    static constexpr std::string_view kRegistrationName = kFileDropPlugin;

    struct Point {
        double x = 0;
        double y = 0;
    };
    struct Handlers {
        std::function<void(Point position)> entered;
        std::function<void(Point position)> moved;
        std::function<void()> exited;
        std::function<void(const std::vector<std::string>& paths, Point position)> dropped;
    };
    using ListenerId = int;

    // Every listener gets every event, in the order they were added; empty members are not called. The id is
    // never 0.
    virtual ListenerId addListener(Handlers handlers) = 0;
    virtual void removeListener(ListenerId id) = 0;
};

} // namespace engine
