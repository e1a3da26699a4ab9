/*
 * Puts a saved state back into the service and sends the parts that need the host. restoreConfigs
 * and restoreGlobals fill the members without sending anything; needsPerMonitorLayout, sendSound
 * and restoreMergedGroup read those members, so they must run afterwards. Image and video paths
 * pass through restoredFileExists before they are sent, so a deleted file is logged and left out
 * instead of ending the restore.
 */
#include "workspace/wallpaper_service.h"

#include "kit/core/file_ops.h"
#include "workspace/detail/wallpaper_service_parts.h"

#include <QPointer>

#include <algorithm>
#include <exception>

namespace app::workspace {

using detail::host;
using detail::monitors;
using detail::serviceLog;

// Tells whether the configs hold something a plain desktop picture cannot show. Two monitors with
// the same image at zoom 1.0 and offsets 0 give false; different images, a video, or one config
// with zoom 1.2 give true. Configs without a path are ignored.
bool WallpaperService::needsPerMonitorLayout() const
{
    std::vector<const MonitorConfig*> withPath;
    for (const auto& [index, config] : m_monitorConfigs) {
        if (config.hasPath()) {
            withPath.push_back(&config);
        }
    }
    if (withPath.empty()) {
        return false;
    }
    // The desktop keeps only the plain picture: a monitor's own zoom or offsets must be drawn again.
    const auto placed = [](const MonitorConfig* config) {
        return config->zoom != 1.0 || config->offsetX != 0 || config->offsetY != 0;
    };
    if (withPath.size() == 1) {
        return withPath.front()->isVideo() || placed(withPath.front());
    }
    const MonitorConfig& first = *withPath.front();
    return std::any_of(withPath.begin(), withPath.end(), [&first, &placed](const MonitorConfig* config) {
        return config->path != first.path || config->type != first.type || config->isVideo() || placed(config);
    });
}

// Saved entries are put over what is there: configs for other indices stay, and a state without a
// merged group leaves the current one alone.
void WallpaperService::restoreConfigs(const SavedWallpaperState& saved)
{
    for (const auto& [index, config] : saved.perMonitorConfigs) {
        m_monitorConfigs.put(index, config);
    }
    if (saved.mergedConfig) {
        monitors().setMergedConfig(*saved.mergedConfig);
    }
}

// keepPathAndMode is for a caller that has already taken path, kind and mode from the host's
// running windows; the saved values must not overwrite those.
void WallpaperService::restoreGlobals(const SavedWallpaperState& saved, bool keepPathAndMode)
{
    if (!keepPathAndMode) {
        m_currentPath = saved.path;
        m_isVideo = saved.isVideo;
        m_mode = saved.mode;
    }
    m_thumbnailUrl = saved.thumbnailUrl;
    m_offsetX = saved.offsetX;
    m_offsetY = saved.offsetY;
    m_videoSpeed = saved.videoSpeed;
    m_zoomLevel = saved.zoomLevel;
    m_volume = saved.volume;
    m_isMuted = saved.isMuted;
}

// Without monitor configs the global mute and volume are sent. As soon as one config exists, the
// globals are not used: each video config sends its own pair, and images are skipped.
QCoro::Task<> WallpaperService::sendSound()
{
    QPointer<WallpaperService> self(this);
    if (m_monitorConfigs.empty()) {
        auto muting = host().setVideoMuted(m_isMuted);
        co_await std::move(muting);
        if (!self) {
            co_return;
        }
        auto volume = host().setVideoVolume(m_volume);
        co_await std::move(volume);
        co_return;
    }
    // A copy: a setter may replace the configs while a call is under way.
    const std::vector<MonitorConfig> configs = m_monitorConfigs.values();
    for (const auto& config : configs) {
        if (!config.isVideo()) {
            continue;
        }
        auto muting = host().setVideoMutedForMonitor(config.monitorIndex, config.isMuted);
        co_await std::move(muting);
        auto volume = host().setVideoVolumeForMonitor(config.monitorIndex, config.volume);
        co_await std::move(volume);
    }
}

// A check that throws counts as a missing file, so callers have one answer to handle and the
// restore goes on.
QCoro::Task<bool> WallpaperService::restoredFileExists(QString path)
{
    bool present = false;
    try {
        auto checking = kit::fileExists(path);
        present = co_await std::move(checking);
    } catch (const std::exception&) {
        present = false;
    }
    if (!present) {
        serviceLog(QStringLiteral("Arquivo salvo não existe mais, não restaurado: ") + path);
    }
    co_return present;
}

// Files are checked one after another and the order is kept. A config is moved out only after its
// path has been checked.
QCoro::Task<std::vector<MonitorConfig>> WallpaperService::withExistingFiles(std::vector<MonitorConfig> configs)
{
    std::vector<MonitorConfig> present;
    for (auto& config : configs) {
        auto checking = restoredFileExists(config.path);
        if (co_await std::move(checking)) {
            present.push_back(std::move(config));
        }
    }
    co_return present;
}

QCoro::Task<> WallpaperService::restoreMergedGroup()
{
    QPointer<WallpaperService> self(this);
    // The monitors outside the group first, as one layout that keeps their zoom and offsets (a layout sent after
    // the group would stop its video); then the group as the merge sent it: one wallpaper spanning its members,
    // then zoom and offsets. A layout would give every member its own copy stretched to its own monitor.
    const auto group = monitors().mergedGroup();
    std::vector<MonitorConfig> outside = sendableConfigs();
    const int count = monitors().monitorCount();
    // Members are left to the group's own call. Configs past the last monitor go too, unless the
    // count is 0, meaning the list is unknown: with two monitors, index 2 is dropped.
    std::erase_if(outside, [&](const MonitorConfig& c) {
        return (group && group->contains(c.monitorIndex)) || (count > 0 && c.monitorIndex >= count);
    });
    auto filtering = withExistingFiles(std::move(outside));
    const std::vector<MonitorConfig> own = co_await std::move(filtering);
    if (!self) {
        co_return;
    }
    if (!own.empty()) {
        auto sending = host().applyPerMonitorLayout(own);
        co_await std::move(sending);
        if (!self) {
            co_return;
        }
    }
    const QString path = m_currentPath.value_or(QString());
    bool present = false;
    if (!path.isEmpty()) {
        auto checking = restoredFileExists(path);
        present = co_await std::move(checking);
        if (!self) {
            co_return;
        }
    }
    // The group's picture is the global path, so it is checked apart from the configs above. A
    // failure to send it is swallowed so that the caller still sends speed and sound.
    if (present) {
        try {
            auto sending = sendMergedGroup(false);
            co_await std::move(sending);
        } catch (const std::exception&) {
            // Logged by the client.
        }
    }
}

} // namespace app::workspace
