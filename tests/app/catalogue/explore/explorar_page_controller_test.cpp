/*
 * Checks the explore page controller by calling it as a user's actions would and comparing its
 * state, and often the exact queries, with what the test back end received. Most tests start with
 * loadFirst(), which fills the All page and then empties the request log, so later counts cover
 * only what the test did itself. Tasks are either run to their end with runTask or kept in a
 * variable while another is started, which makes two calls overlap. Slow, failing or odd replies
 * are set up with addFault before the call that should meet them.
 */
#include "catalogue_test_support.h"

#include "catalogue/explore/explorar_page_controller.h"
#include "services/catalogue/wallpaper_repository.h"

#include <QImage>
#include <QJsonArray>

using app::catalogue::ExplorarPageController;
using app::services::ExploreSort;
using app::services::MediaTypeFilter;
using app::services::WallpaperRepository;
using namespace std::chrono_literals;

namespace app::testing {
namespace {

// The tests share one controller instance through explore(), and the first-load test needs it not
// yet loaded when the test begins.
class ExploreTest : public CatalogueTest {
protected:
    ExplorarPageController& explore() { return ExplorarPageController::instance(); }

    const catalogue::CategoryPageState& allPage() { return explore().pageStateFor(std::nullopt); }
    const catalogue::CategoryPageState& pageOf(int index)
    {
        // Entry 0 is an empty optional and becomes nullopt, so pageOf(0) and allPage() name the
        // same page. An index past the end throws from at().
        const auto& category = explore().categories().value().at(static_cast<std::size_t>(index));
        return explore().pageStateFor(category ? std::optional<QString>(category->id) : std::nullopt);
    }

    void loadFirst()
    {
        // The log is cleared only after the load has ended, so wallpaperRequests()[0] is the first
        // request the test itself causes.
        runTask(explore().load());
        clearRequests();
    }

    QList<ServerRequest> wallpaperRequests() { return serverRequests("/wallpapers"); }

    bool hasVideos() { return explore().availableTypes().value().size() == 3; }
};

TEST_F(ExploreTest, FirstLoadBringsTypesCategoriesCollectionsAndTheAllPage)
{
    // The controller reports loading before load() is ever called.
    EXPECT_TRUE(explore().loading().value());
    runTask(explore().load());
    EXPECT_FALSE(explore().loading().value());
    EXPECT_TRUE(explore().loaded());

    const auto& categories = explore().categories().value();
    // 125 is the empty All entry plus 124 tags. The tags come in pages of 100, so the second
    // request, at offset 100, brings the last 24.
    ASSERT_EQ(categories.size(), 125u);
    EXPECT_FALSE(categories.front().has_value());
    const auto tagRequests = serverRequests("/tags");
    ASSERT_EQ(tagRequests.size(), 2);
    EXPECT_EQ(tagRequests[0].query, "offset=0&limit=100");
    EXPECT_EQ(tagRequests[1].query, "offset=100&limit=100");
    // Every category has its own paging state.
    for (const auto& category : categories) {
        // Pages not fetched so far must report more as well.
        EXPECT_TRUE(
            explore().pageStateFor(category ? std::optional<QString>(category->id) : std::nullopt).hasMore().value());
    }

    const auto& types = explore().availableTypes().value();
    ASSERT_GE(types.size(), 2u);
    EXPECT_EQ(types[0], MediaTypeFilter::all);
    EXPECT_EQ(types[1], MediaTypeFilter::image);

    EXPECT_EQ(allPage().items().value().size(), 40u);
    // The offset counts the items received, so the next page is asked for from 40.
    EXPECT_EQ(allPage().offset(), 40);
    EXPECT_TRUE(allPage().hasMore().value());
    EXPECT_TRUE(explore().canLoadMore());

    // The "most-downloaded" collection keeps its place and shows the top wallpaper's thumbnail.
    const auto& collections = explore().collections().value();
    ASSERT_EQ(collections.size(), 6u);
    EXPECT_EQ(collections[0].slug, "most-downloaded");
    // The expected cover comes straight from the repository, so the check does not rest on the
    // controller's own state.
    const auto top = runTask(WallpaperRepository::instance().fetchMostDownloaded(1));
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(collections[0].coverThumbnailUrl, std::optional<QString>(top[0].thumbnailUrl));
    EXPECT_FALSE(collections[0].tagSlug.has_value());
    EXPECT_EQ(collections[2].tagSlug, std::optional<QString>("nature"));

    // A second load does nothing.
    clearRequests();
    runTask(explore().load());
    EXPECT_TRUE(serverRequests().isEmpty());
}

TEST_F(ExploreTest, AllPagesOfFortyThenNoMore)
{
    loadFirst();
    runTask(explore().loadMore());
    runTask(explore().loadMore());
    // Pages at offsets 0, 40 and 80 hold the whole seed, so it cannot be larger than 120.
    EXPECT_EQ(allPage().items().value().size(), static_cast<std::size_t>(kSeededWallpapers));
    EXPECT_FALSE(allPage().hasMore().value());
    EXPECT_FALSE(explore().canLoadMore());
    const auto requests = wallpaperRequests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].query, "limit=40&offset=40&sort=newest");
    EXPECT_EQ(requests[1].query, "limit=40&offset=80&sort=newest");
    // With nothing more to fetch, loadMore() must end without asking, so the count stays at 2.
    runTask(explore().loadMore());
    EXPECT_EQ(wallpaperRequests().size(), 2);
}

