#include "host/shell/leave_desktop.h"

#include "host/shell/wallpaper_engines.h"

namespace host {

void LeaveDesktop(WallpaperEngines& engines)
{
    auto stills = engines.video().TakeShownStills();
    engines.video().StopAllRenderWindows();
    engines.still().RefreshDesktopWallpaper();
    // After the refresh, which on Windows sets one picture for every monitor.
    for (auto& [position, bitmap] : stills) {
        engines.still().KeepMonitorBitmap(position, bitmap);
    }
}

} // namespace host
