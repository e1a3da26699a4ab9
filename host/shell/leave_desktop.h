#pragma once

namespace host {

class WallpaperEngines;

// What leaving the program ("Sair") does to the desktop: every render window stops and the wallpaper is set
// again; a monitor whose image render window showed a still keeps that picture as its own wallpaper, since
// the wallpaper behind the windows can be an older one. Platform thread.
void LeaveDesktop(WallpaperEngines& engines);

} // namespace host
