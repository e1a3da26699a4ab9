#pragma once

#include "kit/core/singleton.h"
#include "services/catalogue/collection_model.h"
#include "services/catalogue/wallpaper_model.h"
#include "services/rest/api_client.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace app::services {

// The catalogue's collections, the wallpapers of one collection, and the creation of a collection by a creator.
// Reads never raise: any failure is logged and gives an empty list. createCollection raises kit::Failure
// ("Exception: " + the server's message). UI thread only.
class CollectionRepository : public QObject {
    Q_OBJECT
public:
    using CacheMode = ApiClient::CacheMode;

    static CollectionRepository& instance();

    // GET /collections?featured=false, in the server's order. One malformed collection empties the answer.
    QCoro::Task<std::vector<CollectionModel>> getCollections(CacheMode cacheMode = CacheMode::Normal);
    // GET /collections/<id>/wallpapers: the records with an id and a thumbnail, each also put into the wallpaper
    // repository's cache.
    QCoro::Task<std::vector<WallpaperModel>> getCollectionWallpapers(QString collectionId);
    // POST /collections {title, slug, description: ""}; nothing without a request for a blank title.
    QCoro::Task<std::optional<CollectionModel>> createCollection(QString title);

    // The slug the back end gets for a (trimmed) title: lower case, only a-z, 0-9, white space and "-", trimmed,
    // each run of white space one "-".
    [[nodiscard]] static QString slugFor(const QString& trimmedTitle);

private:
    friend CollectionRepository& app::kit::singleton<CollectionRepository>();
    CollectionRepository() = default;
};

} // namespace app::services
