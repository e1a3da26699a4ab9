#include "host/shell/startup_run_value.h"

#include "host/platform/registry.h"
#include "host/platform/startup_services.h"

namespace host {

bool WriteStartupRunValue(platform::Registry& registry, platform::StartupServices& startup, bool enable)
{
    auto key = registry.openCurrentUser(kRunKey, platform::Registry::Access::SetValue);
    if (!key) {
        return false;
    }
    if (!enable) {
        return key->deleteValue(kRunValueName) != platform::RegistryKey::Deletion::Failed;
    }
    const auto path = startup.moduleFileName();
    if (!path || path->empty()) {
        return false;
    }
    return key->setString(kRunValueName, u"\"" + *path + u"\"");
}

} // namespace host
