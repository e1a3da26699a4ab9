/*
 * Joins monitors into a group that shows one wallpaper across its members, and takes the group
 * apart again. merge and unmerge change the stored state and end in persistAndNotify, while
 * sendMergedGroup is the step that draws the group through the host. The group's picture, zoom and
 * offsets live in the service's global fields, which is why unmerge has to reset them.
 */
#include "workspace/wallpaper_service.h"

#include "workspace/detail/wallpaper_service_parts.h"

#include <QPointer>

#include <algorithm>

namespace app::workspace {

using detail::host;
using detail::monitors;

// Negative and repeated indices are dropped, so {1, 1, -1, 0} becomes {1, 0}. With fewer than two
// left, nothing is changed or notified.
void WallpaperService::merge(const std::vector<int>& monitorIndices)
{
    std::vector<int> valid;
    for (const int index : monitorIndices) {
        if (index >= 0 && std::find(valid.begin(), valid.end(), index) == valid.end()) {
            valid.push_back(index);
        }
    }
    if (valid.size() < 2) {
        return;
    }
    monitors().setMergedGroup(valid);
    // The lowest index supplies the picture whatever order the caller used: {2, 0} takes the
    // config of monitor 0. If that has no path, the current globals stay.
    const MonitorConfig first = configFor(*std::min_element(valid.begin(), valid.end()));
    if (first.hasPath()) {
        m_currentPath = first.path;
        m_isVideo = first.isVideo();
        m_thumbnailUrl = first.thumbnailUrl;
        m_zoomLevel = first.zoom;
        m_offsetX = first.offsetX;
        m_offsetY = first.offsetY;
    }
    m_mode = modeString(WallpaperMode::Stretch);
    persistAndNotify();
}

// The group and globals are copied to locals before the first await, so the picture, zoom and
// offsets sent belong together. With evenNeutral, zoom 1.0 and offsets 0, 0 are sent too,
// overriding earlier values; without it they are skipped.
QCoro::Task<> WallpaperService::sendMergedGroup(bool evenNeutral)
{
    QPointer<WallpaperService> self(this);
    const auto& group = monitors().mergedGroup();
    const QString path = m_currentPath.value_or(QString());
    if (!group || path.isEmpty()) {
        co_return;
    }
    const std::vector<int> members = group->monitorIndices;
    const bool video = m_isVideo;
    const double zoom = m_zoomLevel;
    const int offsetX = m_offsetX, offsetY = m_offsetY;
    const QString stretch = modeString(WallpaperMode::Stretch);
    // One wallpaper spanning the members, as the merge shows it: a layout would give every member its own copy.
    if (video) {
        auto sending = host().setVideoWallpaperForGroup(path, members, stretch);
        co_await std::move(sending);
    } else {
        auto sending = host().setWallpaperForGroup(path, members, stretch);
        co_await std::move(sending);
    }
    if (!self) {
        co_return;
    }
    if (evenNeutral || zoom != 1.0) {
        auto zooming = host().setWallpaperZoom(video, stretch, path, zoom, members);
        co_await std::move(zooming);
        if (!self) {
            co_return;
        }
    }
    if (evenNeutral || offsetX != 0 || offsetY != 0) {
        auto moving = host().setWallpaperOffset(video, stretch, offsetX, offsetY, path, members);
        co_await std::move(moving);
    }
}

void WallpaperService::unmerge()
{
    if (const auto& group = monitors().mergedGroup()) {
        const QString fill = modeString(WallpaperMode::Fill);
        for (const int index : group->monitorIndices) {
            const MonitorConfig* stored = m_monitorConfigs.find(index);
            // A member's own config is reset only if it was stretched; one with another mode keeps
            // its zoom and offsets.
            if (stored && modeOf(stored->mode) == WallpaperMode::Stretch) {
                m_monitorConfigs.put(index, stored->copyWith({.zoom = 1.0, .mode = fill, .offsetX = 0, .offsetY = 0}));
            }
        }
    }
    monitors().clearMergedGroup();
    m_mode = modeString(WallpaperMode::Fill);
    forgetGroupPlacement();
    persistAndNotify();
}

void WallpaperService::forgetGroupPlacement()
{
    // The zoom and offsets were the group's: the members now show their own, and a restart that found the globals
    // set would draw them over the whole desktop.
    m_zoomLevel = 1.0;
    m_offsetX = 0;
    m_offsetY = 0;
}

} // namespace app::workspace
