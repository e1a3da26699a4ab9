/*
 * Decides at startup whether the saved state still matches what the desktop shows, and takes over
 * the desktop's own pictures when it does not. reconcile compares normalized saved paths with the
 * native ones and changes no member; adoptNativeBaseline writes the native paths into the global
 * path or the monitor configs. Neither calls the host.
 */
#include "workspace/wallpaper_service.h"

#include "workspace/detail/wallpaper_service_parts.h"

#include <QStringList>

#include <algorithm>

namespace app::workspace {

using detail::freshConfig;
using detail::monitors;
using detail::normalized;
using detail::serviceLog;

namespace {

// Names of the bitmaps the host renders for offset, zoom and per-monitor images.
bool isHostBitmap(const QString& normalizedPath)
{
    return normalizedPath.contains(QLatin1String("dkl_offset_wallpaper.bmp")) ||
        normalizedPath.contains(QLatin1String("dkl_temp_monitor_"));
}

QString nativeText(const NativeWallpapers& native)
{
    QStringList parts;
    for (const auto& [index, path] : native) {
        parts << QStringLiteral("%1: %2").arg(index).arg(path);
    }
    return QStringLiteral("{") + parts.join(QStringLiteral(", ")) + QStringLiteral("}");
}

} // namespace

// The tests run from the cases that need no path comparison to the ones that do. A saved video,
// global or on one monitor, is accepted at once, without looking at the native pictures.
bool WallpaperService::reconcile(const std::optional<SavedWallpaperState>& saved, const NativeWallpapers& native)
{
    if (!saved) {
        return false;
    }
    if (saved->isVideo) {
        return true;
    }
    for (const auto& [index, config] : saved->perMonitorConfigs) {
        if (config.isVideo() && config.hasPath()) {
            return true;
        }
    }
    // A saved path that is itself a bitmap rendered by the host does not identify a user's
    // picture, so the presence of any native entry is enough.
    if (saved->path && isHostBitmap(normalized(*saved->path))) {
        return !native.empty();
    }
    std::vector<QString> ours; // in the order found, without duplicates
    const auto addOurs = [&ours](const QString& path) {
        const QString key = normalized(path);
        if (std::find(ours.begin(), ours.end(), key) == ours.end()) {
            ours.push_back(key);
        }
    };
    if (saved->path && !saved->path->isEmpty()) {
        addOurs(*saved->path);
    }
    for (const auto& [index, config] : saved->perMonitorConfigs) {
        if (!config.isVideo() && config.hasPath()) {
            addOurs(config.path);
        }
    }
    // With no image path saved there is nothing to look for, and the state counts as invalid.
    if (ours.empty()) {
        return false;
    }
    for (const auto& [index, path] : native) {
        if (path.isEmpty()) {
            continue;
        }
        const QString key = normalized(path);
        // One match is enough: with a.jpg and b.jpg saved, a desktop showing only b.jpg keeps the
        // state. A host bitmap also counts, since it may stand for a picture drawn with zoom or
        // offsets.
        if (std::find(ours.begin(), ours.end(), key) != ours.end() || isHostBitmap(key)) {
            return true;
        }
    }
    QStringList oursText(ours.begin(), ours.end());
    serviceLog(QStringLiteral("Reconciliação: nenhum dos nossos paths ({%1}) está no Windows (%2). Invalidando.")
                   .arg(oursText.join(QStringLiteral(", ")), nativeText(native)));
    return false;
}

void WallpaperService::adoptNativeBaseline(const NativeWallpapers& native)
{
    // Nothing is sent, so the desktop keeps its pictures; the state names them, or the home page would show
    // empty monitors over a desktop that shows pictures.
    const int count = monitors().monitorCount();
    std::vector<std::pair<int, QString>> shown;
    for (const auto& [index, path] : native) {
        // A count of 0 means the monitor list is not known, so no upper bound is applied; with two
        // monitors known, index 2 is dropped.
        if (!path.isEmpty() && index >= 0 && (count == 0 || index < count)) {
            shown.emplace_back(index, path);
        }
    }
    if (shown.empty()) {
        return;
    }
    const bool alike = std::all_of(shown.begin(), shown.end(), [&shown](const auto& entry) {
        return normalized(entry.second) == normalized(shown.front().second);
    });
    // The same picture throughout, or a single entry, becomes the global path with no monitor
    // configs. With a.jpg on 0 and b.jpg on 1, each gets its own config instead.
    if (alike) {
        m_currentPath = shown.front().second;
        return;
    }
    for (const auto& [index, path] : shown) {
        m_monitorConfigs.put(index, freshConfig(index, false, path, modeString(WallpaperMode::Fill), QString()));
    }
}

} // namespace app::workspace
