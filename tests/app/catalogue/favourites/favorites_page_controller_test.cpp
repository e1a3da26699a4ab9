/*
 * Drives the single favourites controller against a test back end and checks the loaded list, the
 * searched list, the flags and the requests that reached the server. Each test first sets up what
 * the server will answer, then runs resetForUser, which fetches the favourite ids and the first
 * page of wallpapers, and goes on with loadMore, search, setSortOrder or toggles. Ids and
 * wallpapers come from separate requests, so a fault can hit one and spare the other. Faults stand
 * in for real answers, so a test that needs the true server state has to clear them first.
 */
#include "catalogue_test_support.h"

#include "catalogue/favourites/favorites_page_controller.h"
#include "services/catalogue/favorites_repository.h"
#include "services/catalogue/wallpaper_repository.h"

#include <QJsonArray>

using app::catalogue::FavoritesPageController;
using app::services::FavoritesRepository;
using app::services::FavoriteToggleError;
using app::services::SortOrderEnum;
using app::services::WallpaperModel;
using app::services::WallpaperRepository;

namespace app::testing {
namespace {

class FavoritesTest : public CatalogueTest {
protected:
    void SetUp() override
    {
        // The base set-up goes first; the sign-in that follows decides whose favourites the
        // controller loads.
        CatalogueTest::SetUp();
        signIn(kUserEmail);
    }

    FavoritesPageController& favorites() { return FavoritesPageController::instance(); }

    // The back end's favourite list is these ids, in this order.
    void favouritesAre(const QStringList& ids)
    {
        QJsonArray list;
        for (const auto& id : ids) {
            list.append(QJsonObject{{"wallpaper_id", id}});
        }
        addFault(
            {{"method", "GET"},
             {"path", "/me/favorites"},
             {"status", 200},
             {"body", QString::fromUtf8(QJsonDocument(QJsonObject{{"data", list}}).toJson(QJsonDocument::Compact))}});
    }

    // Both ends are included: seedIds(1, 3) gives three ids, and a `from` above `to` gives an
    // empty list.
    QStringList seedIds(int from, int to)
    {
        QStringList ids;
        for (int n = from; n <= to; ++n) {
            ids.append(seedId(n));
        }
        return ids;
    }

    WallpaperModel wallpaper(int n)
    {
        const auto found = runTask(WallpaperRepository::instance().getWallpapersByIds({seedId(n)}));
        // An id the back end does not return yields a default model instead of an error, so a test
        // should pass a number that exists.
        return found.empty() ? WallpaperModel{} : found.front();
    }

