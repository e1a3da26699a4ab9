/*
 * Declares the functions that turn database rows into JSON, together with the column lists their
 * row arguments must be selected with.
 */
#pragma once

#include <QJsonObject>

#include <optional>
#include <string>

namespace dusklane::devserver {

class Database;
class Statement;

// Column list for wallpaper queries over "wallpapers w"; wallpaperFromRow reads a row of it.
inline constexpr const char* kWallpaperColumns =
    "w.id, w.title, w.media_type, w.file_name, w.thumb_name, w.preview_name, w.download_count, w.created_at, "
    "w.signed_thumb, (SELECT name FROM tags WHERE id = w.category_tag_id)";
[[nodiscard]] QJsonObject wallpaperFromRow(Database& db, const Statement& row, const std::string& base);
[[nodiscard]] std::optional<QJsonObject> wallpaperById(Database& db, const std::string& id, const std::string& base);

// Needs the collections table aliased as c. collectionFromRow reads these by position, 0 for id up
// to 6 for tag_slug, so a new column belongs at the end.
inline constexpr const char* kCollectionColumns =
    "c.id, c.slug, c.title, c.description, c.is_featured, c.sort_order, c.tag_slug";
[[nodiscard]] QJsonObject collectionFromRow(Database& db, const Statement& row, const std::string& base);

[[nodiscard]] std::optional<QJsonObject> userById(Database& db, const std::string& id);

[[nodiscard]] std::string mediaUrl(const std::string& base, const std::string& fileName);

} // namespace dusklane::devserver