// The back end goes away while the user scrolls the All grid and comes back: the page that failed is asked for
// again by the next scroll to the end, and the list goes on growing from where it stopped.
TEST_F(ExploreTest, APageThatFailedWhileTheBackEndWasAwayIsAskedForAgainByTheNextScroll)
{
    loadFirst();
    runTask(explore().loadMore());
    ASSERT_EQ(allPage().items().value().size(), 80u);
    stopServer();
    // Two rounds, because the first failure must leave the page idle and still able to load. A
    // page stuck in loading, or marked as finished, would show up here.
    for (int scroll = 0; scroll < 2; ++scroll) {
        runTask(explore().loadMore());
        EXPECT_EQ(allPage().items().value().size(), 80u);
        EXPECT_FALSE(allPage().loading().value());
        EXPECT_TRUE(explore().canLoadMore()) << "a scroll to the end asks again";
    }
    startServerAgain();
    ASSERT_TRUE(explore().canLoadMore());
    runTask(explore().loadMore());
    const auto& items = allPage().items().value();
    EXPECT_EQ(items.size(), static_cast<std::size_t>(kSeededWallpapers));
    // The size alone would not reveal a page added twice in place of another; the count of
    // distinct ids does.
    QStringList ids = idsOf(items);
    ids.removeDuplicates();
    EXPECT_EQ(ids.size(), kSeededWallpapers);
    EXPECT_FALSE(explore().canLoadMore());
    const auto requests = wallpaperRequests();
    ASSERT_FALSE(requests.isEmpty());
    // The failed attempts must not move the offset: with 80 items held, the request that succeeds
    // still starts at 80.
    EXPECT_EQ(requests.back().query, "limit=40&offset=80&sort=newest");
}

TEST_F(ExploreTest, ACategoryIsFetchedOnceAndKeepsItsItems)
{
    loadFirst();
    // Entry 1 is the first real tag, since entry 0 is All and holds no value to dereference.
    const auto tag = *explore().categories().value()[1];
    runTask(explore().selectCategory(1));
    EXPECT_EQ(explore().selectedCategory().value(), 1);
    ASSERT_EQ(wallpaperRequests().size(), 1);
    EXPECT_EQ(wallpaperRequests()[0].query, "limit=40&offset=0&tag_id=" + tag.id + "&sort=newest");
    const auto items = idsOf(pageOf(1).items().value());
    EXPECT_FALSE(items.isEmpty());

    runTask(explore().selectCategory(0));
    runTask(explore().selectCategory(1));
    // Still the single request from the first selection: All was filled by loadFirst() and
    // category 1 kept its items, so neither switch asks again.
    EXPECT_EQ(wallpaperRequests().size(), 1);
    EXPECT_EQ(idsOf(pageOf(1).items().value()), items);
    // An index out of range falls back to All.
    runTask(explore().selectCategory(9999));
    // All already has its items, so the fallback costs no request either.
    EXPECT_EQ(wallpaperRequests().size(), 1);
}

