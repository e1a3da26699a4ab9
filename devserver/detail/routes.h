#pragma once

#include <httplib.h>

namespace dusklane::devserver {

struct ServerContext;

// Wallpaper list and lookup, media types, download URLs, collections, tags.
void addCatalogueRoutes(httplib::Server& server, ServerContext& ctx);
// The signed-in user's favourites.
void addFavouriteRoutes(httplib::Server& server, ServerContext& ctx);
// Creator uploads (multipart).
void addUploadRoutes(httplib::Server& server, ServerContext& ctx);
// Media files, the update manifest, the download and terms pages.
void addSiteRoutes(httplib::Server& server, ServerContext& ctx);
// /__test/ hooks; registered only in test mode.
void addTestRoutes(httplib::Server& server, ServerContext& ctx);
// Fault injection, ETags and cache headers, error bodies, request log.
void installMiddleware(httplib::Server& server, ServerContext& ctx);

} // namespace dusklane::devserver
