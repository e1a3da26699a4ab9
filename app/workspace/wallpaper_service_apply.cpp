/*
 * Puts a wallpaper on one monitor, the merged group or all monitors, and undoes the state if that
 * fails. apply guards against a second run, waits, gets the file and calls applyCase, which copies
 * the state, picks one of three cases and calls putBack on an error. The group and single-monitor
 * cases change the state before calling the host; the all-monitors case sets the configs first but
 * the current wallpaper only after the host's answer. After an awaited step the service may be
 * gone, so members are touched again only after a check of the QPointer.
 */
#include "workspace/wallpaper_service.h"

#include "kit/core/clock.h"
#include "kit/core/failure.h"
#include "services/rest/download_service.h"
#include "workspace/detail/private_folder.h"
#include "workspace/detail/wallpaper_service_parts.h"

#include <QFileInfo>
#include <QPointer>

#include <exception>

namespace app::workspace {

using detail::freshConfig;
using detail::host;
using detail::monitors;
using detail::serviceLog;

// What an apply may change, so that a failed one can put it back.
struct WallpaperService::ApplySnapshot {
    // Volume, mute and speed are absent because no apply case assigns those globals.
    MonitorConfigMap configs;
    std::optional<QString> currentPath;
    std::optional<QString> thumbnailUrl;
    bool isVideo = false;
    QString mode;
    int offsetX = 0;
    int offsetY = 0;
    double zoomLevel = 1.0;
};

QCoro::Task<> WallpaperService::apply(services::WallpaperModel wallpaper, std::optional<QString> localPath,
                                      std::optional<int> monitorIndex)
{
    // No co_await lies between this test and setApplyingId, so on the UI thread two applies cannot
    // both get past it.
    if (m_applyingId) {
        co_return;
    }
    const int count = monitors().monitorCount();
    // With 2 monitors, 0 and 1 are accepted while 2 and -1 are logged and dropped. This runs
    // before the id is set, so nothing needs clearing.
    if (monitorIndex && (*monitorIndex >= count || *monitorIndex < 0)) {
        serviceLog(
            QStringLiteral("Monitor %1 não existe (%2 monitores ativos). Ignorando.").arg(*monitorIndex).arg(count));
        co_return;
    }
    QPointer<WallpaperService> self(this);
    setApplyingId(wallpaper.id);
    // The error is kept rather than passed on at once, so that the applying id is cleared first.
    std::exception_ptr failure;
    try {
        auto settling = kit::clock().delay(kSettleDelay);
        co_await std::move(settling);
        if (!self) {
            co_return;
        }
        QString path;
        // An empty path is treated like a missing one and leads to the download.
        if (localPath && !localPath->isEmpty()) {
            path = *localPath;
        } else {
            auto preparing = detail::privateDownloadFolder();
            const QString folder = co_await std::move(preparing);
            auto downloading = services::DownloadService::instance().downloadWallpaper(wallpaper.id, folder);
            const QString file = co_await std::move(downloading);
            if (!self) {
                co_return;
            }
            path = QFileInfo(file).absoluteFilePath();
        }
        auto applying = applyCase(wallpaper, path, monitorIndex);
        co_await std::move(applying);
    } catch (const std::exception& e) {
        failure = std::current_exception();
        if (self) {
            serviceLog(QStringLiteral("Erro ao aplicar wallpaper: ") + kit::errorText(e));
        }
    }
    if (!self) {
        co_return;
    }
    // Must come before the rethrow: an id left set would make every later apply return at the
    // first test.
    setApplyingId(std::nullopt);
    if (failure) {
        std::rethrow_exception(failure);
    }
}

QCoro::Task<> WallpaperService::applyCase(services::WallpaperModel wallpaper, QString path,
                                          std::optional<int> monitorIndex)
{
    QPointer<WallpaperService> self(this);
    const bool video = isVideoPath(path);
    const QString& thumbnail = wallpaper.thumbnailUrl;
    // Copied after the settle delay and the download, so changes made during those waits survive a
    // failed apply.
    const ApplySnapshot before{m_monitorConfigs, m_currentPath, m_thumbnailUrl, m_isVideo,
                               m_mode,           m_offsetX,     m_offsetY,      m_zoomLevel};
    const auto& group = monitors().mergedGroup();
    std::exception_ptr failure;
    try {
        // The group is dereferenced only once hasMergedGroup has confirmed it. With group 0 and 1,
        // index 1 goes to the group case and index 2 to the single-monitor case.
        if (monitorIndex && monitors().hasMergedGroup() && group->contains(*monitorIndex)) {
            // The member list is passed by value, so an unmerge during the host call does not
            // alter the list in use.
            auto applying = applyToGroup(group->monitorIndices, path, video, thumbnail);
            co_await std::move(applying);
        } else if (monitorIndex) {
            auto applying = applyToMonitor(*monitorIndex, path, video, thumbnail);
            co_await std::move(applying);
        } else {
            auto applying = applyToAll(path, video, thumbnail);
            co_await std::move(applying);
        }
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    if (failure) {
        if (self) {
            putBack(before);
        }
        std::rethrow_exception(failure);
    }
}

QCoro::Task<> WallpaperService::applyToGroup(std::vector<int> members, QString path, bool video, QString thumbnail)
{
    // Each member gets its own config with the same file and Stretch, so a group of 0 and 1 leaves
    // two entries in the map.
    for (const int index : members) {
        m_monitorConfigs.put(index, freshConfig(index, video, path, modeString(WallpaperMode::Stretch), thumbnail));
    }
    setCurrentWallpaper(path, video, thumbnail);
    if (video) {
        // One video over the group's canvas, as a still spans it, not one copy per member.
        auto sending = host().setVideoWallpaperForGroup(path, members, modeString(WallpaperMode::Stretch));
        co_await std::move(sending);
    } else {
        auto sending = host().setWallpaperForGroup(path, members, modeString(WallpaperMode::Stretch));
        co_await std::move(sending);
    }
}

QCoro::Task<> WallpaperService::applyToMonitor(int index, QString path, bool video, QString thumbnail)
{
    QPointer<WallpaperService> self(this);
    const MonitorConfig* stored = m_monitorConfigs.find(index);
    // The mode is copied out before put replaces the entry that stored points to. A monitor keeps
    // its own mode; one without a config takes the global mode.
    const QString mode = stored ? stored->mode : m_mode;
    m_monitorConfigs.put(index, freshConfig(index, video, path, mode, thumbnail));
    if (monitors().hasMergedGroup()) {
        // The globals are what the group shows, and a monitor outside it does not change that.
        persistAndNotify();
    } else {
        setCurrentWallpaper(path, video, thumbnail);
    }
    if (video) {
        auto sending = host().setVideoWallpaperForMonitor(path, index, mode);
        co_await std::move(sending);
        if (!self) {
            co_return;
        }
        // A write was already requested above. This one takes a new snapshot after the host call
        // and is awaited before the apply ends.
        auto persisting = persistState();
        co_await std::move(persisting);
    } else {
        auto sending = host().setStaticWallpaperForMonitor(path, index, mode);
        co_await std::move(sending);
    }
}

QCoro::Task<> WallpaperService::applyToAll(QString path, bool video, QString thumbnail)
{
    QPointer<WallpaperService> self(this);
    // A merged group forces Stretch globally too, and the new mode stays after the apply unless
    // putBack restores the old one.
    if (monitors().hasMergedGroup()) {
        m_mode = modeString(WallpaperMode::Stretch);
    }
    const QString mode = m_mode;
    // Zoom 1 and no offsets, as the other cases: the globals are reset below, so the old ones would show a zoom that
    // is not on the screen and re-apply it at the next layout send.
    for (int index = 0; index < monitors().monitorCount(); ++index) {
        m_monitorConfigs.put(index, freshConfig(index, video, path, mode, thumbnail));
    }
    if (video) {
        auto sending = host().setVideoWallpaper(path, mode);
        co_await std::move(sending);
        if (!self) {
            co_return;
        }
        // The globals change only once the host call has succeeded, but the configs above have
        // already changed, so a failure still needs putBack.
        setCurrentWallpaper(path, true, thumbnail);
    } else {
        auto sending = host().setWallpaper(path, mode);
        co_await std::move(sending);
        if (!self) {
            co_return;
        }
        setCurrentWallpaper(path, false, std::nullopt);
    }
}

// Restores the whole config map, not only the entries the case touched, then writes and announces
// it, because the failed case may already have had the new state written.
void WallpaperService::putBack(const ApplySnapshot& before)
{
    // The desktop does not show the new wallpaper: nothing may claim it does, neither now nor after a restart.
    m_monitorConfigs = before.configs;
    m_currentPath = before.currentPath;
    m_thumbnailUrl = before.thumbnailUrl;
    m_isVideo = before.isVideo;
    m_mode = before.mode;
    m_offsetX = before.offsetX;
    m_offsetY = before.offsetY;
    m_zoomLevel = before.zoomLevel;
    persistAndNotify();
}

void WallpaperService::setCurrentWallpaper(const QString& path, bool isVideo,
                                           const std::optional<QString>& thumbnailUrl)
{
    m_currentPath = path;
    m_isVideo = isVideo;
    // Stills carry no global thumbnail, whatever the caller passes.
    m_thumbnailUrl = isVideo ? thumbnailUrl : std::nullopt;
    // A video cannot keep the per-monitor mode as its global mode and falls back to Stretch. The
    // change precedes persistAndNotify, so the file and the listeners get the new mode.
    if (isVideo && modeOf(m_mode) == WallpaperMode::PerMonitor) {
        m_mode = modeString(WallpaperMode::Stretch);
        host().setVideoWallpaperMode(modeString(WallpaperMode::Stretch)); // not awaited
    }
    m_offsetX = 0;
    m_offsetY = 0;
    m_zoomLevel = 1.0;
    persistAndNotify();
}

} // namespace app::workspace
