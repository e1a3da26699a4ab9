#pragma once

#include "services/catalogue/model_enums.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace app::catalogue {

// One file of the creator's upload queue. The same object stays in the queue for its whole life and is changed in
// place (the cards write the title, tags and collections into it; the send run writes status and error); the
// queue is published again after each change.
struct UploadItem {
    QString filePath;
    QString title;
    QStringList tagIds;
    QStringList collectionIds;
    // The JPEG still of a video, once made.
    std::optional<QString> thumbnailPath;
    services::UploadItemStatus status = services::UploadItemStatus::pending;
    // The text of the last upload failure.
    std::optional<QString> error;

    [[nodiscard]] bool isVideo() const { return filePath.toLower().endsWith(QLatin1String(".mp4")); }
};

} // namespace app::catalogue
