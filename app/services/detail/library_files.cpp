/*
 * Converts a list of library ids and a list of personal wallpaper records to compact JSON arrays
 * and back. Each encoder has a decoder for the same shape; order and repeated ids survive the
 * round trip, and an empty list is written as [] and read back as empty. The decoders check the
 * outer array first, then each element before converting it.
 */
#include "services/detail/library_files.h"

#include "kit/failure.h"
#include "kit/json.h"
#include "kit/json_read.h"

namespace app::services::detail {

QByteArray encodeLibraryIds(const QStringList& ids)
{
    kit::JsonArray list;
    list.reserve(static_cast<std::size_t>(ids.size()));
    for (const QString& id : ids) {
        list.emplace_back(id);
    }
    return kit::toCompactJson(kit::JsonValue(std::move(list)));
}

QStringList decodeLibraryIds(const QByteArray& bytes)
{
    const kit::JsonValue document = kit::parseJson(bytes);
    kit::expectType(document, kit::JsonValue::Type::Array, QStringLiteral("lib.dat"));
    QStringList ids;
    for (const auto& element : document.toArray()) {
        kit::expectType(element, kit::JsonValue::Type::String, QStringLiteral("lib.dat entry"));
        ids.append(element.toString());
    }
    return ids;
}

QByteArray encodePersonalWallpapers(const std::vector<PersonalWallpaperModel>& records)
{
    kit::JsonArray list;
    list.reserve(records.size());
    for (const auto& record : records) {
        list.emplace_back(record.toJson());
    }
    return kit::toCompactJson(kit::JsonValue(std::move(list)));
}

std::vector<PersonalWallpaperModel> decodePersonalWallpapers(const QByteArray& bytes)
{
    const kit::JsonValue document = kit::parseJson(bytes);
    kit::expectType(document, kit::JsonValue::Type::Array, QStringLiteral("personal.dat"));
    std::vector<PersonalWallpaperModel> records;
    for (const auto& element : document.toArray()) {
        // When this check raises, the records gathered so far are discarded, so the caller gets
        // the whole list or none of it.
        kit::expectType(element, kit::JsonValue::Type::Object, QStringLiteral("personal.dat entry"));
        records.push_back(PersonalWallpaperModel::fromJson(element.toObject()));
    }
    return records;
}

} // namespace app::services::detail