TEST_F(ExploreTest, SortAndFilterChangesClearEveryPageAndFetchOnlyTheSelectedOne)
{
    loadFirst();
    runTask(explore().selectCategory(1));
    clearRequests();

    // Newest is already the order in use, so setting it again must neither clear nor fetch.
    explore().setSort(ExploreSort::newest);
    EXPECT_TRUE(wallpaperRequests().isEmpty());
    explore().setSort(ExploreSort::mostDownloaded);
    // Checked before any events run, so the pages must be cleared inside setSort() itself and not
    // when the reply arrives.
    EXPECT_TRUE(allPage().items().value().empty());
    // setSort() hands back no task to run, so the test watches the state. Waiting for items as
    // well as for loading to end keeps it from stopping at the page that was just cleared.
    waitFor([&] { return !pageOf(1).loading().value() && !pageOf(1).items().value().empty(); });
    ASSERT_EQ(wallpaperRequests().size(), 1);
    EXPECT_TRUE(wallpaperRequests()[0].query.endsWith("&sort=mostDownloaded"));
    EXPECT_TRUE(allPage().items().value().empty());

    clearRequests();
    explore().setMediaFilter(MediaTypeFilter::image);
    waitFor([&] { return !pageOf(1).loading().value() && !pageOf(1).items().value().empty(); });
    ASSERT_EQ(wallpaperRequests().size(), 1);
    // The new filter is added to the order chosen before and does not reset it.
    EXPECT_TRUE(wallpaperRequests()[0].query.contains("&type=image&sort=mostDownloaded"));
    for (const auto& w : pageOf(1).items().value()) {
        EXPECT_EQ(w.type, services::WallpaperTypeEnum::imagem);
    }
}

TEST_F(ExploreTest, AFilterChangeDuringASearchRunsTheSearchAgainInstead)
{
    loadFirst();
    runTask(explore().search(QStringLiteral("  Misty ")));
    EXPECT_TRUE(explore().searchActive().value());
    EXPECT_EQ(explore().searchState().query(), "  Misty ");
    ASSERT_EQ(wallpaperRequests().size(), 1);
    // The text is sent as typed, not trimmed: two spaces in front become %20%20 and the one behind
    // becomes %20.
    EXPECT_EQ(wallpaperRequests()[0].query, "limit=40&offset=0&search=%20%20Misty%20&sort=newest");
    clearRequests();

    explore().setMediaFilter(MediaTypeFilter::video);
    waitFor([&] { return !explore().searchState().loading().value(); });
    const auto requests = wallpaperRequests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_TRUE(requests[0].query.contains("search=") && requests[0].query.contains("type=video"));
    // The filter change cleared All, but the running search is what gets fetched, so All stays
    // empty for now.
    EXPECT_TRUE(allPage().items().value().empty());

    // More search pages never touch the category pages.
    clearRequests();
    runTask(explore().loadMore());
    for (const auto& request : wallpaperRequests()) {
        EXPECT_TRUE(request.query.contains("search="));
    }

    // Ending the search shows the category view again, whose page is fetched since it was cleared.
    runTask(explore().search(QStringLiteral("   ")));
    EXPECT_FALSE(explore().searchActive().value());
    EXPECT_TRUE(explore().searchState().query().isEmpty());
    waitFor([&] { return !allPage().items().value().empty(); });
    EXPECT_FALSE(allPage().items().value().empty());
}

TEST_F(ExploreTest, TheNewerSearchWinsOverASlowerEarlierOne)
{
    loadFirst();
    // The delay applies to one request only, so the reply for Amber is held for 600 ms while the
    // one for Frozen is not.
    addFault({{"method", "GET"}, {"path", "/wallpapers"}, {"delay_ms", 600}, {"times", 1}});
    auto slow = explore().search(QStringLiteral("Amber"));
    runTask(explore().search(QStringLiteral("Frozen")));
    // The slow search is run to its end before the results are read; otherwise the check could
    // pass just because its reply had not arrived yet.
    runTask(std::move(slow));
    const auto results = idsOf(explore().searchState().results().value());
    ASSERT_FALSE(results.isEmpty());
    const auto frozen = runTask(WallpaperRepository::instance().searchWallpapers("Frozen", MediaTypeFilter::all, 0));
    EXPECT_EQ(results, idsOf(frozen.wallpapers));
    EXPECT_EQ(explore().searchState().query(), "Frozen");
    EXPECT_FALSE(explore().searchState().loading().value());
}

