#pragma once

#include "kit/core/json.h"
#include "workspace/merged_display_config.h"
#include "workspace/monitor_config_map.h"
#include "workspace/wallpaper_mode_names.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace app::workspace {

// The content of state.dat: the per-user copy of WallpaperService's state. Keys in the order written: "path",
// "isVideo", "isMuted", "volume", "mode", "thumbnailUrl", "offsetX", "offsetY", "videoSpeed", "zoomLevel",
// "perMonitorConfigs" (always), "mergedConfig" (only while a group record exists).
struct SavedWallpaperState {
    std::optional<QString> path;
    bool isVideo = false;
    bool isMuted = true;
    double volume = 1.0;
    QString mode = modeString(WallpaperMode::Stretch); // the default on reading; a new service starts with "Fill"
    std::optional<QString> thumbnailUrl;
    int offsetX = 0;
    int offsetY = 0;
    double videoSpeed = 1.0;
    double zoomLevel = 1.0;
    MonitorConfigMap perMonitorConfigs; // in file order
    std::optional<MergedDisplayConfig> mergedConfig;

    // A missing or null key takes the default above. "offsetX"/"offsetY" must be integers, the other numbers
    // integers or reals, texts texts, flags bools; "perMonitorConfigs" and "mergedConfig", when present, objects
    // (null too is refused); each config member an object under a decimal key. Anything else raises kit::Failure.
    [[nodiscard]] static SavedWallpaperState fromJson(const kit::Json& json);
    // Raises kit::Failure for a number that JSON cannot hold.
    [[nodiscard]] kit::Json toJson() const;

    // Whole-file forms: UTF-8 JSON text. parse() raises kit::Failure for text that is no JSON object or breaks the
    // rules above.
    [[nodiscard]] static SavedWallpaperState parse(const QByteArray& utf8);
    [[nodiscard]] QByteArray serialize() const;

    bool operator==(const SavedWallpaperState&) const = default;
};

} // namespace app::workspace
