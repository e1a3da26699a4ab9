#pragma once

#include "kit/core/singleton.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

namespace app::services {

// The signed-in user's favourite wallpaper ids on the back end. fetchFavoriteIds never raises (a failure is logged
// and gives an empty list); addFavorite and removeFavorite raise kit::Failure on any status but 2xx and when the
// request gets no answer. UI thread only.
class FavoritesRepository : public QObject {
    Q_OBJECT
public:
    static FavoritesRepository& instance();

    // GET /me/favorites: the ids in the back end's order, duplicates kept, empty ids dropped.
    QCoro::Task<QStringList> fetchFavoriteIds();
    // POST /me/favorites/<id> without a body.
    QCoro::Task<> addFavorite(QString wallpaperId);
    // DELETE /me/favorites/<id>.
    QCoro::Task<> removeFavorite(QString wallpaperId);

private:
    friend FavoritesRepository& app::kit::singleton<FavoritesRepository>();
    FavoritesRepository() = default;
};

} // namespace app::services
