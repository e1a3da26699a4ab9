#pragma once

#include "engine/api/plugins/plugin_facility.h"
#include "engine/api/plugins/plugin_names.h"

#include <string>
#include <vector>

namespace engine {

// The monitors with their rectangles (virtual-screen pixels) and the primary flag.
class DisplayEnumeration : public PluginFacility {
public:
    static constexpr std::string_view kRegistrationName = kDisplayEnumerationPlugin;

    struct Display {
        std::string name;
        bool primary = false;
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
        double scaleFactor = 1.0;
    };
    [[nodiscard]] virtual std::vector<Display> displays() const = 0;
};

} // namespace engine
