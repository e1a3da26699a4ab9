#pragma once

#include <string_view>

namespace engine {

// Base of the facilities the host's platform plugins offer to the module. Each interface names its registration
// name in `kRegistrationName`; the host registers them in the order of kNativePluginNames.
class PluginFacility {
public:
    virtual ~PluginFacility() = default;
};

} // namespace engine
