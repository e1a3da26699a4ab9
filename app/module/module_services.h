#pragma once

namespace app {

// Puts the steps that live above the services (the workspace's wallpaper restore, the catalogue's favourites) into
// the services' start-up and sign-in sequences. Called once by the entry point, before the root starts the
// services.
void installServiceHooks();

} // namespace app
