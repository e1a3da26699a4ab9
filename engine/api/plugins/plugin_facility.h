#pragma once

#include <string_view>

namespace engine {

// Base of the facilities the host's platform plugins offer to the module. Each interface names its registration
// name in `kRegistrationName`; the host registers them in the order of kNativePluginNames. A facility published by
// another plugin than its own name says so in `kPublishedBy` (see PluginRegistrar::publish).
class PluginFacility {
public:
    virtual ~PluginFacility() = default;

    // False when this program registers the plugin but offers none of its work here; every call of such a facility
    // then fails (null, false, nothing) instead of pretending.
    [[nodiscard]] virtual bool available() const { return true; }
};

} // namespace engine
