#pragma once

#include "kit/core/singleton.h"

#include <QCoroTask>

#include <functional>

namespace app::services {

// Steps of the services' sequences that live in the folders built on top of the services (the catalogue's
// favourites, the workspace's wallpaper state). The module installs them once, before the start-up sequence runs;
// a step that is not installed is skipped. UI thread only.
struct ServiceHooks {
    using Step = std::function<QCoro::Task<>()>;

    static ServiceHooks& instance() { return kit::singleton<ServiceHooks>(); }

    // The second per-user step of a sign-in: the library and personal imports of the new user's folder.
    Step loadLibraryForCurrentUser;
    // The third per-user step of a sign-in: the favourites of the new user.
    Step resetFavoritesForUser;
    // The last start-up step: the wallpaper state of the signed-in user, reconciled and restored.
    Step initializeWallpaperState;
};

} // namespace app::services
