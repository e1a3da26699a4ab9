#pragma once

#include "kit/core/json.h"
#include "kit/core/singleton.h"
#include "services/catalogue/model_enums.h"
#include "services/catalogue/tag_model.h"
#include "services/catalogue/wallpaper_model.h"
#include "services/rest/api_client.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <set>
#include <vector>

namespace app::services {

// One catalogue page: the valid wallpapers and the number of records the back end sent before invalid ones were
// dropped (a raw count of a full page means another page may follow).
struct WallpaperPage {
    std::vector<WallpaperModel> wallpapers;
    int rawCount = 0;
    // The back end could not be asked (no answer, an error status, no list): the page is worth asking again.
    bool requestFailed = false;
};

// The wallpapers found for a list of ids, and whether the back end could be asked at all: a request that failed
// (no answer, a status other than 200, an answer that is not a list) is worth repeating, an answer that simply
// lacks some ids is not.
struct WallpaperLookup {
    std::vector<WallpaperModel> wallpapers;
    bool requestFailed = false;
};

// The wallpaper catalogue of the REST back end: pages by category, search, most downloaded, by ids, the media types
// on offer, and the upload of new wallpapers. Every wallpaper it parses is kept in an in-memory cache by id, so
// lists of ids cost a request only for the ids not seen yet. Read queries never raise for request failures: they
// log and give an empty answer. A record of the wrong JSON shape (kit::JsonTypeError) does reach the caller. The
// upload raises kit::Failure ("Exception: " + message). Ids are percent-encoded wherever they enter a URL.
// UI thread only.
class WallpaperRepository : public QObject {
    Q_OBJECT
public:
    using CacheMode = ApiClient::CacheMode;
    static constexpr int kPageSize = 40;

    static WallpaperRepository& instance();

    // GET /wallpapers?limit&offset[&tag_id][&search][&type]&sort; the answer's elements unchecked.
    QCoro::Task<std::vector<kit::Json>>
    fetchWallpapers(int limit, int offset, std::optional<TagModel> tag = std::nullopt,
                    std::optional<QString> search = std::nullopt, std::optional<MediaTypeFilter> type = std::nullopt,
                    ExploreSort sort = ExploreSort::newest, CacheMode cacheMode = CacheMode::Normal);
    // A page of 40 of one category (no tag: all of them).
    QCoro::Task<WallpaperPage> fetchWallpapersPage(std::optional<TagModel> tag, int offset,
                                                   MediaTypeFilter type = MediaTypeFilter::all,
                                                   ExploreSort sort = ExploreSort::newest,
                                                   CacheMode cacheMode = CacheMode::Normal);
    // A page of 40 search results, newest first. An empty query gives an empty page without a request.
    QCoro::Task<WallpaperPage> searchWallpapers(QString query, MediaTypeFilter type, int offset);
    QCoro::Task<std::vector<WallpaperModel>> fetchMostDownloaded(int limit, CacheMode cacheMode = CacheMode::Normal);
    // The wallpapers of `ids` in their order, from the cache; only the ids missing from it are asked for. Ids the
    // back end does not know are left out.
    QCoro::Task<std::vector<WallpaperModel>> getWallpapersByIds(QStringList ids);
    // The same, saying whether the request for the missing ids failed.
    QCoro::Task<WallpaperLookup> lookupWallpapersByIds(QStringList ids);
    // GET /wallpapers?ids=a,b,c; an empty list without a request, and on any failure.
    QCoro::Task<std::vector<kit::Json>> fetchWallpapersByIds(QStringList ids);
    // The media types on offer; {image, video} when the back end cannot say.
    QCoro::Task<std::set<MediaTypeFilter>> getAvailableMediaTypes(CacheMode cacheMode = CacheMode::Normal);
    // Multipart POST /wallpapers: title, tag_ids and collection_ids (compact JSON lists, each only when not empty),
    // then the file. Completes on 200 or 201; raises kit::Failure otherwise.
    QCoro::Task<> uploadWallpaper(QString filePath, QStringList collectionIds, QStringList tagIds, QString title);
    void invalidateCache();

    [[nodiscard]] const QHash<QString, WallpaperModel>& cache() const { return m_cache; }
    // Later records replace earlier ones of the same id.
    void putInCache(const WallpaperModel& wallpaper) { m_cache.insert(wallpaper.id, wallpaper); }

    // The query of fetchWallpapers, without the leading "?" (tests check it against the Part's examples).
    [[nodiscard]] static QString wallpapersQuery(int limit, int offset, const std::optional<TagModel>& tag,
                                                 const std::optional<QString>& search,
                                                 const std::optional<MediaTypeFilter>& type, ExploreSort sort);

private:
    friend WallpaperRepository& app::kit::singleton<WallpaperRepository>();
    WallpaperRepository() = default;

    // Parses the elements, keeps the valid ones and caches them.
    WallpaperPage keepValid(const std::vector<kit::Json>& elements);
    // Nothing when the request failed.
    QCoro::Task<std::optional<std::vector<kit::Json>>> requestByIds(QStringList ids);
    // fetchWallpapers, with nothing when the request failed (logged).
    QCoro::Task<std::optional<std::vector<kit::Json>>>
    requestWallpapers(int limit, int offset, std::optional<TagModel> tag, std::optional<QString> search,
                      std::optional<MediaTypeFilter> type, ExploreSort sort, CacheMode cacheMode);
    // A page from the answer of requestWallpapers.
    WallpaperPage pageOf(const std::optional<std::vector<kit::Json>>& elements);

    QHash<QString, WallpaperModel> m_cache;
};

// A wallpaper record from one element of an answer: the element must be a JSON object (kit::JsonTypeError
// otherwise), then WallpaperModel::fromJson.
[[nodiscard]] WallpaperModel wallpaperFromElement(const kit::Json& element);

} // namespace app::services