    // shown() is what has been loaded so far, visible() what a search leaves of it; without a
    // search the two are equal.
    QStringList shown() { return idsOf(favorites().favorites().value()); }
    QStringList visible() { return idsOf(favorites().visibleFavorites().value()); }
    QStringList onServer()
    {
        // Dropping the faults lets the real list through instead of a canned one. It drops all of
        // them, so a fault needed afterwards has to be added again.
        clearFaults();
        return runTask(FavoritesRepository::instance().fetchFavoriteIds());
    }
};

TEST_F(FavoritesTest, FortyFiveFavouritesComeTwentyAtATime)
{
    favouritesAre(seedIds(1, 45));
    runTask(favorites().resetForUser());
    EXPECT_EQ(shown(), seedIds(1, 20));
    EXPECT_EQ(visible(), shown());
    runTask(favorites().loadMore());
    runTask(favorites().loadMore());
    // The pages hold 20, 20 and 5, so the list is complete after two calls and a further one must
    // send no request.
    EXPECT_EQ(shown(), seedIds(1, 45));
    EXPECT_EQ(favorites().loadedCount(), 45);
    clearRequests();
    runTask(favorites().loadMore());
    EXPECT_TRUE(serverRequests("/wallpapers").isEmpty());
    EXPECT_FALSE(favorites().loading().value());
    EXPECT_FALSE(favorites().loadError().value());
}

TEST_F(FavoritesTest, OldestOrderPagesFromTheEndAndARepeatedIdKeepsItsFirstPlace)
{
    // Id 3 stands third and again at the end: 26 entries, 25 favourites. If its last place
    // counted, the oldest order would begin with 3 instead of 25.
    favouritesAre(seedIds(1, 25) + QStringList{seedId(3)});
    runTask(favorites().resetForUser());
    EXPECT_EQ(favorites().favoriteIds().size(), 25);
    favorites().setSortOrder(SortOrderEnum::oldest);
    // setSortOrder starts the load itself and its result is not awaited here, so the test watches
    // the loading flag. The first page is then 25 down to 6.
    waitFor([&] { return !favorites().loading().value(); });
    QStringList expected = seedIds(6, 25);
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(shown(), expected);
}

TEST_F(FavoritesTest, GoneFavouritesArePassedOverAFailedPageIsAskedAgain)
{
    QStringList ids;
    for (int i = 0; i < 20; ++i) {
        ids.append(QStringLiteral("gone-%1").arg(i));
    }
    favouritesAre(ids + seedIds(1, 3));
    runTask(favorites().resetForUser());
    EXPECT_TRUE(shown().isEmpty());
    // The first page was spent on the 20 unknown ids; an empty result must not be taken for the
    // end of the list.
    runTask(favorites().loadMore());
    EXPECT_EQ(shown(), seedIds(1, 3));

    // Ids never asked for before, so no stored answer stands in for the failed request.
    clearFaults();
    favouritesAre(seedIds(70, 72));
    addFault({{"method", "GET"}, {"path", "/wallpapers"}, {"status", 503}, {"times", 1}});
    runTask(favorites().resetForUser());
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(favorites().loadedCount(), 0);
    // The fault was good for one request, so this call succeeds, and it must ask for the same
    // three ids that the failed page left unloaded.
    runTask(favorites().loadMore());
    EXPECT_EQ(shown(), seedIds(70, 72));
}

TEST_F(FavoritesTest, SearchByTitleOrCategoryOverWhatIsLoaded)
{
    favouritesAre(seedIds(1, 20));
    runTask(favorites().resetForUser());
    const WallpaperModel some = favorites().favorites().value()[4];
    ASSERT_TRUE(some.category.has_value());
    favorites().search(some.category->name.toUpper());
    EXPECT_TRUE(favorites().searching().value());
    for (const auto& w : favorites().visibleFavorites().value()) {
        EXPECT_TRUE(w.category->name == some.category->name ||
                    w.title.contains(some.category->name, Qt::CaseInsensitive));
    }
    EXPECT_TRUE(visible().contains(some.id));
    favorites().search(" " + some.title + " ");
    // The spaces around a title count as part of the text, so nothing matches, while text of
    // spaces alone ends the search.
    EXPECT_TRUE(visible().isEmpty());
    // No page is fetched while searching.
    clearRequests();
    runTask(favorites().loadMore());
    EXPECT_TRUE(serverRequests("/wallpapers").isEmpty());
    favorites().search("   ");
    EXPECT_FALSE(favorites().searching().value());
    EXPECT_EQ(visible(), shown());

    // An order change ends the search and shows the first page of the new order.
    favorites().search(some.title);
    favorites().setSortOrder(SortOrderEnum::oldest);
    EXPECT_FALSE(favorites().searching().value());
    // Waiting for the flag alone could end on a list that is still empty.
    waitFor([&] { return !favorites().loading().value() && !shown().isEmpty(); });
    EXPECT_EQ(shown().size(), 20);
    EXPECT_EQ(visible(), shown());
}

TEST_F(FavoritesTest, AToggleShowsAtOnceAndIsUndoneWhenTheServerRefuses)
{
    favouritesAre(seedIds(1, 3));
    runTask(favorites().resetForUser());
    clearFaults();
    const WallpaperModel fresh = wallpaper(50);

    addFault({{"method", "POST"}, {"path", "/me/favorites/*"}, {"status", 500}});
    kit::LogCapture log;
    auto adding = favorites().toggleFavorite(fresh);
    // At once, before the server has answered.
    EXPECT_TRUE(favorites().isFavorite(fresh));
    EXPECT_EQ(shown().first(), fresh.id);
    EXPECT_EQ(visible().first(), fresh.id);
    // The task gives the error, or nullopt on success. The list had already changed when
    // toggleFavorite returned; running the task to its end brings the server's refusal and the
    // rollback.
    EXPECT_EQ(runTask(std::move(adding)), std::optional<FavoriteToggleError>(FavoriteToggleError::network));
    EXPECT_FALSE(favorites().isFavorite(fresh));
    EXPECT_EQ(shown(), seedIds(1, 3));
    EXPECT_TRUE(log.contains("[FavoritesPageController] toggleFavorite falhou, revertendo: "));

    clearFaults();
    EXPECT_EQ(runTask(favorites().toggleFavorite(fresh)), std::nullopt);
    EXPECT_EQ(shown().first(), fresh.id);
    EXPECT_TRUE(onServer().contains(fresh.id));
}

TEST_F(FavoritesTest, ARemovalTheServerRefusesComesBackAtTheHeadAlsoInOldestOrder)
{
    runTask(favorites().resetForUser());
    favorites().setSortOrder(SortOrderEnum::oldest);
    waitFor([&] { return !favorites().loading().value(); });
    const QStringList before = shown();
    ASSERT_EQ(before.size(), 5);
    // The last entry is taken because a return to the head then differs visibly from a return to
    // its old place.
    const WallpaperModel last = favorites().favorites().value().back();

    addFault({{"method", "DELETE"}, {"path", "/me/favorites/*"}, {"status", 503}});
    auto removing = favorites().toggleFavorite(last);
    EXPECT_FALSE(favorites().isFavorite(last));
    EXPECT_FALSE(shown().contains(last.id));
    EXPECT_EQ(runTask(std::move(removing)), std::optional<FavoriteToggleError>(FavoriteToggleError::network));
    EXPECT_TRUE(favorites().isFavorite(last));
    EXPECT_EQ(shown().first(), last.id);
    EXPECT_EQ(shown().size(), 5);
}

TEST_F(FavoritesTest, QuickTogglesOfOneWallpaperReachTheServerInOrder)
{
    runTask(favorites().resetForUser());
    const WallpaperModel w = wallpaper(60);
    // The add is slow; the removal that follows must not overtake it.
    addFault({{"method", "POST"}, {"path", "/me/favorites/" + w.id}, {"delay_ms", 400}, {"times", 1}});
    auto add = favorites().toggleFavorite(w);
    auto remove = favorites().toggleFavorite(w);
    EXPECT_FALSE(favorites().isFavorite(w));
    EXPECT_EQ(runTask(std::move(add)), std::nullopt);
    EXPECT_EQ(runTask(std::move(remove)), std::nullopt);
    EXPECT_FALSE(onServer().contains(w.id));
    QStringList methods;
    for (const auto& request : serverRequests("/me/favorites/" + w.id)) {
        methods.append(request.method);
    }
    // Both the final state and the order count: a DELETE overtaking the slow POST would leave the
    // wallpaper a favourite on the server.
    EXPECT_EQ(methods, (QStringList{"POST", "DELETE"}));

    // Another wallpaper's request does not wait for these.
    const WallpaperModel other = wallpaper(61);
    addFault({{"method", "POST"}, {"path", "/me/favorites/" + w.id}, {"delay_ms", 1500}, {"times", 1}});
    auto slow = favorites().toggleFavorite(w);
    EXPECT_EQ(runTask(favorites().toggleFavorite(other)), std::nullopt);
    // The other wallpaper's toggle has finished while this one is still held back for 1500 ms, so
    // requests queue per wallpaper.
    EXPECT_FALSE(slow.isReady());
    EXPECT_EQ(runTask(std::move(slow)), std::nullopt);
}

TEST_F(FavoritesTest, TogglesOutsideTheLoadedPagesNeitherSkipNorRepeat)
{
    favouritesAre(seedIds(1, 45));
    runTask(favorites().resetForUser());
    ASSERT_EQ(runTask(favorites().toggleFavorite(wallpaper(2))), std::nullopt);
    ASSERT_EQ(runTask(favorites().toggleFavorite(wallpaper(80))), std::nullopt);
    runTask(favorites().loadMore());
    runTask(favorites().loadMore());
    runTask(favorites().loadMore());
    // With 2 removed and 80 put at the head, 21 to 45 are still to come: pages of 20 and 5, and a
    // third call that must add nothing.
    QStringList expected = QStringList{seedId(80)} + seedIds(1, 45);
    expected.removeAll(seedId(2));
    EXPECT_EQ(shown(), expected);
}

TEST_F(FavoritesTest, ANewUsersFavouritesAreNotMixedWithTheLastOnes)
{
    // The delay applies once, so it holds back the first user's list but not the creator's.
    addFault({{"method", "GET"}, {"path", "/me/favorites"}, {"delay_ms", 400}, {"times", 1}});
    auto previous = favorites().resetForUser();
    favorites().search("anything");
    // The creator signs in while the user's favourites are on their way.
    signIn(kCreatorEmail);
    runTask(favorites().resetForUser());
    // The late answer is let in after the creator's load is done; it must not fill the lists with
    // the first user's favourites.
    runTask(std::move(previous));
    EXPECT_TRUE(favorites().favoriteIds().isEmpty());
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_FALSE(favorites().searching().value());
    EXPECT_FALSE(favorites().loading().value());
}

TEST_F(FavoritesTest, AMalformedRecordIsALoadErrorAndReloadRecovers)
{
    favouritesAre({"bad-1"});
    // A text where download_count needs a number makes the record unreadable although the status
    // is 200, so the failure arises in parsing.
    addFault({{"method", "GET"},
              {"path", "/wallpapers"},
              {"status", 200},
              {"times", 1},
              {"body", R"({"data":[{"id":"bad-1","download_count":"many"}]})"}});
    kit::LogCapture log;
    runTask(favorites().resetForUser());
    EXPECT_TRUE(favorites().loadError().value());
    EXPECT_FALSE(favorites().loading().value());
    EXPECT_TRUE(log.contains("[FavoritesPageController] Erro ao carregar da nuvem: "));
    clearFaults();
    runTask(favorites().reload());
    EXPECT_FALSE(favorites().loadError().value());
    // Five entries instead of bad-1 show that reload fetches the ids afresh, not just the page
    // that failed.
    EXPECT_EQ(shown().size(), 5);
}

} // namespace
} // namespace app::testing