TEST_F(ExploreTest, SearchWaitsForTheTypingToStopOnTheKitClock)
{
    loadFirst();
    auto first = explore().searchTextChanged(QStringLiteral("Mi"));
    m_clock->advance(200ms);
    auto second = explore().searchTextChanged(QStringLiteral("Misty"));
    // The wait is 400 ms from the last change. Misty is typed at 200, so 399 more gives 599: the
    // wait for Mi would have ended at 400, but the one for Misty ends at 600, reached by the final
    // 1 ms.
    m_clock->advance(399ms);
    // Gives work that is already due a chance to run, so the empty log means nothing was sent
    // rather than not sent yet.
    QCoreApplication::processEvents();
    EXPECT_FALSE(explore().searchActive().value());
    EXPECT_TRUE(wallpaperRequests().isEmpty());
    m_clock->advance(1ms);
    runTask(std::move(second));
    // The overtaken first task must finish too, and without a request of its own, which the count
    // of one below confirms.
    runTask(std::move(first));
    const auto requests = wallpaperRequests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_TRUE(requests[0].query.contains("search=Misty&"));
    EXPECT_TRUE(explore().searchActive().value());

    // Blank text ends the search at once, without waiting.
    runTask(explore().searchTextChanged(QStringLiteral(" ")));
    EXPECT_FALSE(explore().searchActive().value());
    // No wait may be left on the fake clock, or an old text could still start a search later.
    EXPECT_EQ(m_clock->pendingDelays(), 0);
}

TEST_F(ExploreTest, ASearchTypedWhileACategoryPageLoadsLeavesBothRight)
{
    loadFirst();
    addFault({{"method", "GET"}, {"path", "/wallpapers"}, {"delay_ms", 400}, {"times", 1}});
    auto paging = explore().loadMore();
    runTask(explore().search(QStringLiteral("Velvet")));
    // The held page arrives after the search is done. It must go to All, making 40 + 40 = 80, and
    // leave the search results alone.
    runTask(std::move(paging));
    EXPECT_EQ(allPage().items().value().size(), 80u);
    const auto velvet = runTask(WallpaperRepository::instance().searchWallpapers("Velvet", MediaTypeFilter::all, 0));
    EXPECT_EQ(idsOf(explore().searchState().results().value()), idsOf(velvet.wallpapers));
}

TEST_F(ExploreTest, APageOverTakenByASortChangeLandsNowhere)
{
    loadFirst();
    addFault({{"method", "GET"}, {"path", "/wallpapers"}, {"delay_ms", 500}, {"times", 1}});
    // Asks for the second page in the old order and is held for 500 ms, so the sort change clears
    // the list while this reply is still on its way.
    auto late = explore().loadMore();
    explore().setSort(ExploreSort::mostDownloaded);
    runTask(std::move(late));
    waitFor([&] { return !allPage().loading().value(); });
    // Only the first page in the new order: the old second page did not land in it.
    EXPECT_EQ(allPage().items().value().size(), 40u);
    // Had the late page been counted, the offset would be 80 and the next scroll would skip 40
    // items.
    EXPECT_EQ(allPage().offset(), 40);
    const auto top = runTask(WallpaperRepository::instance().fetchMostDownloaded(1));
    EXPECT_EQ(allPage().items().value().front().id, top.front().id);
}

TEST_F(ExploreTest, AnEmptyBackEndIsLoadedAgainLater)
{
    addFault({{"method", "GET"}, {"path", "/tags"}, {"status", 500}, {"times", 1}});
    addFault({{"method", "GET"}, {"path", "/wallpapers"}, {"status", 200}, {"body", "{\"data\":[]}"}, {"times", 1}});
    runTask(explore().load());
    // The tag request failed, so only the All entry is left.
    EXPECT_EQ(explore().categories().value().size(), 1u);
    EXPECT_TRUE(allPage().items().value().empty());
    EXPECT_FALSE(allPage().hasMore().value());
    // A load that brought nothing does not count as loaded, which lets ensureLoaded() try again,
    // yet loading must still end.
    EXPECT_FALSE(explore().loaded());
    EXPECT_FALSE(explore().loading().value());

    // Both faults were good for one request each, so this attempt gets the real data. Once it
    // succeeds, a further ensureLoaded() sends nothing.
    runTask(explore().ensureLoaded());
    EXPECT_TRUE(explore().loaded());
    EXPECT_EQ(explore().categories().value().size(), 125u);
    clearRequests();
    runTask(explore().ensureLoaded());
    EXPECT_TRUE(serverRequests().isEmpty());
}

