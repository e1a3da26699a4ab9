#pragma once

#include "services/catalogue/wallpaper_model.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace app::workspace {

// "Set as Wallpaper" for a catalogue wallpaper, and the question of where it goes when there are two or more
// monitors. Pages, mini mode and the details dialog call these; `context` is the widget the action started from
// (the picker opens over its window, and nothing happens once it is gone).
class WallpaperActions {
public:
    // The library file (downloaded by apply when there is none), the monitor when there are two or more, then
    // WallpaperService::apply. Never raises: errors are logged, the user sees nothing.
    static QCoro::Task<> setAsWallpaper(QPointer<QWidget> context, services::WallpaperModel wallpaper);
    // None at once with fewer than two monitors; otherwise the picker's answer: a monitor index, -1 for every
    // monitor, or none when it was closed.
    static QCoro::Task<std::optional<int>> pickMonitor(QPointer<QWidget> context);
};

} // namespace app::workspace
