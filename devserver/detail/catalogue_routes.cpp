/*
 * Serves the wallpaper catalogue: lists with filters and paging, download links, collections and
 * tags, plus the favourites of the signed-in user. The catalogue reads need no sign-in, while
 * creating a collection and the favourites routes go through authenticate. Handlers check ids and
 * query values before they query, build JSON from the rows while the database lock is held, and
 * wrap writes in a transaction. Ordering rests on stored numbers such as seq, sort_order and
 * position, and new collections and favourites take the highest number so far plus one.
 */
#include "devserver/detail/auth.h"
#include "devserver/detail/crypto.h"
#include "devserver/detail/http_util.h"
#include "devserver/detail/records.h"
#include "devserver/detail/routes.h"
#include "devserver/detail/server_context.h"

#include <QJsonArray>

#include <regex>
#include <set>

namespace dusklane::devserver {

namespace {

// The error texts spell out both limits as 100, so a change here needs a change there. The first
// bounds the page size a client may ask for, the second the distinct ids in one request.
constexpr std::int64_t kMaxLimit = 100;
constexpr std::size_t kMaxIds = 100;

// limit and offset of a list query; an error answer is set when they are not plain numbers in range.
bool readPaging(const httplib::Request& req, httplib::Response& res, std::int64_t defaultLimit, std::int64_t& limit,
                std::int64_t& offset)
{
    // Both outputs are set before anything is parsed, so an absent parameter leaves its default in
    // place. When false is returned, the answer is set and the caller must stop.
    limit = defaultLimit;
    offset = 0;
    if (req.has_param("limit")) {
        const auto v = parseCount(req.get_param_value("limit"));
        // Zero is refused as a limit but accepted as an offset below, where it means the first
        // page.
        if (!v || *v < 1 || *v > kMaxLimit) {
            sendError(res, 400, "limit must be a whole number from 1 to 100.", "invalid_query");
            return false;
        }
        limit = *v;
    }
    if (req.has_param("offset")) {
        const auto v = parseCount(req.get_param_value("offset"));
        // There is no upper bound for the offset: one past the last row just gives an empty page.
        if (!v) {
            sendError(res, 400, "offset must be a whole number of 0 or more.", "invalid_query");
            return false;
        }
        offset = *v;
    }
    return true;
}

// Answers in the order the ids were asked for, each once. Ids without a wallpaper are left out
// silently, so the list may be shorter than the request and a client has to match entries by id,
// not by position.
void listByIds(ServerContext& ctx, const httplib::Request& req, httplib::Response& res)
{
    const std::string raw = req.get_param_value("ids");
    std::vector<std::string> ids;
    std::set<std::string> seen;
    std::size_t start = 0;
    // The comparison includes raw.size(), so the empty piece after a trailing comma is checked as
    // well and not dropped. For "a,b,a" start takes the values 0, 2 and 4, and the pieces are a,
    // b, a.
    while (start <= raw.size()) {
        const auto comma = raw.find(',', start);
        const std::string id = raw.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!isSafeId(id)) {
            sendError(res, 400, "ids must be a comma-separated list of wallpaper ids.", "invalid_id");
            return;
        }
        // The set only detects repeats; the vector keeps the order of the first appearances, so
        // "a,b,a" leaves a, b.
        if (seen.insert(id).second)
            ids.push_back(id);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    // Counted after repeats are removed, so the same id sent 150 times is one id and passes.
    if (ids.size() > kMaxIds) {
        sendError(res, 400, "At most 100 ids per request.", "invalid_query");
        return;
    }
    const std::string base = publicBase(ctx, req);
    QJsonArray out;
    auto lock = ctx.lockDb();
    for (const auto& id : ids) {
        if (auto w = wallpaperById(*ctx.db, id, base))
            out.append(*w);
    }
    sendJson(res, 200, QJsonObject{{"data", out}});
}

void listWallpapers(ServerContext& ctx, const httplib::Request& req, httplib::Response& res)
{
    // A request with ids is a lookup by key: filters, sorting and paging are then ignored, even
    // when their values would be refused below.
    if (req.has_param("ids")) {
        listByIds(ctx, req, res);
        return;
    }
    std::int64_t limit = 0, offset = 0;
    if (!readPaging(req, res, 40, limit, offset))
        return;
    const std::string tag = req.get_param_value("tag_id");
    if (req.has_param("tag_id") && !isSafeId(tag)) {
        sendError(res, 400, "tag_id must be a tag id or slug.", "invalid_id");
        return;
    }
    // Trimmed before the length check and the emptiness test, so a search of nothing but blanks is
    // no filter at all.
    const QString search = QString::fromStdString(req.get_param_value("search")).trimmed();
    if (search.size() > 200) {
        sendError(res, 400, "search is too long.", "invalid_query");
        return;
    }
    std::string type;
    if (req.has_param("type")) {
        type = req.get_param_value("type");
        if (type != "image" && type != "video") {
            sendError(res, 400, "type must be image or video.", "invalid_query");
            return;
        }
    }
    // An absent sort means newest, while an empty or unknown value is an error. From here on there
    // are just two possible values, which lets the ORDER BY below be chosen with a single
    // comparison.
    const std::string sort = req.has_param("sort") ? req.get_param_value("sort") : "newest";
    if (sort != "newest" && sort != "mostDownloaded") {
        sendError(res, 400, "sort must be newest or mostDownloaded.", "invalid_query");
        return;
    }

    // Only fixed fragments are joined; every value from the request is a bound parameter (?1..?5).
    std::string sql = std::string("SELECT ") + kWallpaperColumns + " FROM wallpapers w WHERE 1 = 1";
    // The filter is an EXISTS and not a join, so a wallpaper whose tags match more than once still
    // appears once. One value is compared with both id and slug; the WHERE 1 = 1 above lets each
    // optional part begin with AND.
    if (!tag.empty())
        sql += " AND EXISTS (SELECT 1 FROM wallpaper_tags wt JOIN tags t ON t.id = wt.tag_id "
               "WHERE wt.wallpaper_id = w.id AND (t.id = ?1 OR t.slug = ?1))";
    // Finds the text in the title or in the name of a tag. Both columns hold folded text, so the
    // search goes through foldForSearch before it is bound. The ESCAPE clause names the backslash
    // as the character that makes a following % or _ literal.
    if (!search.isEmpty())
        sql +=
            " AND (w.title_fold LIKE ?2 ESCAPE '\\' OR EXISTS (SELECT 1 FROM wallpaper_tags wt2 "
            "JOIN tags t2 ON t2.id = wt2.tag_id WHERE wt2.wallpaper_id = w.id AND t2.name_fold LIKE ?2 ESCAPE '\\'))";
    if (!type.empty())
        sql += " AND w.media_type = ?3";
    // Equal download counts are put in order by seq. Without this second key such rows could
    // change places between two queries, and a client could see one twice or miss it while paging.
    sql += sort == "newest" ? " ORDER BY w.seq DESC" : " ORDER BY w.download_count DESC, w.seq DESC";
    sql += " LIMIT ?4 OFFSET ?5";

    const std::string base = publicBase(ctx, req);
    auto lock = ctx.lockDb();
    auto st = ctx.db->prepare(sql);
    // All five values are bound even when the parts with ?1 to ?3 were left out. SQLite counts
    // parameters by the highest number used, and ?5 is in the statement in every case, so the
    // lower positions stay valid.
    st.bind(1, tag).bind(2, containsPattern(foldForSearch(search))).bind(3, type).bind(4, limit).bind(5, offset);
    QJsonArray out;
    while (st.step())
        out.append(wallpaperFromRow(*ctx.db, st, base));
    sendJson(res, 200, QJsonObject{{"data", out}});
}

// Hands out the address of the file and counts the download at that moment; whether the file is
// then fetched makes no difference to the count. An unknown id gets a 404 and changes nothing.
void downloadUrl(ServerContext& ctx, const httplib::Request& req, httplib::Response& res)
{
    const std::string id = req.matches[1];
    if (!isSafeId(id)) {
        sendError(res, 400, "Not a wallpaper id.", "invalid_id");
        return;
    }
    auto lock = ctx.lockDb();
    Transaction tx(*ctx.db);
    auto st = ctx.db->prepare("SELECT file_name, media_type FROM wallpapers WHERE id = ?", id);
    if (!st.step()) {
        sendError(res, 404, "No wallpaper with this id.", "not_found");
        return;
    }
    const std::string file = st.text(0);
    // The answer says "static" where the table and the type filter of the list say "image";
    // mediaTypes uses the same word. Any stored type other than "video" becomes "static".
    const std::string type = st.text(1) == "video" ? "video" : "static";
    ctx.db->run("UPDATE wallpapers SET download_count = download_count + 1 WHERE id = ?", id);
    tx.commit();
    // Keeps caches from storing the answer. A request answered from a cache would not get here and
    // would be missing from download_count.
    res.set_header("Cache-Control", "no-store");
    sendJson(res, 200,
             QJsonObject{{"url", QString::fromStdString(mediaUrl(publicBase(ctx, req), file))},
                         {"type", QString::fromStdString(type)}});
}

// Tells which kinds of wallpaper exist at all, "static" before "video". With images but no videos
// the answer is ["static"], and with an empty catalogue an empty list.
void mediaTypes(ServerContext& ctx, const httplib::Request&, httplib::Response& res)
{
    QJsonArray items;
    auto lock = ctx.lockDb();
    // Two counting subqueries without an outer table always give exactly one row, so one step is
    // enough.
    auto st = ctx.db->prepare("SELECT (SELECT COUNT(*) FROM wallpapers WHERE media_type = 'image'), "
                              "(SELECT COUNT(*) FROM wallpapers WHERE media_type = 'video')");
    if (st.step()) {
        if (st.integer(0) > 0)
            items.append("static");
        if (st.integer(1) > 0)
            items.append("video");
    }
    sendJson(res, 200, QJsonObject{{"items", items}});
}

void listCollections(ServerContext& ctx, const httplib::Request& req, httplib::Response& res)
{
    // featured=false is the same as no parameter: it lists all collections, not just those that
    // are not featured.
    bool onlyFeatured = false;
    if (req.has_param("featured")) {
        const std::string f = req.get_param_value("featured");
        if (f != "true" && f != "false") {
            sendError(res, 400, "featured must be true or false.", "invalid_query");
            return;
        }
        onlyFeatured = f == "true";
    }
    const std::string base = publicBase(ctx, req);
    auto lock = ctx.lockDb();
    // The flag is bound as 0 or 1. With 0 the first half of the condition is true for each row and
    // switches the filter off, so one statement covers both cases.
    auto st =
        ctx.db->prepare(std::string("SELECT ") + kCollectionColumns +
                            " FROM collections c WHERE (?1 = 0 OR c.is_featured = 1) ORDER BY c.sort_order, c.title",
                        onlyFeatured);
    QJsonArray out;
    while (st.step())
        out.append(collectionFromRow(*ctx.db, st, base));
    sendJson(res, 200, QJsonObject{{"data", out}});
}

// A collection gets its wallpapers in one of three ways, tried in this order: the slug
// "most-downloaded" is worked out from the download counts, a tag_slug selects by tag, and
// otherwise the stored members are listed. An unknown collection is a 404, an existing one without
// wallpapers an empty list.
void collectionWallpapers(ServerContext& ctx, const httplib::Request& req, httplib::Response& res)
{
    const std::string id = req.matches[1];
    if (!isSafeId(id)) {
        sendError(res, 400, "Not a collection id.", "invalid_id");
        return;
    }
    const std::string base = publicBase(ctx, req);
    auto lock = ctx.lockDb();
    auto c = ctx.db->prepare("SELECT slug, tag_slug FROM collections WHERE id = ?", id);
    if (!c.step()) {
        sendError(res, 404, "No collection with this id.", "not_found");
        return;
    }
    const std::string slug = c.text(0);
    const auto tagSlug = c.optionalText(1);
    const std::string cols = std::string("SELECT ") + kWallpaperColumns;
    // The first two kinds are computed on each request, so rows in collection_wallpapers have no
    // effect on them. Only stored members have a position to sort by; the tag list runs from
    // newest to oldest, and the ranking stops at 10.
    Statement st = slug == "most-downloaded"
        ? ctx.db->prepare(cols + " FROM wallpapers w ORDER BY w.download_count DESC, w.seq DESC LIMIT 10")
        : tagSlug ? ctx.db->prepare(cols +
                                        " FROM wallpapers w WHERE EXISTS (SELECT 1 FROM wallpaper_tags wt JOIN tags t "
                                        "ON t.id = wt.tag_id WHERE wt.wallpaper_id = w.id AND t.slug = ?) "
                                        "ORDER BY w.seq DESC",
                                    *tagSlug)
                  : ctx.db->prepare(cols +
                                        " FROM collection_wallpapers cw JOIN wallpapers w ON w.id = cw.wallpaper_id "
                                        "WHERE cw.collection_id = ? ORDER BY cw.position",
                                    id);
    QJsonArray out;
    while (st.step())
        out.append(wallpaperFromRow(*ctx.db, st, base));
    sendJson(res, 200, QJsonObject{{"data", out}});
}

void createCollection(ServerContext& ctx, const httplib::Request& req, httplib::Response& res)
{
    auto lock = ctx.lockDb();
    const auto user = authenticate(ctx, req, res);
    // The order inside the condition matters: user is dereferenced only after the first test has
    // shown that it holds a value. Either call has already set its answer, 401 or 403.
    if (!user || !requireCreator(*user, res))
        return;
    const auto body = readJsonObject(ctx, req, res);
    if (!body)
        return;
    const auto title = requiredText(*body, "title", 100, res);
    if (!title)
        return;
    // The client makes the slug from the title by dropping other characters and turning each run of blanks into
    // one hyphen, so "Sun - Moon" arrives as "sun---moon" and "-x-" is possible: hyphens may repeat and stand at
    // either end. A slug needs one letter or digit.
    static const std::regex slugPattern("^[a-z0-9-]{1,100}$");
    static const std::regex letterOrDigit("[a-z0-9]");
    const auto slugValue = body->value("slug");
    // A member that is no text leaves the slug empty, and the isString test below then refuses it
    // together with slugs of the wrong form.
    const std::string slug = slugValue.isString() ? slugValue.toString().toStdString() : std::string();
    if (!slugValue.isString() || !std::regex_match(slug, slugPattern)) {
        sendError(res, 422, "The slug may hold only a to z, 0 to 9 and hyphens.", "invalid_slug");
        return;
    }
    // A separate test, because the pattern above also accepts hyphens alone: "---" passes there
    // and is refused here, while "-x-" passes both.
    if (!std::regex_search(slug, letterOrDigit)) {
        sendError(res, 422, "The name needs at least one letter (a to z) or digit.", "invalid_slug");
        return;
    }
    // Stays empty when the member is absent, null or only blanks, so these three cases are stored
    // alike. The limit of 1000 is applied before trimming, so blanks at the ends count towards it.
    std::optional<std::string> description;
    const auto d = body->value("description");
    if (!d.isUndefined() && !d.isNull()) {
        if (!d.isString() || d.toString().size() > 1000) {
            sendError(res, 422, "The description must be a text of at most 1000 characters.", "invalid_field");
            return;
        }
        if (!d.toString().trimmed().isEmpty())
            description = d.toString().trimmed().toStdString();
    }
    Transaction tx(*ctx.db);
    // The check and the insert share one lock and transaction, so two requests with the same slug
    // cannot both pass.
    auto dup = ctx.db->prepare("SELECT 1 FROM collections WHERE slug = ?", slug);
    if (dup.step()) {
        sendError(res, 409, "A collection with this name already exists.", "slug_taken");
        return;
    }
    const std::string id = "col-" + randomHex(6);
    // The new collection goes to the end: with a highest sort_order of 7 it gets 8, and in an
    // empty table COALESCE turns the missing maximum into 0 and gives 1. It is not featured, and
    // its tag_slug is NULL, so it is not filled by tag.
    ctx.db->run("INSERT INTO collections(id, slug, title, description, is_featured, sort_order, tag_slug, owner_id, "
                "created_at) VALUES(?, ?, ?, ?, 0, (SELECT COALESCE(MAX(sort_order), 0) + 1 FROM collections), NULL, "
                "?, ?)",
                id, slug, title->toStdString(), description, user->id, ctx.clock.now());
    tx.commit();
    // Reads the row back to answer with the same fields as the list. The lock is still held, so no
    // other request can have removed it since the commit, and a missing row is treated as an
    // error.
    auto st = ctx.db->prepare(std::string("SELECT ") + kCollectionColumns + " FROM collections c WHERE c.id = ?", id);
    if (!st.step())
        throw DbError("collection vanished");
    sendJson(res, 201, QJsonObject{{"data", collectionFromRow(*ctx.db, st, publicBase(ctx, req))}});
}

void listTags(ServerContext& ctx, const httplib::Request& req, httplib::Response& res)
{
    std::int64_t limit = 0, offset = 0;
    if (!readPaging(req, res, 20, limit, offset))
        return;
    // Trimmed like the search of the wallpaper list, but limited to 100 characters instead of 200.
    // If nothing is left, ?1 is bound as 0 and all tags match.
    const QString search = QString::fromStdString(req.get_param_value("search")).trimmed();
    if (search.size() > 100) {
        sendError(res, 400, "search is too long.", "invalid_query");
        return;
    }
    auto lock = ctx.lockDb();
    // Categories first, then by name; a stable order keeps the pages apart.
    auto st = ctx.db->prepare("SELECT id, name, slug FROM tags WHERE (?1 = 0 OR name_fold LIKE ?2 ESCAPE '\\') "
                              "ORDER BY is_category DESC, name_fold, id LIMIT ?3 OFFSET ?4",
                              !search.isEmpty(), containsPattern(foldForSearch(search)), limit, offset);
    QJsonArray out;
    while (st.step())
        out.append(QJsonObject{{"id", QString::fromStdString(st.text(0))},
                               {"name", QString::fromStdString(st.text(1))},
                               {"slug", QString::fromStdString(st.text(2))}});
    sendJson(res, 200, QJsonObject{{"data", out}});
}

} // namespace

// Each ([^/]+) takes exactly one path segment, which the handlers read as req.matches[1]. The
// server matches a pattern against the whole path, so "/wallpapers" does not catch the download
// route. ctx is held by reference and must outlive the server.
void addCatalogueRoutes(httplib::Server& server, ServerContext& ctx)
{
    server.Get("/wallpapers", [&ctx](const auto& req, auto& res) { listWallpapers(ctx, req, res); });
    server.Get("/wallpapers/([^/]+)/download", [&ctx](const auto& req, auto& res) { downloadUrl(ctx, req, res); });
    server.Get("/media-types", [&ctx](const auto& req, auto& res) { mediaTypes(ctx, req, res); });
    server.Get("/collections", [&ctx](const auto& req, auto& res) { listCollections(ctx, req, res); });
    server.Post("/collections", [&ctx](const auto& req, auto& res) { createCollection(ctx, req, res); });
    server.Get("/collections/([^/]+)/wallpapers",
               [&ctx](const auto& req, auto& res) { collectionWallpapers(ctx, req, res); });
    server.Get("/tags", [&ctx](const auto& req, auto& res) { listTags(ctx, req, res); });
}

// Both changes go through one lambda, which is copied into the two routes and holds only the
// reference to ctx. The user id comes from the token and never from the path, so a caller reaches
// just their own favourites.
void addFavouriteRoutes(httplib::Server& server, ServerContext& ctx)
{
    server.Get("/me/favorites", [&ctx](const httplib::Request& req, httplib::Response& res) {
        auto lock = ctx.lockDb();
        const auto user = authenticate(ctx, req, res);
        if (!user)
            return;
        // Sorted by seq and not by created_at, which keeps the order clear when two favourites
        // were added at the same time.
        auto st = ctx.db->prepare("SELECT wallpaper_id, created_at FROM favorites WHERE user_id = ? ORDER BY seq DESC",
                                  user->id);
        QJsonArray out;
        while (st.step())
            out.append(QJsonObject{{"wallpaper_id", QString::fromStdString(st.text(0))},
                                   {"created_at", QString::fromStdString(isoUtc(st.integer(1)))}});
        sendJson(res, 200, QJsonObject{{"data", out}});
    });

    // Both writes are idempotent: adding twice gives 200, removing an absent favourite gives 204.
    auto change = [&ctx](const httplib::Request& req, httplib::Response& res, bool add) {
        auto lock = ctx.lockDb();
        const auto user = authenticate(ctx, req, res);
        if (!user)
            return;
        const std::string id = req.matches[1];
        if (!isSafeId(id)) {
            sendError(res, 400, "Not a wallpaper id.", "invalid_id");
            return;
        }
        Transaction tx(*ctx.db);
        // Also checked before a removal, so an id that is no wallpaper gives 404, while a
        // wallpaper that was not a favourite gives 204.
        auto w = ctx.db->prepare("SELECT 1 FROM wallpapers WHERE id = ?", id);
        if (!w.step()) {
            sendError(res, 404, "No wallpaper with this id.", "not_found");
            return;
        }
        if (!add) {
            ctx.db->run("DELETE FROM favorites WHERE user_id = ? AND wallpaper_id = ?", user->id, id);
            tx.commit();
            res.status = 204;
            return;
        }
        const auto now = ctx.clock.now();
        // run tells how many rows were written: 1 for a new favourite, 0 when the insert was
        // ignored as a duplicate, and this decides between 201 and 200 below. seq counts over the
        // favourites of all users, so the numbers of one user may have gaps but still rise.
        const int added = ctx.db->run("INSERT OR IGNORE INTO favorites(user_id, wallpaper_id, seq, created_at) "
                                      "VALUES(?, ?, (SELECT COALESCE(MAX(seq), 0) + 1 FROM favorites), ?)",
                                      user->id, id, now);
        // Read back because an ignored insert keeps the old row: a favourite added at 1000 and
        // sent again at 2000 is answered with 200 and the time 1000.
        auto st =
            ctx.db->prepare("SELECT created_at FROM favorites WHERE user_id = ? AND wallpaper_id = ?", user->id, id);
        const std::int64_t created = st.step() ? st.integer(0) : now;
        tx.commit();
        sendJson(res, added ? 201 : 200,
                 QJsonObject{{"data",
                              QJsonObject{{"wallpaper_id", QString::fromStdString(id)},
                                          {"created_at", QString::fromStdString(isoUtc(created))}}}});
    };
    server.Post("/me/favorites/([^/]+)", [change](const auto& req, auto& res) { change(req, res, true); });
    server.Delete("/me/favorites/([^/]+)", [change](const auto& req, auto& res) { change(req, res, false); });
}

} // namespace dusklane::devserver
