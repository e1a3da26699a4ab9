#include "module_services.h"

#include "services/service_hooks.h"
#include "workspace/wallpaper_service.h"

namespace app {

void installServiceHooks()
{
    services::ServiceHooks& hooks = services::ServiceHooks::instance();
    hooks.initializeWallpaperState = [] { return workspace::WallpaperService::instance().initialize(); };
}

} // namespace app
