#pragma once

namespace engine {
class PluginRegistry;
}

namespace app::services {

// The host's plugin registry as the module's entry point received it (filled by the host right after the entry
// point returned). Null outside the program, in tests.
void setPluginRegistry(engine::PluginRegistry* registry);
[[nodiscard]] engine::PluginRegistry* pluginRegistry();

} // namespace app::services
