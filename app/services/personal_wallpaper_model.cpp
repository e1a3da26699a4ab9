/*
 * Builds records of imported files from stored JSON or from a picked path, and writes them back as
 * JSON. Reading is strict about the three texts and lenient about the rest, so fromJson either
 * throws or gives a complete record. A picked file gets its name and its video flag from the path
 * text alone; the file is not opened.
 */
#include "services/personal_wallpaper_model.h"

#include "kit/clock.h"
#include "kit/hex_hash.h"
#include "kit/iso_date_time.h"
#include "kit/json_read.h"

namespace app::services {

namespace {
QString requiredText(const kit::JsonObject& json, const QString& key)
{
    const auto text = kit::optionalText(json, key);
    if (!text) {
        throw kit::JsonTypeError(QStringLiteral("Expected text for \"%1\" but it is missing").arg(key));
    }
    return *text;
}
} // namespace

PersonalWallpaperModel PersonalWallpaperModel::fromJson(const kit::JsonObject& json)
{
    PersonalWallpaperModel model;
    model.id = requiredText(json, QStringLiteral("id"));
    model.filePath = requiredText(json, QStringLiteral("filePath"));
    model.fileName = requiredText(json, QStringLiteral("fileName"));
    model.isVideo = kit::optionalBool(json, QStringLiteral("isVideo")).value_or(false);
    const kit::JsonValue* added = kit::presentMember(json, QStringLiteral("addedAt"));
    std::optional<QDateTime> addedAt;
    // A value that is not text is treated like a missing one, not as an error.
    if (added && added->isString()) {
        addedAt = kit::parseIso8601(added->toString());
    }
    model.addedAt = addedAt ? *addedAt : kit::clock().now();
    return model;
}

kit::JsonObject PersonalWallpaperModel::toJson() const
{
    return kit::JsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("filePath"), filePath},
        {QStringLiteral("fileName"), fileName},
        {QStringLiteral("isVideo"), isVideo},
        {QStringLiteral("addedAt"), kit::formatLocalIso8601(addedAt)},
    };
}

PersonalWallpaperModel PersonalWallpaperModel::fromPath(const QString& path)
{
    PersonalWallpaperModel model;
    // Both separators count: in C:\a/b.mp4 the later one wins and the name is b.mp4; with neither,
    // the whole path is the name.
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    model.fileName = slash < 0 ? path : path.mid(slash + 1);
    const qsizetype dot = model.fileName.lastIndexOf(QLatin1Char('.'));
    // Lower case makes CLIP.MP4 a video; a name without a dot is compared whole.
    const QString extension = (dot < 0 ? model.fileName : model.fileName.mid(dot + 1)).toLower();
    static const QStringList videoExtensions{QStringLiteral("mp4"), QStringLiteral("avi"), QStringLiteral("mov"),
                                             QStringLiteral("wmv")};
    model.isVideo = videoExtensions.contains(extension);
    model.id = kit::md5Hex(path);
    model.filePath = path;
    model.addedAt = kit::clock().now();
    return model;
}

} // namespace app::services
