/*
 * Holds the favourites as ids and loads the wallpapers for them page by page. m_ids is the full
 * list, newest first; m_requested marks the ids already asked for, m_favorites has the loaded
 * wallpapers and m_visible what the page displays. load() fetches the ids and hands over to
 * loadNextPage(), which later runs again through loadMore(). load(), loadNextPage() and
 * toggleFavorite() copy a counter before they wait and compare it afterwards, so late answers do
 * not touch a list that has since started over. Toggles change these lists first and send their
 * request afterwards.
 */
#include "catalogue/favourites/favorites_page_controller.h"

#include "kit/core/failure.h"
#include "kit/core/log.h"
#include "services/catalogue/favorites_repository.h"
#include "services/catalogue/wallpaper_repository.h"

#include <QCoroSignal>
#include <QPointer>

#include <algorithm>
#include <exception>

namespace app::catalogue {

using services::FavoritesRepository;
using services::FavoriteToggleError;
using services::SortOrderEnum;
using services::WallpaperModel;
using services::WallpaperRepository;

FavoritesPageController& FavoritesPageController::instance()
{
    return kit::singleton<FavoritesPageController>();
}

// Counts through m_ids because m_requested can hold an id that was removed while its page was
// being fetched.
int FavoritesPageController::loadedCount() const
{
    return static_cast<int>(
        std::count_if(m_ids.begin(), m_ids.end(), [this](const QString& id) { return m_requested.contains(id); }));
}

// Reverses a copy, so m_ids itself stays newest first in either sort order.
QStringList FavoritesPageController::orderedIds() const
{
    QStringList ids = m_ids;
    if (m_sortOrder.value() == SortOrderEnum::oldest) {
        std::reverse(ids.begin(), ids.end());
    }
    return ids;
}

// True for an empty id list too, so a first favourite added in oldest order is shown right away.
bool FavoritesPageController::allPagesRequested() const
{
    return std::all_of(m_ids.begin(), m_ids.end(), [this](const QString& id) { return m_requested.contains(id); });
}

// During a search m_visible belongs to search(), so changes to m_favorites are not copied over its
// result.
void FavoritesPageController::publishVisible()
{
    if (!m_searching.value()) {
        m_visible.publish(m_favorites.value());
    }
}

bool FavoritesPageController::isFavorite(const WallpaperModel& wallpaper) const
{
    return m_ids.contains(wallpaper.id);
}

// The counters go up first, so toggles and fetches still waiting find themselves outdated when
// they resume. A dropped fetch leaves m_loading as it is, which is why the flag is cleared here
// before load() sets it again.
QCoro::Task<> FavoritesPageController::resetForUser()
{
    ++m_epoch;
    ++m_pageGeneration;
    m_favorites.publish({});
    m_visible.publish({});
    m_ids.clear();
    m_requested.clear();
    m_loadError.set(false);
    // The new user's favourites would stay hidden behind the previous user's search.
    m_searching.set(false);
    m_loading.set(false);
    co_await load();
}

QCoro::Task<> FavoritesPageController::load()
{
    QPointer guard(this);
    const quint64 epoch = m_epoch;
    m_loading.set(true);
    m_loadError.set(false);
    QString error;
    try {
        auto fetching = FavoritesRepository::instance().fetchFavoriteIds();
        const QStringList received = co_await std::move(fetching);
        if (!guard || epoch != m_epoch) {
            co_return;
        }
        // Keeps the first occurrence of each id and so the order received. A repeated id would
        // take two places in a page, since loadNextPage() marks ids only after the answer, and
        // would count twice in loadedCount().
        QStringList ids;
        for (const QString& id : received) {
            if (!ids.contains(id)) {
                ids.append(id);
            }
        }
        m_ids = ids;
        m_requested.clear();
        ++m_pageGeneration;
        m_favorites.publish({});
        auto paging = loadNextPage();
        co_await std::move(paging);
    } catch (const std::exception& e) {
        error = kit::errorText(e);
    }
    // Tested again because the user may have changed during paging or before an exception; the
    // flags then belong to the newer load.
    if (!guard || epoch != m_epoch) {
        co_return;
    }
    // If fetching the ids failed, loading is still true here. Raising the error first takes a page
    // with a spinner straight to its error view; the other way round it would build the empty
    // message in between.
    if (!error.isEmpty()) {
        kit::logLine(QStringLiteral("[FavoritesPageController] Erro ao carregar da nuvem: ") + error);
        m_loadError.set(true);
    }
    m_loading.set(false);
}

QCoro::Task<> FavoritesPageController::reload()
{
    co_await load();
}

// Takes the next ids in display order that are not in m_requested: 45 ids give pages of 20, 20 and
// 5, and the call after that returns without a request. Choosing by id rather than by offset keeps
// the paging right when toggles add or remove entries.
QCoro::Task<> FavoritesPageController::loadNextPage()
{
    QStringList page;
    for (const QString& id : orderedIds()) {
        if (!m_requested.contains(id)) {
            page.append(id);
            if (page.size() == favoritesPageSize) {
                break;
            }
        }
    }
    if (page.isEmpty()) {
        co_return;
    }
    QPointer guard(this);
    const quint64 generation = m_pageGeneration;
    m_loading.set(true);
    QString error;
    try {
        auto looking = WallpaperRepository::instance().lookupWallpapersByIds(page);
        const services::WallpaperLookup lookup = co_await std::move(looking);
        // Leaves m_loading alone: whoever raised the generation has already set the flag for the
        // new list.
        if (!guard || generation != m_pageGeneration) {
            co_return;
        }
        // Nothing found because the request failed: the same ids are asked for again next time. Found nothing in
        // a good answer: these favourites are gone from the catalogue, and paging goes on past them.
        if (!lookup.wallpapers.empty() || !lookup.requestFailed) {
            // Copied after the wait, so toggles made in the meantime are included.
            std::vector<WallpaperModel> favorites = m_favorites.value();
            // Walks the requested ids, not the answer, so the wallpapers are appended in display
            // order whatever order the answer has.
            for (const QString& id : page) {
                const auto found = std::find_if(lookup.wallpapers.begin(), lookup.wallpapers.end(),
                                                [&](const WallpaperModel& w) { return w.id == id; });
                const bool shown = std::any_of(favorites.begin(), favorites.end(),
                                               [&](const WallpaperModel& w) { return w.id == id; });
                // Still a favourite (a toggle may have removed it meanwhile) and not on the page already.
                if (found != lookup.wallpapers.end() && !shown && m_ids.contains(id)) {
                    favorites.push_back(*found);
                }
                m_requested.insert(id);
            }
            m_favorites.publish(std::move(favorites));
            publishVisible();
        }
    } catch (const std::exception& e) {
        error = kit::errorText(e);
    }
    if (!guard || generation != m_pageGeneration) {
        co_return;
    }
    m_loading.set(false);
    // Thrown only after loading has been cleared. load() turns it into the error flag, while
    // loadMore() just logs it and leaves the favourites already shown on screen.
    if (!error.isEmpty()) {
        throw kit::Failure(error);
    }
}

QCoro::Task<> FavoritesPageController::loadMore()
{
    if (m_searching.value() || m_loading.value()) {
        co_return;
    }
    try {
        auto paging = loadNextPage();
        co_await std::move(paging);
    } catch (const std::exception& e) {
        kit::logLine(QStringLiteral("[FavoritesPageController] Erro ao carregar da nuvem: ") + kit::errorText(e));
    }
}

// Filters m_favorites rather than the previous result, so shortening the text brings matches back.
// A wallpaper without a category is matched by its title alone.
void FavoritesPageController::search(const QString& text)
{
    if (text.trimmed().isEmpty()) {
        m_searching.set(false);
        publishVisible();
        return;
    }
    m_searching.set(true);
    const QString needle = text.toLower();
    std::vector<WallpaperModel> found;
    for (const auto& wallpaper : m_favorites.value()) {
        if (wallpaper.title.toLower().contains(needle) ||
            (wallpaper.category && wallpaper.category->name.toLower().contains(needle))) {
            found.push_back(wallpaper);
        }
    }
    m_visible.publish(std::move(found));
}

void FavoritesPageController::setSortOrder(SortOrderEnum order)
{
    if (order == m_sortOrder.value()) {
        return;
    }
    m_sortOrder.set(order);
    // Drops a page still on its way in the old order. That fetch will not clear m_loading any
    // more, so it is cleared below; otherwise loadMore() would return at once.
    ++m_pageGeneration;
    m_favorites.publish({});
    m_requested.clear();
    m_loading.set(false);
    // The search has to end before paging starts, because loadMore() does nothing during a search.
    if (m_searching.value()) {
        search(QString());
    }
    // Also after ending a search, so the page does not sit empty.
    auto paging = [](QPointer<FavoritesPageController> self) -> QCoro::Task<> {
        if (self) {
            co_await self->loadMore();
        }
    };
    [[maybe_unused]] auto started = paging(this);
}

// Leaves m_visible untouched; the caller follows with publishVisible().
void FavoritesPageController::removeLocally(const QString& id)
{
    m_ids.removeAll(id);
    m_requested.remove(id);
    std::vector<WallpaperModel> favorites = m_favorites.value();
    std::erase_if(favorites, [&](const WallpaperModel& w) { return w.id == id; });
    m_favorites.publish(std::move(favorites));
}

// A ticket is the number of requests issued for this wallpaper before it. Two quick toggles get 0
// and 1: the first goes at once, the second waits until one is done. The loop tests again after
// each signal, since requestFinished is emitted for other wallpapers too. The id is taken by value
// because it must outlive the suspension.
QCoro::Task<> FavoritesPageController::waitForTurn(QString id, quint64 ticket)
{
    QPointer guard(this);
    while (guard && m_ticketsDone.value(id) < ticket) {
        co_await qCoro(this, &FavoritesPageController::requestFinished);
    }
}

void FavoritesPageController::finishTurn(const QString& id)
{
    const quint64 done = m_ticketsDone.value(id) + 1;
    // When the last issued request is done nobody is waiting, so both entries can go and the next
    // toggle starts again at ticket 0.
    if (done == m_ticketsIssued.value(id)) {
        m_ticketsDone.remove(id);
        m_ticketsIssued.remove(id);
    } else {
        m_ticketsDone.insert(id, done);
    }
    emit requestFinished();
}

QCoro::Task<std::optional<FavoriteToggleError>> FavoritesPageController::toggleFavorite(WallpaperModel wallpaper)
{
    QPointer guard(this);
    const quint64 epoch = m_epoch;
    const QString id = wallpaper.id;
    const bool was = isFavorite(wallpaper);
    const int formerPlace = static_cast<int>(m_ids.indexOf(id));

    if (was) {
        removeLocally(id);
    } else {
        // Must be read before the new id is prepended: that id is not in m_requested yet, so the
        // answer would always be false afterwards.
        const bool everythingShown = allPagesRequested();
        // The back end lists favourites newest first, and this one is the newest.
        m_ids.prepend(id);
        std::vector<WallpaperModel> favorites = m_favorites.value();
        if (m_sortOrder.value() == SortOrderEnum::newest) {
            favorites.insert(favorites.begin(), wallpaper);
            // Marked as requested, so paging does not fetch a wallpaper that is already in the
            // list.
            m_requested.insert(id);
        } else if (everythingShown) {
            favorites.push_back(wallpaper);
            m_requested.insert(id);
        }
        // Otherwise, in oldest order, it comes with the last page.
        m_favorites.publish(std::move(favorites));
    }
    publishVisible();

    // Taken before the first suspension, so tickets follow the order of the calls.
    const quint64 ticket = m_ticketsIssued.value(id);
    m_ticketsIssued.insert(id, ticket + 1);
    QString error;
    try {
        auto waiting = waitForTurn(id, ticket);
        co_await std::move(waiting);
        if (was) {
            auto removing = FavoritesRepository::instance().removeFavorite(id);
            co_await std::move(removing);
        } else {
            auto adding = FavoritesRepository::instance().addFavorite(id);
            co_await std::move(adding);
        }
    } catch (const std::exception& e) {
        error = kit::errorText(e);
    }
    if (!guard) {
        co_return std::optional<FavoriteToggleError>(FavoriteToggleError::network);
    }
    // Runs after a failure as well, or later toggles of this wallpaper would wait forever. It also
    // comes before the epoch test, since the tickets outlive a change of user.
    finishTurn(id);
    if (error.isEmpty()) {
        co_return std::nullopt;
    }
    kit::logLine(QStringLiteral("[FavoritesPageController] toggleFavorite falhou, revertendo: ") + error);
    // Another user's favourites are not to be touched by this one's failure.
    if (epoch == m_epoch) {
        if (was) {
            if (!m_ids.contains(id)) {
                // The list may have become shorter meanwhile: a former place of 5 in a list of 3
                // ids is clamped to 3, the end.
                m_ids.insert(std::clamp(formerPlace, 0, static_cast<int>(m_ids.size())), id);
            }
            std::vector<WallpaperModel> favorites = m_favorites.value();
            std::erase_if(favorites, [&](const WallpaperModel& w) { return w.id == id; });
            favorites.insert(favorites.begin(), wallpaper);
            m_requested.insert(id);
            m_favorites.publish(std::move(favorites));
        } else {
            removeLocally(id);
        }
        publishVisible();
    }
    co_return std::optional<FavoriteToggleError>(FavoriteToggleError::network);
}

} // namespace app::catalogue