TEST_F(ExploreTest, AMalformedRecordNeverLeavesAPageLoading)
{
    // The reply has status 200 and valid JSON, so the failure comes from reading the record, whose
    // id is a number and which lacks other fields, and not from the request.
    addFault({{"method", "GET"},
              {"path", "/wallpapers"},
              {"status", 200},
              {"times", 1},
              {"body", R"({"data":[{"id":7,"thumbnail_url":"http://x/t.jpg"}]})"}});
    // The capture has to exist before load() runs to catch its message.
    kit::LogCapture log;
    runTask(explore().load());
    EXPECT_TRUE(log.contains("[ExplorarPageController] Erro ao carregar assets: "));
    EXPECT_FALSE(explore().loaded());
    EXPECT_FALSE(allPage().loading().value());
    runTask(explore().ensureLoaded());
    EXPECT_EQ(allPage().items().value().size(), 40u);
}

TEST_F(ExploreTest, ATagListThatDoesNotPageEndsTheLoop)
{
    // Exactly one full page of 100 tags, returned for whatever offset is asked because the fault
    // has no limit on its uses. A loop that stopped only at a short page would never end.
    QJsonArray same;
    for (int i = 0; i < 100; ++i) {
        same.append(QJsonObject{{"id", QString::number(i)}, {"name", QStringLiteral("Tag %1").arg(i)}});
    }
    addFault({{"method", "GET"},
              {"path", "/tags"},
              {"status", 200},
              {"body", QString::fromUtf8(QJsonDocument(QJsonObject{{"data", same}}).toJson(QJsonDocument::Compact))}});
    runTask(explore().load());
    // 101 is All plus the 100 distinct tags: the repeated second page adds nothing, and that ends
    // the loop after two requests.
    EXPECT_EQ(explore().categories().value().size(), 101u);
    EXPECT_EQ(serverRequests("/tags").size(), 2);
}

TEST_F(ExploreTest, RefreshDropsTheCacheAndFetchesTheSelectedCategoryAgain)
{
    loadFirst();
    runTask(explore().selectCategory(2));
    ASSERT_FALSE(pageOf(2).items().value().empty());
    clearRequests();
    kit::LogCapture log;
    runTask(explore().refresh());
    EXPECT_TRUE(log.contains("[WallpaperRepository] Cache invalidado."));
    EXPECT_EQ(explore().selectedCategory().value(), 2);
    EXPECT_FALSE(pageOf(2).items().value().empty());
    // All is filled again along with the selected category, although it is not the one on show.
    EXPECT_EQ(allPage().items().value().size(), 40u);
    // Asked of the server (at least revalidated), not answered from the stored pages alone.
    EXPECT_GE(wallpaperRequests().size(), 3);
}

TEST_F(ExploreTest, RefreshAsksTheServerEvenWhenTheStoredPageIsStillFresh)
{
    // The server lets the first pages be kept for ten minutes.
    signIn(kCreatorEmail);
    // With 600 seconds of life, a stored page may be reused without asking the server, which is
    // the case refresh() has to get past.
    addFault({{"method", "GET"}, {"path", "/wallpapers"}, {"cache_control", "private, max-age=600"}, {"times", 2}});
    loadFirst();
    const QString path = m_dir.filePath("fresh_upload.png");
    QImage picture(32, 18, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(path));
    runTask(WallpaperRepository::instance().uploadWallpaper(path, {}, {}, QStringLiteral("Brand New Upload")));

    runTask(explore().refresh());
    ASSERT_FALSE(allPage().items().value().empty());
    // The order is newest first, so the upload must lead the list. A page answered from the store
    // could not contain it, as it was saved before the upload.
    EXPECT_EQ(allPage().items().value().front().title, "Brand New Upload");
}

TEST_F(ExploreTest, FilterByMediaTypeKeepsTheOrder)
{
    loadFirst();
    // A copy, not a reference: setMediaFilter() clears the page these items come from.
    const auto items = allPage().items().value();
    EXPECT_EQ(idsOf(explore().filterByMediaType(items)), idsOf(items));
    explore().setMediaFilter(MediaTypeFilter::video);
    const auto videos = explore().filterByMediaType(items);
    for (const auto& w : videos) {
        EXPECT_EQ(w.type, services::WallpaperTypeEnum::video);
    }
    explore().setMediaFilter(MediaTypeFilter::image);
    // Each item is either an image or a video, so the two filtered lists together must be as long
    // as the whole.
    EXPECT_EQ(explore().filterByMediaType(items).size() + videos.size(), items.size());
    // Changing the filter also started a fetch for All; it is left to finish so that it does not
    // run on past the test.
    waitFor([&] { return !allPage().loading().value(); });
}

} // namespace
} // namespace app::testing
