/*
 * Answers a change in the connected displays by refreshing the monitor list and sending the
 * wallpapers again to fit it. A host call enters through dispatchHostCall, which passes
 * kOnDisplayChanged on to handleDisplayChange. That takes the new list from fetchMonitors, drops a
 * merged group that no longer fits, then chooses between the group's span, a layout and the
 * single-monitor path. These coroutines can be suspended while the service is destroyed, so a
 * QPointer is tested after an await before members are touched again.
 */
#include "workspace/wallpaper_service.h"

#include "kit/core/failure.h"
#include "kit/core/log.h"
#include "workspace/detail/wallpaper_service_parts.h"
#include "workspace/wallpaper_channel_methods.h"

#include <QPointer>

#include <algorithm>
#include <exception>

namespace app::workspace {

using detail::dispatchHostCall;
using detail::host;
using detail::monitors;
using detail::serviceLog;

// Returns nullopt both when the host gives no list and when the list is empty, so callers need one
// test before replacing the monitors they hold.
QCoro::Task<std::optional<std::vector<MonitorModel>>> WallpaperService::fetchMonitors()
{
    auto asking = host().getMonitors();
    std::optional<std::vector<MonitorModel>> list = co_await std::move(asking);
    if (list && list->empty()) {
        // A desk with no display at all (asleep, a remote session): like no answer, so the list and the merged
        // group survive it.
        serviceLog(QStringLiteral("getMonitors respondeu uma lista vazia; lista de monitores mantida."));
        co_return std::nullopt;
    }
    co_return list;
}

namespace detail {

// The parameters are taken by value because they must live in the coroutine frame across the
// await; the QPointer turns null if the service dies before this runs.
QCoro::Task<> dispatchHostCall(QPointer<WallpaperService> service, engine::MethodCall call)
{
    if (!service || call.method != channel_methods::kOnDisplayChanged) {
        co_return;
    }
    kit::logLine(QStringLiteral("[WallpaperService] Display change detected by native layer."));
    auto handling = service->handleDisplayChange();
    co_await std::move(handling);
}

} // namespace detail

// Does nothing until runInitialize has set m_initialized, so a display change cannot run into a
// restore in progress.
QCoro::Task<> WallpaperService::handleDisplayChange()
{
    if (!m_initialized) {
        co_return;
    }
    QPointer<WallpaperService> self(this);
    // Read before setMonitors below replaces the list; the comparison with the new count decides
    // whether anything is sent.
    const int before = monitors().monitorCount();
    std::optional<std::vector<MonitorModel>> list;
    try {
        auto asking = fetchMonitors();
        list = co_await std::move(asking);
    } catch (const std::exception& e) {
        if (self) {
            serviceLog(QStringLiteral("Erro ao re-fetch monitors: ") + kit::errorText(e));
        }
        co_return;
    }
    if (!self) {
        co_return;
    }
    if (list) {
        monitors().setMonitors(std::move(*list));
    }
    const int now = monitors().monitorCount();
    // An equal count, as when one display is swapped for another or no list came back, sends and
    // persists nothing; listeners are still told because the monitor details may differ.
    if (now == before) {
        serviceLog(QStringLiteral("Display change detectado mas contagem de monitores inalterada (%1).").arg(now));
        emit changed();
        co_return;
    }
    serviceLog(QStringLiteral("Topologia mudou: %1 → %2 monitores.").arg(before).arg(now));
    // Indices start at 0, so with configs for 0, 1 and 2 and now = 2, one is absent. It is counted
    // but not erased, so its wallpaper can return with the monitor.
    const int absent = static_cast<int>(std::count_if(m_monitorConfigs.begin(), m_monitorConfigs.end(),
                                                      [now](const auto& entry) { return entry.first >= now; }));
    if (absent > 0) {
        serviceLog(QStringLiteral("%1 config(s) preservado(s) de monitores ausentes.").arg(absent));
    }
    if (const auto& group = monitors().mergedGroup()) {
        // A group of 0 and 2 fails once two monitors remain, because index 2 >= 2; a group of 0
        // and 1 survives a drop from three to two.
        const bool outside = std::any_of(group->monitorIndices.begin(), group->monitorIndices.end(),
                                         [now](int index) { return index >= now; });
        if (outside || now < group->size()) {
            serviceLog(QStringLiteral("Merge config invalidado: índices %1 incompatíveis com %2 monitores.")
                           .arg(group->indicesText())
                           .arg(now));
            monitors().clearMergedGroup();
            // Stretch is the mode a merge sets, so it ends with the group; another mode is left as
            // it is.
            if (modeOf(m_mode) == WallpaperMode::Stretch) {
                m_mode = modeString(WallpaperMode::Fill);
            }
            forgetGroupPlacement();
        }
    }
    if (monitors().hasMergedGroup()) {
        // The layout sets the monitors outside the group and stops what played on a monitor now gone; it gives
        // each member a copy of its own, so the group then spans its members again.
        auto reapplying = reapplyLayout();
        co_await std::move(reapplying);
        if (!self) {
            co_return;
        }
        auto spanning = sendMergedGroup(false);
        co_await std::move(spanning);
    } else if (now == 1) {
        auto reapplying = reapplySingleMonitor();
        co_await std::move(reapplying);
    } else {
        auto reapplying = reapplyLayout();
        co_await std::move(reapplying);
    }
    if (!self) {
        co_return;
    }
    auto persisting = persistState();
    co_await std::move(persisting);
    if (!self) {
        co_return;
    }
    emit changed();
}

// Sends the stored configs whose monitor is present and which have something to show. They are
// copied into a local list first, so a change to m_monitorConfigs during the await cannot affect
// the call.
QCoro::Task<> WallpaperService::reapplyLayout()
{
    const int count = monitors().monitorCount();
    std::vector<MonitorConfig> present;
    for (const auto& [index, config] : m_monitorConfigs) {
        if (index < count && config.hasPath() && config.type != MonitorConfig::kTypeNone) {
            present.push_back(config);
        }
    }
    if (present.empty()) {
        co_return;
    }
    const bool anyVideo =
        std::any_of(present.begin(), present.end(), [](const MonitorConfig& config) { return config.isVideo(); });
    // One image takes the single-monitor call; a video, or two or more configs of either kind,
    // goes as a layout.
    if (anyVideo || present.size() >= 2) {
        auto sending = host().applyPerMonitorLayout(present);
        co_await std::move(sending);
        co_return;
    }
    const MonitorConfig only = present.front();
    auto sending = host().setStaticWallpaperForMonitor(only.path, only.monitorIndex, only.mode);
    co_await std::move(sending);
}

// Prefers the config of monitor 0 and falls back to the global path and kind when it has no path.
// The stored pointer is read before the first await, since the configs may change after it.
QCoro::Task<> WallpaperService::reapplySingleMonitor()
{
    QPointer<WallpaperService> self(this);
    const MonitorConfig* stored = m_monitorConfigs.find(0);
    const bool fromConfig = stored && stored->hasPath();
    const QString path = fromConfig ? stored->path : m_currentPath.value_or(QString());
    const bool video = fromConfig ? stored->isVideo() : m_isVideo;
    // Stretch, or no config at all, becomes Fill; another stored mode is kept even when the path
    // comes from the globals.
    const QString mode =
        (!stored || modeOf(stored->mode) == WallpaperMode::Stretch) ? modeString(WallpaperMode::Fill) : stored->mode;
    if (path.isEmpty()) {
        co_return;
    }
    if (video) {
        auto sending = host().setVideoWallpaper(path, mode);
        co_await std::move(sending);
    } else {
        auto sending = host().setWallpaper(path, mode);
        co_await std::move(sending);
    }
    if (self) {
        m_mode = mode;
    }
}

} // namespace app::workspace
