#pragma once

#include "workspace/saved_wallpaper_state.h"

#include <QCoroTask>

#include <optional>

namespace app::workspace::detail {

// The user's state.dat: WallpaperService's saved state on disk. Every call first asks UserStorage whether the
// user's folder is ready and does nothing without it; failures are logged with the service's prefix, never raised.
// Holds no state of its own, so a call that is still under way may outlive its owner.
class WallpaperStateFile {
public:
    // Writes the state through the serial writer; a write that would start after a sign-out or a switch of user
    // is dropped.
    QCoro::Task<> write(SavedWallpaperState state) const;
    // The saved state; none without a file, or when the file fails to load (it is then kept aside).
    QCoro::Task<std::optional<SavedWallpaperState>> read() const;
    QCoro::Task<> remove() const;
};

} // namespace app::workspace::detail
