/*
 * Builds the record of one personal import from a path or from stored JSON, and turns it back into
 * JSON. fromPath() works on the path text alone and never opens the file. fromJson() takes the
 * stored values without deriving them again; it insists on the three texts, while isVideo and
 * addedAt have fallbacks.
 */
#include "services/library/personal_wallpaper_model.h"

#include "kit/core/clock.h"
#include "kit/core/hex_hash.h"
#include "kit/core/iso_date_time.h"
#include "kit/core/json_read.h"

namespace app::services {

namespace {
QString requiredText(const kit::Json& json, std::string_view key)
{
    const auto text = kit::optionalText(json, key);
    if (!text) {
        throw kit::JsonTypeError(QStringLiteral("Expected text for \"%1\" but it is missing")
                                     .arg(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()))));
    }
    return *text;
}
} // namespace

PersonalWallpaperModel PersonalWallpaperModel::fromJson(const kit::Json& json)
{
    PersonalWallpaperModel model;
    model.id = requiredText(json, "id");
    model.filePath = requiredText(json, "filePath");
    model.fileName = requiredText(json, "fileName");
    model.isVideo = kit::optionalBool(json, "isVideo").value_or(false);
    // An addedAt that is missing, not text or not parsable becomes the current time instead of
    // failing the record.
    const kit::Json* added = kit::presentMember(json, "addedAt");
    std::optional<QDateTime> addedAt;
    if (added && added->is_string()) {
        addedAt = kit::parseIso8601(kit::toQString(*added));
    }
    model.addedAt = addedAt ? *addedAt : kit::clock().now();
    return model;
}

kit::Json PersonalWallpaperModel::toJson() const
{
    return kit::Json{
        {"id", id},
        {"filePath", filePath},
        {"fileName", fileName},
        {"isVideo", isVideo},
        {"addedAt", kit::formatLocalIso8601(addedAt)},
    };
}

PersonalWallpaperModel PersonalWallpaperModel::fromPath(const QString& path)
{
    PersonalWallpaperModel model;
    // Either separator may come last: "C:\Clips/a.MP4" gives the name "a.MP4", and its lowered
    // extension "mp4" marks it as a video.
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    model.fileName = slash < 0 ? path : path.mid(slash + 1);
    const qsizetype dot = model.fileName.lastIndexOf(QLatin1Char('.'));
    const QString extension = (dot < 0 ? model.fileName : model.fileName.mid(dot + 1)).toLower();
    static const QStringList videoExtensions{QStringLiteral("mp4"), "avi", "mov", "wmv"};
    model.isVideo = videoExtensions.contains(extension);
    // Hashing the path gives the same id for each import of the same path text.
    model.id = kit::md5Hex(path);
    model.filePath = path;
    model.addedAt = kit::clock().now();
    return model;
}

} // namespace app::services
