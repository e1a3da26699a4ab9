/*
 * Keeps one unowned registry pointer in an atomic, null until set, which setter and getter share.
 */
#include "services/module_plugins.h"

#include <atomic>

namespace app::services {

namespace {
std::atomic<engine::PluginRegistry*> g_registry{nullptr};
}

void setPluginRegistry(engine::PluginRegistry* registry)
{
    g_registry.store(registry);
}

engine::PluginRegistry* pluginRegistry()
{
    return g_registry.load();
}

} // namespace app::services
