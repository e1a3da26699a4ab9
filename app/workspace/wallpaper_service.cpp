/*
 * Holds the parts of the service that the other concerns share: lookups over the stored configs,
 * the change notices and the way to state.dat. Global values describe the desktop as a whole,
 * while the config map holds what single monitors were given and takes precedence in configFor.
 * The merged group is not kept here but read from MonitorController. Writes go through
 * persistState, which hands a snapshot of all this to the state file.
 */
#include "workspace/wallpaper_service.h"

#include "workspace/detail/wallpaper_service_parts.h"

namespace app::workspace {

using detail::monitors;

WallpaperService& WallpaperService::instance()
{
    return kit::singleton<WallpaperService>();
}

WallpaperService::WallpaperService()
{
    // Forwards monitor changes, so listeners of this service also hear of merges and connections
    // without watching the controller.
    connect(&MonitorController::instance(), &MonitorController::changed, this, &WallpaperService::changed);
}

MonitorConfig WallpaperService::configFor(int monitorIndex) const
{
    if (const MonitorConfig* stored = m_monitorConfigs.find(monitorIndex)) {
        return *stored;
    }
    MonitorConfig derived;
    derived.monitorIndex = monitorIndex;
    // The video flag is tested first, then the path: a still with a path gives the image type, and
    // no path at all gives "none".
    derived.type =
        m_isVideo ? MonitorConfig::kTypeVideo : (m_currentPath ? MonitorConfig::kTypeImage : MonitorConfig::kTypeNone);
    derived.path = m_currentPath.value_or(QString());
    derived.mode = m_mode;
    derived.thumbnailUrl = m_thumbnailUrl.value_or(QString());
    derived.zoom = m_zoomLevel;
    derived.offsetX = m_offsetX;
    derived.offsetY = m_offsetY;
    derived.playbackSpeed = m_videoSpeed;
    derived.isMuted = m_isMuted;
    derived.volume = m_volume;
    return derived;
}

bool WallpaperService::isMerged() const
{
    return monitors().hasMergedGroup();
}

bool WallpaperService::isMonitorMerged(int monitorIndex) const
{
    return monitors().isMerged(monitorIndex);
}

bool WallpaperService::hasMultipleMonitors() const
{
    return monitors().monitorCount() >= 2;
}

std::vector<MonitorConfig> WallpaperService::sendableConfigs() const
{
    // Configs of monitors that are not connected stay stored for their return, but the host refuses a layout with
    // more entries than it has monitors.
    const int count = monitors().monitorCount();
    std::vector<MonitorConfig> configs;
    for (const auto& [index, config] : m_monitorConfigs) {
        // With 2 monitors, a config for index 2 is held back while 0 and 1 pass. A count of 0
        // switches the filter off, so all indices pass.
        if (count > 0 && index >= count) {
            continue;
        }
        if (config.hasPath() && config.type != MonitorConfig::kTypeNone) {
            configs.push_back(config);
        }
    }
    return configs;
}

bool WallpaperService::isVideoPath(const QString& path)
{
    // Only the end of the name counts: "Clip.MP4" is a video, "clip.mp4.jpg" is not.
    const QString lower = path.toLower();
    for (const char* extension : {".mp4", ".avi", ".mov", ".wmv"}) {
        if (lower.endsWith(QLatin1String(extension))) {
            return true;
        }
    }
    return false;
}

void WallpaperService::setApplyingId(std::optional<QString> id)
{
    m_applyingId = std::move(id);
    emit applyingIdChanged();
}

void WallpaperService::startPersist()
{
    // Runs on by itself; the writer keeps the order and the last request wins.
    persistState();
}

// The write is requested before the signal, so its snapshot holds the state as it was before
// listeners react.
void WallpaperService::persistAndNotify()
{
    startPersist();
    emit changed();
}

SavedWallpaperState WallpaperService::snapshot() const
{
    SavedWallpaperState state;
    state.path = m_currentPath;
    state.isVideo = m_isVideo;
    state.isMuted = m_isMuted;
    state.volume = m_volume;
    state.mode = m_mode;
    state.thumbnailUrl = m_thumbnailUrl;
    state.offsetX = m_offsetX;
    state.offsetY = m_offsetY;
    state.videoSpeed = m_videoSpeed;
    state.zoomLevel = m_zoomLevel;
    state.perMonitorConfigs = m_monitorConfigs;
    // Taken from the controller at the same moment as the configs, so the file describes one
    // consistent layout.
    state.mergedConfig = monitors().mergedGroup();
    return state;
}

// Not a coroutine itself: the snapshot is taken during the call, and later changes need their own
// write.
QCoro::Task<> WallpaperService::persistState()
{
    return m_stateFile.write(snapshot());
}

QCoro::Task<std::optional<SavedWallpaperState>> WallpaperService::readState()
{
    return m_stateFile.read();
}

QCoro::Task<> WallpaperService::removeState()
{
    return m_stateFile.remove();
}

} // namespace app::workspace
