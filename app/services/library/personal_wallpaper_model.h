#pragma once

#include "kit/core/json.h"

#include <QDateTime>
#include <QString>

namespace app::services {

// One of the user's own imported files, as personal.dat holds it.
struct PersonalWallpaperModel {
    QString id;
    QString filePath;
    QString fileName;
    bool isVideo = false;
    QDateTime addedAt;

    // `id`, `filePath` and `fileName` are required texts (kit::JsonTypeError otherwise); a missing or unreadable
    // `addedAt` gives the current time of kit::clock().
    [[nodiscard]] static PersonalWallpaperModel fromJson(const kit::Json& json);
    // Members in the order id, filePath, fileName, isVideo, addedAt (local time, no zone, milliseconds).
    [[nodiscard]] kit::Json toJson() const;

    // A record for a picked file: the id is the MD5 hex of the path, added now.
    [[nodiscard]] static PersonalWallpaperModel fromPath(const QString& path);
    // The same file: the same id or the same path.
    [[nodiscard]] bool isSameAs(const PersonalWallpaperModel& other) const
    {
        return id == other.id || filePath == other.filePath;
    }
};

} // namespace app::services
