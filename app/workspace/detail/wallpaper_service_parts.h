#pragma once

#include "workspace/monitor_config.h"
#include "workspace/monitor_controller.h"
#include "workspace/native_desktop_service.h"
#include "workspace/wallpaper_mode_names.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

namespace app::workspace {
class WallpaperService;
}

namespace app::workspace::detail {

// What WallpaperService's files share: its mode names, its log prefix, its collaborators and its path rules.

// A "[WallpaperService]" line.
void serviceLog(const QString& text);

inline NativeDesktopService& host()
{
    return NativeDesktopService::instance();
}

inline MonitorController& monitors()
{
    return MonitorController::instance();
}

// Path comparison of the reconciliation: "/" becomes "\", then lower case.
[[nodiscard]] QString normalized(const QString& path);

// A monitor's config as an apply sets it; the rest keeps MonitorConfig's defaults.
[[nodiscard]] MonitorConfig freshConfig(int index, bool isVideo, const QString& path, const QString& mode,
                                        const QString& thumbnailUrl);

// The handler of the host's calls: "onDisplayChanged" reaches handleDisplayChange while the service lives.
QCoro::Task<> dispatchHostCall(QPointer<WallpaperService> service, engine::MethodCall call);

} // namespace app::workspace::detail
