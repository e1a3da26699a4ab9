#pragma once

#include "engine/api/plugins/plugin_facility.h"
#include "engine/api/plugins/plugin_names.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

// Files dragged onto the main window: enter and leave of a drag carrying files, and the dropped paths (UTF-8).
class FileDrop : public PluginFacility {
public:
    static constexpr std::string_view kRegistrationName = kFileDropPlugin;

    struct Handlers {
        std::function<void()> entered;
        std::function<void()> exited;
        std::function<void(const std::vector<std::string>& paths)> dropped;
    };
    // Replaces the handlers; empty members are not called.
    virtual void setHandlers(Handlers handlers) = 0;
};

} // namespace engine
