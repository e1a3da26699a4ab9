/*
 * Runs the "set as wallpaper" action from lookup to apply. It finds the local file, asks for a
 * monitor if there are several, and hands both to WallpaperService. The widget is held by a
 * QPointer because it can be destroyed during either wait.
 */
#include "workspace/wallpaper_actions.h"

#include "kit/core/log.h"
#include "kit/widgets/overlay_host.h"
#include "services/library/installed_controller.h"
#include "workspace/dialogs/select_monitor_dialog.h"
#include "workspace/monitor_controller.h"
#include "workspace/wallpaper_service.h"

#include <exception>

namespace app::workspace {

QCoro::Task<> WallpaperActions::setAsWallpaper(QPointer<QWidget> context, services::WallpaperModel wallpaper)
{
    try {
        auto lookup = services::InstalledController::instance().getLocalPath(wallpaper);
        const std::optional<QString> localPath = co_await std::move(lookup);
        if (!context) {
            co_return;
        }
        auto picking = pickMonitor(context);
        std::optional<int> choice = co_await std::move(picking);
        // An empty choice has two meanings: with one monitor nothing was asked and the apply goes
        // on without an index; with two or more the user backed out.
        if (!choice && WallpaperService::instance().hasMultipleMonitors()) {
            co_return; // the picker was closed
        }
        // The picker's -1 means every monitor, which apply expresses as no index; passed on as -1
        // it would be ignored as out of range.
        if (choice && *choice < 0) {
            choice.reset();
        }
        auto applying = WallpaperService::instance().apply(wallpaper, localPath, choice);
        co_await std::move(applying);
    } catch (const std::exception& error) {
        kit::logLine(QStringLiteral("[WallpaperActions] Erro ao definir wallpaper: ") +
                     QString::fromUtf8(error.what()));
    } catch (...) {
        kit::logLine(QStringLiteral("[WallpaperActions] Erro ao definir wallpaper: unknown error"));
    }
}

QCoro::Task<std::optional<int>> WallpaperActions::pickMonitor(QPointer<QWidget> context)
{
    if (MonitorController::instance().monitorCount() < 2 || !context) {
        co_return std::nullopt;
    }
    auto showing = kit::OverlayHost::of(context).showDialog(
        new SelectMonitorDialog(),
        kit::DialogOptions{.barrierDismissible = true, .barrierColor = QColor(0, 0, 0, 0x8A)});
    const std::optional<QVariant> result = co_await std::move(showing);
    // A dismissed dialog and an answer that is no number both count as closed.
    if (!result || !result->canConvert<int>()) {
        co_return std::nullopt;
    }
    co_return result->toInt();
}

} // namespace app::workspace
