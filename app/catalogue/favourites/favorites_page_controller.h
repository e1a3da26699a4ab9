#pragma once

#include "kit/core/observable.h"
#include "kit/core/singleton.h"
#include "services/catalogue/model_enums.h"
#include "services/catalogue/wallpaper_model.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace app::catalogue {

// The signed-in user's favourite wallpapers: the ids the back end holds, the wallpapers loaded for them 20 at a
// time, the sort order and a local search over what is loaded. Toggles change the local state at once and put it
// back when the back end refuses; the requests of one wallpaper are sent one after the other, so quick toggles
// reach the server in the order they were made.
//
// Paging follows the ids not asked for yet, so toggles never make it skip or repeat a favourite. A new favourite
// is the newest: it is shown first in newest order, and in oldest order once every page is loaded. Work of a user
// who has been replaced (resetForUser) is dropped when it completes. UI thread only.
class FavoritesPageController : public QObject {
    Q_OBJECT
public:
    static constexpr int favoritesPageSize = 20;

    static FavoritesPageController& instance();

    // Favourites loaded so far, in display order.
    [[nodiscard]] const kit::Observable<std::vector<services::WallpaperModel>>& favorites() const
    {
        return m_favorites;
    }
    // What the page shows: a copy of favorites, or the search result.
    [[nodiscard]] const kit::Observable<std::vector<services::WallpaperModel>>& visibleFavorites() const
    {
        return m_visible;
    }
    [[nodiscard]] const kit::Observable<bool>& searching() const { return m_searching; }
    [[nodiscard]] const kit::Observable<bool>& loading() const { return m_loading; }
    [[nodiscard]] const kit::Observable<bool>& loadError() const { return m_loadError; }
    [[nodiscard]] const kit::Observable<services::SortOrderEnum>& sortOrder() const { return m_sortOrder; }
    // Ids of all the user's favourites, newest first.
    [[nodiscard]] const QStringList& favoriteIds() const { return m_ids; }
    // How many of those ids have been turned into wallpapers (found or not).
    [[nodiscard]] int loadedCount() const;

    // Forgets everything (a search included) and loads the current user's favourites.
    QCoro::Task<> resetForUser();
    // The id set and the first page.
    QCoro::Task<> load();
    QCoro::Task<> reload();
    // The next 20 ids turned into wallpapers. A page the back end answered without any of them is passed over; one
    // whose request failed is asked for again next time.
    QCoro::Task<> loadNextPage();
    // loadNextPage unless searching or loading.
    QCoro::Task<> loadMore();
    // The ids in page order: newest first, or reversed for oldest.
    [[nodiscard]] QStringList orderedIds() const;
    void publishVisible();
    // Loaded favourites whose title or category name contains the text (lower-cased, not trimmed); blank text
    // ends the search.
    void search(const QString& text);
    // Starts over in the new order (a search ends); the first page starts loading.
    void setSortOrder(services::SortOrderEnum order);
    [[nodiscard]] bool isFavorite(const services::WallpaperModel& wallpaper) const;
    // Adds or removes the favourite; network when the back end did not take it (the local change is undone).
    QCoro::Task<std::optional<services::FavoriteToggleError>> toggleFavorite(services::WallpaperModel wallpaper);

signals:
    // One favourite request of a wallpaper has finished (the next one of the same wallpaper may go).
    void requestFinished();

private:
    friend FavoritesPageController& app::kit::singleton<FavoritesPageController>();
    FavoritesPageController() = default;

    void removeLocally(const QString& id);
    [[nodiscard]] bool allPagesRequested() const;
    // Waits for the earlier requests of the same wallpaper; gives this request's ticket.
    QCoro::Task<> waitForTurn(QString id, quint64 ticket);
    void finishTurn(const QString& id);

    kit::Observable<std::vector<services::WallpaperModel>> m_favorites;
    kit::Observable<std::vector<services::WallpaperModel>> m_visible;
    kit::Observable<bool> m_searching{false};
    kit::Observable<bool> m_loading{false};
    kit::Observable<bool> m_loadError{false};
    kit::Observable<services::SortOrderEnum> m_sortOrder{services::SortOrderEnum::newest};
    QStringList m_ids;
    QSet<QString> m_requested;
    // Bumped by resetForUser(); work of an earlier user lands nowhere.
    quint64 m_epoch = 0;
    // Bumped whenever the pages start over; a page fetch begun before lands nowhere.
    quint64 m_pageGeneration = 0;
    // Per wallpaper: requests begun and requests finished, so they are sent one after the other.
    QHash<QString, quint64> m_ticketsIssued;
    QHash<QString, quint64> m_ticketsDone;
};

} // namespace app::catalogue
