/*
 * Turns the id list and the personal import records into compact JSON bytes and back, leaving all
 * file access to the caller. Each decoder checks the outer array first and then every entry before
 * converting it. A failure leaves the decoder as an exception, which InstalledController's load
 * methods answer by moving the file aside.
 */
#include "services/library/detail/library_files.h"

#include "kit/core/failure.h"
#include "kit/core/json.h"
#include "kit/core/json_read.h"

namespace app::services::detail {

QByteArray encodeLibraryIds(const QStringList& ids)
{
    kit::Json list = kit::Json::array();
    for (const QString& id : ids) {
        list.push_back(kit::jsonString(id));
    }
    return kit::toCompactJson(list);
}

QStringList decodeLibraryIds(const QByteArray& bytes)
{
    const kit::Json document = kit::parseJson(bytes);
    kit::expectKind(document, kit::JsonKind::Array, "lib.dat");
    QStringList ids;
    for (const auto& element : document) {
        // One entry of the wrong kind fails the whole decode: ["a", 5] raises instead of giving a
        // list with only "a".
        kit::expectKind(element, kit::JsonKind::String, "lib.dat entry");
        ids.append(kit::toQString(element));
    }
    return ids;
}

QByteArray encodePersonalWallpapers(const std::vector<PersonalWallpaperModel>& records)
{
    kit::Json list = kit::Json::array();
    for (const auto& record : records) {
        list.push_back(record.toJson());
    }
    return kit::toCompactJson(list);
}

std::vector<PersonalWallpaperModel> decodePersonalWallpapers(const QByteArray& bytes)
{
    const kit::Json document = kit::parseJson(bytes);
    kit::expectKind(document, kit::JsonKind::Array, "personal.dat");
    std::vector<PersonalWallpaperModel> records;
    for (const auto& element : document) {
        kit::expectKind(element, kit::JsonKind::Object, "personal.dat entry");
        records.push_back(PersonalWallpaperModel::fromJson(element));
    }
    return records;
}

} // namespace app::services::detail
