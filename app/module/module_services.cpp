/*
 * Fills the service hooks with lambdas that look up their singleton only when the hook is called,
 * so installing them creates none of the three controllers, and the services need no include of
 * the layers above.
 */
#include "module_services.h"

#include "catalogue/favourites/favorites_page_controller.h"
#include "services/app/service_hooks.h"
#include "services/library/installed_controller.h"
#include "workspace/wallpaper_service.h"

namespace app {

void installServiceHooks()
{
    services::ServiceHooks& hooks = services::ServiceHooks::instance();
    hooks.loadLibraryForCurrentUser = [] { return services::InstalledController::instance().loadForCurrentUser(); };
    hooks.resetFavoritesForUser = [] { return catalogue::FavoritesPageController::instance().resetForUser(); };
    hooks.initializeWallpaperState = [] { return workspace::WallpaperService::instance().initialize(); };
}

} // namespace app
