#pragma once

#include "engine/api/value.h"
#include "kit/core/json.h"
#include "workspace/wallpaper_mode_names.h"

#include <QString>

#include <optional>

namespace app::workspace {

// The values MonitorConfig::copyWith may replace; the others (index, type, path, thumbnail) always stay.
struct MonitorConfigChanges {
    std::optional<double> zoom;
    std::optional<double> playbackSpeed;
    std::optional<QString> mode;
    std::optional<bool> isMuted;
    std::optional<double> volume;
    std::optional<int> offsetX;
    std::optional<int> offsetY;
};

// What one monitor shows. The same map, keys in field order, is a member of state.dat's "perMonitorConfigs" and an
// entry of the host's "applyPerMonitorLayout" layout.
struct MonitorConfig {
    static inline const QString kTypeImage = QStringLiteral("image");
    static inline const QString kTypeVideo = QStringLiteral("video");
    static inline const QString kTypeNone = QStringLiteral("none");

    int monitorIndex = 0;
    QString type = kTypeNone; // "image", "video" or "none"
    QString path;
    QString mode = modeString(WallpaperMode::Fill);
    QString thumbnailUrl;
    double zoom = 1.0;
    int offsetX = 0;
    int offsetY = 0;
    double playbackSpeed = 1.0;
    bool isMuted = true;
    double volume = 1.0;

    // Missing or null keys take the defaults above. Numbers may be integers or reals (integer fields drop the
    // fraction); texts must be texts, "isMuted" a bool. A value of another kind, a number that is not finite or does
    // not fit a 32-bit integer field, or a negative monitor index raises kit::Failure.
    [[nodiscard]] static MonitorConfig fromJson(const kit::Json& json);
    // Raises kit::Failure for a number that JSON cannot hold (NaN, infinite).
    [[nodiscard]] kit::Json toJson() const;
    // The layout entry the host reads: integers as int32, reals as double.
    [[nodiscard]] engine::Value toChannelValue() const;

    [[nodiscard]] MonitorConfig copyWith(const MonitorConfigChanges& changes) const;

    [[nodiscard]] bool isVideo() const { return type == kTypeVideo; }
    [[nodiscard]] bool hasPath() const { return !path.isEmpty(); }

    bool operator==(const MonitorConfig&) const = default;
};

} // namespace app::workspace
