/*
 * Turns database rows into the JSON objects the server sends for wallpapers, collections and
 * users. The two row functions read columns by position, so they depend on the column lists in
 * records.h, and the by-id functions return nullopt when no row matches. Building one object can
 * run further queries on the same database: a wallpaper loads its tags, a collection looks up its
 * cover. Nothing is cached between calls.
 */
#include "devserver/detail/records.h"

#include "devserver/detail/database.h"
#include "devserver/detail/http_util.h"

#include <QJsonArray>

namespace dusklane::devserver {

namespace {

QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}

// Thumbnails of some seeded wallpapers carry a signed-URL marker, as object-store links do.
constexpr const char* kSignedSuffix =
    "?X-Amz-Algorithm=AWS4-HMAC-SHA256&X-Amz-SignedHeaders=host%3Bx-amz-content-sha256";

} // namespace

// Joins by plain concatenation. base must come without a trailing slash, and fileName goes in
// without percent-encoding; seeded names such as wp-001-thumb.jpg need none.
std::string mediaUrl(const std::string& base, const std::string& fileName)
{
    return base + "/media/" + fileName;
}

// Expects a row already stepped to and selected with kWallpaperColumns. It reads the row without
// advancing it, so a caller can use it inside its own step loop. Column 3, file_name, is not put
// into the object.
QJsonObject wallpaperFromRow(Database& db, const Statement& row, const std::string& base)
{
    const std::string id = row.text(0);
    QJsonObject obj;
    obj.insert("id", qs(id));
    obj.insert("title", qs(row.text(1)));
    obj.insert("type", row.text(2) == "video" ? "video" : "imagem");
    std::string thumb = mediaUrl(base, row.text(4));
    if (row.integer(8) != 0)
        thumb += kSignedSuffix;
    obj.insert("thumbnail_url", qs(thumb));
    // Without a preview the key is left out, whereas a missing category below is sent as an
    // explicit null.
    if (const auto preview = row.optionalText(5))
        obj.insert("preview_url", qs(mediaUrl(base, *preview)));
    obj.insert("download_count", static_cast<qint64>(row.integer(6)));
    obj.insert("created_at", qs(isoUtc(row.integer(7))));
    if (const auto category = row.optionalText(9))
        obj.insert("category", qs(*category));
    else
        obj.insert("category", QJsonValue::Null);

    QJsonArray tags;
    // One extra query per wallpaper, so converting 20 rows runs 20 of these. Equal positions fall
    // back to the tag id, which is text: "10" sorts before "2".
    auto st = db.prepare("SELECT t.id, t.name FROM wallpaper_tags wt JOIN tags t ON t.id = wt.tag_id "
                         "WHERE wt.wallpaper_id = ? ORDER BY wt.position, t.id",
                         id);
    while (st.step())
        tags.append(QJsonObject{{"id", qs(st.text(0))}, {"name", qs(st.text(1))}});
    obj.insert("tags", tags);
    return obj;
}

std::optional<QJsonObject> wallpaperById(Database& db, const std::string& id, const std::string& base)
{
    auto st = db.prepare(std::string("SELECT ") + kWallpaperColumns + " FROM wallpapers w WHERE w.id = ?", id);
    if (!st.step())
        return std::nullopt;
    return wallpaperFromRow(db, st, base);
}

QJsonObject collectionFromRow(Database& db, const Statement& row, const std::string& base)
{
    const std::string id = row.text(0);
    const std::string slug = row.text(1);
    QJsonObject obj;
    obj.insert("id", qs(id));
    obj.insert("slug", qs(slug));
    obj.insert("title", qs(row.text(2)));
    if (const auto d = row.optionalText(3))
        obj.insert("description", qs(*d));
    obj.insert("is_featured", row.integer(4) != 0);
    obj.insert("sort_order", static_cast<qint64>(row.integer(5)));
    const auto tagSlug = row.optionalText(6);
    if (tagSlug)
        obj.insert("tag_slug", qs(*tagSlug));

    // Cover: the collection's first wallpaper; for the computed collections, the first of their list.
    std::optional<std::string> cover;
    // The slug is tested before the tag, so this collection goes by downloads even if it has a
    // tag_slug. Equal counts are settled by the higher seq.
    if (slug == "most-downloaded") {
        auto st = db.prepare("SELECT thumb_name FROM wallpapers ORDER BY download_count DESC, seq DESC LIMIT 1");
        if (st.step())
            cover = st.text(0);
    } else if (tagSlug) {
        auto st = db.prepare("SELECT w.thumb_name FROM wallpapers w JOIN wallpaper_tags wt ON wt.wallpaper_id = w.id "
                             "JOIN tags t ON t.id = wt.tag_id WHERE t.slug = ? ORDER BY w.seq DESC LIMIT 1",
                             *tagSlug);
        if (st.step())
            cover = st.text(0);
    } else {
        auto st = db.prepare("SELECT w.thumb_name FROM collection_wallpapers cw JOIN wallpapers w ON w.id = "
                             "cw.wallpaper_id WHERE cw.collection_id = ? ORDER BY cw.position LIMIT 1",
                             id);
        if (st.step())
            cover = st.text(0);
    }
    // A collection without wallpapers has no cover, and the key is then left out.
    if (cover)
        obj.insert("cover_thumbnail_url", qs(mediaUrl(base, *cover)));
    return obj;
}

// The query does not select password_hash, so the hash cannot end up in the JSON.
std::optional<QJsonObject> userById(Database& db, const std::string& id)
{
    auto st = db.prepare("SELECT id, name, email, role, email_confirmed, terms_accepted_at, created_at FROM users "
                         "WHERE id = ?",
                         id);
    if (!st.step())
        return std::nullopt;
    QJsonObject obj{{"id", qs(st.text(0))},
                    {"name", qs(st.text(1))},
                    {"email", qs(st.text(2))},
                    {"role", qs(st.text(3))},
                    {"email_confirmed", st.integer(4) != 0},
                    {"created_at", qs(isoUtc(st.integer(6)))}};
    if (const auto t = st.optionalInteger(5))
        obj.insert("terms_accepted_at", qs(isoUtc(*t)));
    else
        obj.insert("terms_accepted_at", QJsonValue::Null);
    return obj;
}

} // namespace dusklane::devserver
