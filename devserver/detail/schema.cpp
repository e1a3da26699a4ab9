/*
 * Holds the SQL that creates the database tables and the SQL that empties them. Both are scripts
 * run through Database::execScript, and they have to stay in step: a table added to the first
 * needs a DELETE in the second, placed before the tables it refers to. Seeding relies on the
 * first, since the tables must exist before the meta table can be asked for its 'seeded' row.
 */
#include "devserver/detail/schema.h"

#include "devserver/detail/database.h"

namespace dusklane::devserver {

// IF NOT EXISTS skips a table that is already there without comparing its columns, so an edited
// definition here has no effect on an existing database. Where foreign keys are enforced, deleting
// a user takes the sessions, tokens and favourites along, while wallpapers and collections stay
// with owner_id set to NULL.
void createSchema(Database& db)
{
    db.execScript(R"SQL(
CREATE TABLE IF NOT EXISTS meta(
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS users(
  id TEXT PRIMARY KEY,
  email TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  role TEXT NOT NULL CHECK(role IN ('user', 'creator', 'admin')),
  password_hash TEXT NOT NULL,
  email_confirmed INTEGER NOT NULL DEFAULT 0,
  terms_accepted_at INTEGER,
  terms_version TEXT,
  created_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS sessions(
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  created_at INTEGER NOT NULL,
  revoked INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS access_tokens(
  token_hash TEXT PRIMARY KEY,
  session_id TEXT NOT NULL REFERENCES sessions(id) ON DELETE CASCADE,
  expires_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS refresh_tokens(
  token_hash TEXT PRIMARY KEY,
  session_id TEXT NOT NULL REFERENCES sessions(id) ON DELETE CASCADE,
  expires_at INTEGER NOT NULL,
  used INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS mail_tokens(
  token_hash TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  purpose TEXT NOT NULL CHECK(purpose IN ('confirm', 'reset')),
  expires_at INTEGER NOT NULL,
  used INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS tags(
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  name_fold TEXT NOT NULL,
  slug TEXT NOT NULL UNIQUE,
  is_category INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS wallpapers(
  id TEXT PRIMARY KEY,
  seq INTEGER NOT NULL UNIQUE,
  title TEXT NOT NULL,
  title_fold TEXT NOT NULL,
  category_tag_id TEXT REFERENCES tags(id),
  media_type TEXT NOT NULL CHECK(media_type IN ('image', 'video')),
  file_name TEXT NOT NULL,
  thumb_name TEXT NOT NULL,
  preview_name TEXT,
  download_count INTEGER NOT NULL DEFAULT 0,
  owner_id TEXT REFERENCES users(id) ON DELETE SET NULL,
  signed_thumb INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS wallpaper_tags(
  wallpaper_id TEXT NOT NULL REFERENCES wallpapers(id) ON DELETE CASCADE,
  tag_id TEXT NOT NULL REFERENCES tags(id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  PRIMARY KEY(wallpaper_id, tag_id));
CREATE TABLE IF NOT EXISTS collections(
  id TEXT PRIMARY KEY,
  slug TEXT NOT NULL UNIQUE,
  title TEXT NOT NULL,
  description TEXT,
  is_featured INTEGER NOT NULL DEFAULT 0,
  sort_order INTEGER NOT NULL,
  tag_slug TEXT,
  owner_id TEXT REFERENCES users(id) ON DELETE SET NULL,
  created_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS collection_wallpapers(
  collection_id TEXT NOT NULL REFERENCES collections(id) ON DELETE CASCADE,
  wallpaper_id TEXT NOT NULL REFERENCES wallpapers(id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  PRIMARY KEY(collection_id, wallpaper_id));
CREATE TABLE IF NOT EXISTS favorites(
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  wallpaper_id TEXT NOT NULL REFERENCES wallpapers(id) ON DELETE CASCADE,
  seq INTEGER NOT NULL,
  created_at INTEGER NOT NULL,
  PRIMARY KEY(user_id, wallpaper_id));
)SQL");
}

// Rows go before the rows they refer to: favorites before wallpapers and users, access_tokens
// before sessions. Wallpapers must precede tags because category_tag_id has no ON DELETE action,
// so a tag still in use could not be deleted under enforced foreign keys. Emptying meta also drops
// the 'seeded' row, so the next seedIfEmpty fills the catalogue again.
void clearAllRows(Database& db)
{
    db.execScript(R"SQL(
DELETE FROM favorites; DELETE FROM collection_wallpapers; DELETE FROM collections; DELETE FROM wallpaper_tags;
DELETE FROM wallpapers; DELETE FROM tags; DELETE FROM mail_tokens; DELETE FROM refresh_tokens;
DELETE FROM access_tokens; DELETE FROM sessions; DELETE FROM users; DELETE FROM meta;
)SQL");
}

} // namespace dusklane::devserver
