/*
 * Queries the catalogue's REST endpoints and turns the answers into wallpaper models kept in one
 * cache by id. Page and search calls go through requestWallpapers, which gives the raw elements or
 * nothing, and then through pageOf and keepValid, which parse, filter and cache them. Lookups by
 * id consult the cache first, fetch the gaps through requestByIds and assemble the result from the
 * cache. These coroutines use the cache again after a suspension, so they hold a QPointer to the
 * repository and test it before going on. Read requests turn failures into a fallback value, while
 * the upload rethrows them.
 */
#include "services/catalogue/wallpaper_repository.h"

#include "kit/core/failure.h"
#include "kit/core/json.h"
#include "kit/core/json_read.h"
#include "kit/core/log.h"
#include "services/rest/api_response.h"
#include "services/rest/detail/uri_component.h"

#include <QPointer>

#include <exception>

namespace app::services {

namespace {

// Gives the failures raised in this file one common prefix: raised("x") carries the message
// "Exception: x".
kit::Failure raised(const QString& message)
{
    return kit::Failure(QStringLiteral("Exception: ") + message);
}

// The status is optional; when it is absent the text reads "null", so the upload's message keeps
// its shape.
QString statusText(const ApiResponse& response)
{
    return response.statusCode ? QString::number(*response.statusCode) : QStringLiteral("null");
}

// Packs the ids into a single string because a form field holds one text value: the ids 7 and 9
// become ["7","9"].
QString compactIdList(const QStringList& ids)
{
    kit::Json list = kit::Json::array();
    for (const QString& id : ids) {
        list.push_back(kit::jsonString(id));
    }
    return QString::fromUtf8(kit::toCompactJson(list));
}

// The elements of a list answer, one by one.
std::vector<kit::Json> elementsOf(const kit::Json& list)
{
    return std::vector<kit::Json>(list.begin(), list.end());
}

} // namespace

WallpaperModel wallpaperFromElement(const kit::Json& element)
{
    kit::expectKind(element, kit::JsonKind::Object, "wallpaper");
    return WallpaperModel::fromJson(element);
}

WallpaperRepository& WallpaperRepository::instance()
{
    return kit::singleton<WallpaperRepository>();
}

QString WallpaperRepository::wallpapersQuery(int limit, int offset, const std::optional<TagModel>& tag,
                                             const std::optional<QString>& search,
                                             const std::optional<MediaTypeFilter>& type, ExploreSort sort)
{
    QStringList parts;
    parts.append(QStringLiteral("limit=") + QString::number(limit));
    parts.append(QStringLiteral("offset=") + QString::number(offset));
    if (tag) {
        parts.append(QStringLiteral("tag_id=") + detail::encodeUriComponent(tag->id));
    }
    // An empty search counts as no search, so the parameter is dropped rather than sent blank.
    // With limit 40, offset 80, no tag and the search "sea", the parts so far are limit=40,
    // offset=80 and search=sea.
    if (search && !search->isEmpty()) {
        parts.append(QStringLiteral("search=") + detail::encodeUriComponent(*search));
    }
    // The value all means no restriction, so it yields the same query as passing no filter.
    if (type && *type != MediaTypeFilter::all) {
        parts.append(QStringLiteral("type=") + name(*type));
    }
    parts.append(QStringLiteral("sort=") + name(sort));
    return parts.join(QLatin1Char('&'));
}

QCoro::Task<std::vector<kit::Json>>
WallpaperRepository::fetchWallpapers(int limit, int offset, std::optional<TagModel> tag, std::optional<QString> search,
                                     std::optional<MediaTypeFilter> type, ExploreSort sort, CacheMode cacheMode)
{
    auto pending = requestWallpapers(limit, offset, std::move(tag), std::move(search), type, sort, cacheMode);
    std::optional<std::vector<kit::Json>> elements = co_await std::move(pending);
    // From here on a failed request and an answer without elements look the same. Code that must
    // tell them apart awaits requestWallpapers itself, as fetchWallpapersPage does.
    co_return elements ? std::vector<kit::Json>(std::move(*elements)) : std::vector<kit::Json>();
}

// The failure paths end in the empty optional at the bottom: both throws in the body are caught by
// this same function, so they serve to log and leave, not to reach the caller.
QCoro::Task<std::optional<std::vector<kit::Json>>>
WallpaperRepository::requestWallpapers(int limit, int offset, std::optional<TagModel> tag,
                                       std::optional<QString> search, std::optional<MediaTypeFilter> type,
                                       ExploreSort sort, CacheMode cacheMode)
{
    const QString path = QStringLiteral("/wallpapers?") + wallpapersQuery(limit, offset, tag, search, type, sort);
    try {
        auto pending = ApiClient::instance().get(path, cacheMode);
        const ApiResponse response = co_await std::move(pending);
        // An empty optional compares unequal to 200, so a response without any status takes this
        // branch too.
        if (response.statusCode != 200) {
            throw raised(QStringLiteral("Failed to load wallpapers"));
        }
        const std::optional<kit::Json> list = listAnswer(response);
        if (!list) {
            throw raised(QStringLiteral("The answer holds no list of wallpapers"));
        }
        co_return std::optional<std::vector<kit::Json>>(elementsOf(*list));
    } catch (const std::exception& error) {
        kit::logLine(QStringLiteral("[WallpaperRepository] Erro ao buscar wallpapers: ") + kit::errorText(error));
    }
    co_return std::optional<std::vector<kit::Json>>();
}

// Keeps a failed request apart from an empty answer: an unset optional sets requestFailed, while
// an answer with zero elements gives rawCount 0 and leaves requestFailed false.
WallpaperPage WallpaperRepository::pageOf(const std::optional<std::vector<kit::Json>>& elements)
{
    if (!elements) {
        WallpaperPage failed;
        failed.requestFailed = true;
        return failed;
    }
    return keepValid(*elements);
}

WallpaperPage WallpaperRepository::keepValid(const std::vector<kit::Json>& elements)
{
    WallpaperPage page;
    // Counted before filtering, since paging by offset depends on how many records were sent, not
    // on how many were kept. If 40 elements arrive and 3 fail isValid, rawCount is 40 while
    // wallpapers holds 37.
    page.rawCount = static_cast<int>(elements.size());
    // Parse them all first: a malformed record fails the whole answer, and nothing half of it reaches the cache.
    std::vector<WallpaperModel> parsed;
    parsed.reserve(elements.size());
    for (const auto& element : elements) {
        parsed.push_back(wallpaperFromElement(element));
    }
    for (auto& wallpaper : parsed) {
        if (wallpaper.isValid()) {
            // The cache takes its copy before the move. In the other order it would be given a
            // moved-from model, whose id could no longer be relied on as the key.
            putInCache(wallpaper);
            page.wallpapers.push_back(std::move(wallpaper));
        }
    }
    return page;
}

QCoro::Task<WallpaperPage> WallpaperRepository::fetchWallpapersPage(std::optional<TagModel> tag, int offset,
                                                                    MediaTypeFilter type, ExploreSort sort,
                                                                    CacheMode cacheMode)
{
    // If the repository is destroyed while the request is suspended, pageOf would write to a dead
    // m_cache. The pointer is therefore tested after the await and before any member is used.
    QPointer guard(this);
    auto pending = requestWallpapers(kPageSize, offset, std::move(tag), std::nullopt, type, sort, cacheMode);
    const std::optional<std::vector<kit::Json>> elements = co_await std::move(pending);
    // The default page has requestFailed false, so a vanished repository is not reported as a
    // request worth repeating.
    if (!guard) {
        co_return WallpaperPage();
    }
    co_return pageOf(elements);
}

QCoro::Task<WallpaperPage> WallpaperRepository::searchWallpapers(QString query, MediaTypeFilter type, int offset)
{
    // Without this exit wallpapersQuery would leave out the search parameter, and the caller would
    // get an ordinary catalogue page instead of no results.
    if (query.isEmpty()) {
        co_return WallpaperPage();
    }
    QPointer guard(this);
    auto pending = requestWallpapers(kPageSize, offset, std::nullopt, std::move(query), type, ExploreSort::newest,
                                     CacheMode::Normal);
    const std::optional<std::vector<kit::Json>> elements = co_await std::move(pending);
    if (!guard) {
        co_return WallpaperPage();
    }
    co_return pageOf(elements);
}

QCoro::Task<std::vector<WallpaperModel>> WallpaperRepository::fetchMostDownloaded(int limit, CacheMode cacheMode)
{
    QPointer guard(this);
    // Tag, search and type stay unset, so the query carries only the limit, offset 0 and the sort.
    // A failed request arrives as no elements and gives an empty vector; keepValid may also drop
    // records, so fewer than limit can come back.
    auto pending =
        fetchWallpapers(limit, 0, std::nullopt, std::nullopt, std::nullopt, ExploreSort::mostDownloaded, cacheMode);
    const std::vector<kit::Json> elements = co_await std::move(pending);
    if (!guard) {
        co_return std::vector<WallpaperModel>();
    }
    co_return keepValid(elements).wallpapers;
}

QCoro::Task<std::optional<std::vector<kit::Json>>> WallpaperRepository::requestByIds(QStringList ids)
{
    // No ids gives a set optional with no elements, which callers read as success; the unset
    // optional is reserved for failures.
    if (ids.isEmpty()) {
        co_return std::vector<kit::Json>();
    }
    try {
        auto pending = ApiClient::instance().get(QStringLiteral("/wallpapers?ids=") + detail::encodeIdList(ids));
        const ApiResponse response = co_await std::move(pending);
        if (response.statusCode != 200) {
            co_return std::nullopt;
        }
        const std::optional<kit::Json> list = listAnswer(response);
        if (!list) {
            throw raised(QStringLiteral("The answer holds no list of wallpapers"));
        }
        co_return elementsOf(*list);
    } catch (const std::exception& error) {
        kit::logLine(QStringLiteral("[WallpaperRepository] Erro ao buscar wallpapers por ID: ") +
                     kit::errorText(error));
    }
    co_return std::nullopt;
}

QCoro::Task<std::vector<kit::Json>> WallpaperRepository::fetchWallpapersByIds(QStringList ids)
{
    auto pending = requestByIds(std::move(ids));
    std::optional<std::vector<kit::Json>> list = co_await std::move(pending);
    co_return list ? std::move(*list) : std::vector<kit::Json>();
}

QCoro::Task<WallpaperLookup> WallpaperRepository::lookupWallpapersByIds(QStringList ids)
{
    QPointer guard(this);
    QStringList missing;
    // Collects each uncached id once. For the ids a, b, a with only b cached, missing holds just
    // a, yet the result can still be a, b, a because the last loop walks the original list.
    for (const QString& id : ids) {
        if (!m_cache.contains(id) && !missing.contains(id)) {
            missing.append(id);
        }
    }
    WallpaperLookup lookup;
    if (!missing.isEmpty()) {
        auto pending = requestByIds(missing);
        const std::optional<std::vector<kit::Json>> list = co_await std::move(pending);
        if (!guard) {
            co_return lookup;
        }
        // A failure does not end the lookup: ids that are in the cache are still returned, and the
        // flag tells the caller that others may be absent for that reason.
        lookup.requestFailed = !list.has_value();
        if (list) {
            // Parsing finishes before the first insert, as in keepValid, so an element that raises
            // leaves the cache as it was.
            std::vector<WallpaperModel> parsed;
            for (const auto& element : *list) {
                parsed.push_back(wallpaperFromElement(element));
            }
            for (const auto& wallpaper : parsed) {
                putInCache(wallpaper);
            }
        }
    }
    // Reading from the cache rather than from the answer makes the result follow the order of ids,
    // whatever order the records arrived in.
    for (const QString& id : ids) {
        if (auto it = m_cache.constFind(id); it != m_cache.constEnd()) {
            lookup.wallpapers.push_back(*it);
        }
    }
    co_return lookup;
}

QCoro::Task<std::vector<WallpaperModel>> WallpaperRepository::getWallpapersByIds(QStringList ids)
{
    auto pending = lookupWallpapersByIds(std::move(ids));
    WallpaperLookup lookup = co_await std::move(pending);
    // The explicit move matters: co_return moves a plain local implicitly, but not a member of
    // one, so the vector would be copied.
    co_return std::move(lookup.wallpapers);
}

QCoro::Task<std::set<MediaTypeFilter>> WallpaperRepository::getAvailableMediaTypes(CacheMode cacheMode)
{
    // The result for an error status, an exception or a body without a list. A list that does
    // arrive but names no known type gives an empty set instead.
    const std::set<MediaTypeFilter> both{MediaTypeFilter::image, MediaTypeFilter::video};
    try {
        auto pending = ApiClient::instance().get(QStringLiteral("/media-types"), cacheMode);
        const ApiResponse response = co_await std::move(pending);
        if (response.statusCode != 200) {
            co_return both;
        }
        std::optional<kit::Json> list;
        if (response.isJson && response.body.is_object()) {
            // Takes the first of the two keys whose value is an array and passes over a member of
            // another type. With {"items": null, "data": ["video"]} the list comes from data.
            for (const char* key : {"items", "data"}) {
                if (const auto member = response.body.find(key); member != response.body.end() && member->is_array()) {
                    list = *member;
                    break;
                }
            }
        } else if (response.isJson && response.body.is_array()) {
            list = response.body;
        }
        if (!list) {
            throw raised(QStringLiteral("The answer holds no list of media types"));
        }
        std::set<MediaTypeFilter> types;
        for (const auto& element : *list) {
            // Lower-casing makes the match independent of case, and the set absorbs repeats:
            // "VIDEO", "static" and "image" give video and a single image. Other names are
            // ignored.
            const QString text = kit::textForm(element).toLower();
            if (text == QLatin1String("video")) {
                types.insert(MediaTypeFilter::video);
            } else if (text == QLatin1String("static") || text == QLatin1String("image")) {
                types.insert(MediaTypeFilter::image);
            }
        }
        co_return types;
    } catch (const std::exception& error) {
        kit::logLine(QStringLiteral("[WallpaperRepository] Erro em getAvailableMediaTypes: ") + kit::errorText(error));
    }
    co_return both;
}

QCoro::Task<> WallpaperRepository::uploadWallpaper(QString filePath, QStringList collectionIds, QStringList tagIds,
                                                   QString title)
{
    try {
        ApiClient::FormFields fields;
        fields.append({QStringLiteral("title"), title});
        if (!tagIds.isEmpty()) {
            fields.append({QStringLiteral("tag_ids"), compactIdList(tagIds)});
        }
        if (!collectionIds.isEmpty()) {
            fields.append({QStringLiteral("collection_ids"), compactIdList(collectionIds)});
        }
        auto pending = ApiClient::instance().postMultipart(std::move(fields), filePath);
        const ApiResponse response = co_await std::move(pending);
        if (response.statusCode == 200 || response.statusCode == 201) {
            kit::logLine(QStringLiteral("[WallpaperRepository] Upload concluído com sucesso."));
            co_return;
        }
        // Thrown inside the try, so a refused upload is logged by the catch below before it
        // reaches the caller. For status 500 the message begins "Exception: Erro no servidor: 500
        // - " and ends with the body.
        throw raised(QStringLiteral("Erro no servidor: ") + statusText(response) + QStringLiteral(" - ") +
                     kit::textForm(response.body));
    } catch (const std::exception& error) {
        kit::logLine(QStringLiteral("[WallpaperRepository] Erro ao enviar wallpaper: ") + kit::errorText(error));
        // A bare throw passes on the original exception with its own type; throwing error by name
        // would slice it to std::exception.
        throw;
    }
}

void WallpaperRepository::invalidateCache()
{
    // Later lookups must request their ids again until new answers refill the cache. Models
    // already handed out as copies are unaffected, but a caller holding the reference from cache()
    // sees it emptied.
    m_cache.clear();
    kit::logLine(QStringLiteral("[WallpaperRepository] Cache invalidado."));
}

} // namespace app::services
