/*
 * Runs the all-categories page inside a real page stack against a test server whose answers can be
 * delayed, broken or dropped. Each test pushes a fresh page, spins the event loop until a
 * condition holds, then reads the page's view, tiles and labels, or the requests the server
 * recorded. The server's faults and request log outlive a page, so a fault has to be added before
 * the push it should affect, and tests that loop over cases reset what they changed. Pages close
 * asynchronously, so QPointers tell when one is really gone.
 */
#include "collection_pages_test_support.h"

#include "kit/widgets/auto_size_label.h"
#include "kit/widgets/spinner.h"

namespace app::testing {
namespace {

using catalogue::AllCategoriesPage;
using catalogue::CollectionMode;
using catalogue::CollectionPage;
using View = catalogue::AllCategoriesPage::View;

using AllCategoriesPageTest = CollectionPagesTest;

// The first load: a spinner while the collections load, then one small tile per collection in server order, three
// to a row with 24 px between them and cells of 16:9; the most downloaded collection shows the cover of the most
// downloaded wallpaper.
TEST_F(AllCategoriesPageTest, ListsEveryCollectionInThreeColumns)
{
    // The 600 ms delay keeps the answer away long enough for the loading view to be checked and
    // captured.
    addFault({{"method", "GET"}, {"path", "/collections"}, {"delay_ms", 600}, {"times", 1}});
    auto* page = push(new AllCategoriesPage());
    EXPECT_EQ(page->view(), View::Loading);
    EXPECT_TRUE(page->loading().value());
    test_support::saveWidgetShot(m_root.get(), QStringLiteral("all_categories_loading_en"));

    ASSERT_TRUE(pumpUntil([&] { return !page->loading().value(); }));
    EXPECT_EQ(page->view(), View::Grid);
    const auto& collections = page->collections().value();
    ASSERT_EQ(collections.size(), 6u);
    QStringList ids;
    for (const auto& c : collections) {
        ids.append(c.id);
    }
    EXPECT_EQ(ids, QStringList({"col-1", "col-2", "col-3", "col-4", "col-5", "col-6"}));
    // The expected cover is fetched from the same back end, so the test does not depend on which
    // wallpaper currently leads.
    const auto most = runTask(services::WallpaperRepository::instance().fetchMostDownloaded(1));
    ASSERT_EQ(most.size(), 1u);
    EXPECT_EQ(collections[0].coverThumbnailUrl, most[0].thumbnailUrl);
    EXPECT_FALSE(collections[0].tagSlug);
    bool askedForTheTop = false;
    for (const auto& request : listRequests()) {
        askedForTheTop |= queryOf(request, "limit") == "1" && queryOf(request, "sort") == "mostDownloaded";
    }
    EXPECT_TRUE(askedForTheTop);

    // Asserted, not expected, because the tiles are indexed below.
    ASSERT_EQ(page->tiles().size(), 6);
    // Layout runs from posted events; delivering them now gives the tiles their final geometry
    // before it is measured.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const auto tiles = page->tiles();
    EXPECT_EQ(tiles[0]->titleLabel()->text(), collections[0].title);
    EXPECT_EQ(tiles[1]->subtitleLabel()->text(), collections[1].description.value_or(QString()));
    const QRect first = tiles[0]->geometry();
    const QRect second = tiles[1]->geometry();
    const QRect fourth = tiles[3]->geometry();
    EXPECT_EQ(first.top(), tiles[2]->geometry().top());
    // QRect::right() is left + width - 1, hence the extra 1: a tile at 0 that is 100 wide has
    // right 99, and with the next one at 124 the gap is 124 - 99 - 1 = 24. The same holds for
    // bottom() below.
    EXPECT_NEAR(second.left() - first.right() - 1, 24, 1);
    EXPECT_NEAR(fourth.top() - first.bottom() - 1, 24, 1);
    EXPECT_EQ(fourth.left(), first.left());
    EXPECT_NEAR(first.width() * 9.0 / 16.0, first.height(), 1.0);
    // Three tiles and two gaps fill the row: a 1200 px grid gives (1200 - 48) / 3 = 384 per tile,
    // 216 high. Whole pixels can leave up to 2 px over after dividing by three, hence the
    // tolerance.
    EXPECT_NEAR(3 * first.width() + 2 * 24, page->tileGrid()->width(), 2);
    // 40 px either side of the grid inside the page.
    EXPECT_EQ(page->tileGrid()->mapTo(page, QPoint(0, 0)).x(), 40);
    EXPECT_NEAR(page->tileGrid()->width(), page->width() - 80, 1);
    // Covers arrive after the tiles do, so the picture waits for the first one.
    ASSERT_TRUE(pumpUntil([&] { return tiles[0]->hasCover(); }));
    test_support::saveWidgetShot(m_root.get(), QStringLiteral("all_categories_results_en"));
}

// No collections (an error answer, a dropped connection, the back end down when the page opens): the same
// Portuguese sentence in every language, under the translated title.
TEST_F(AllCategoriesPageTest, NoCollectionsInEveryLanguage)
{
    struct Case {
        const char* name;
        QJsonObject fault;
        bool stopServer;
    } cases[] = {
        {"error status", {{"method", "GET"}, {"path", "/collections"}, {"status", 500}}, false},
        {"empty list",
         {{"method", "GET"}, {"path", "/collections"}, {"status", 200}, {"body", R"({"data": []})"}},
         false},
        {"dropped", {{"method", "GET"}, {"path", "/collections"}, {"drop", true}}, false},
        {"back end down", {}, true},
    };
    struct Texts {
        services::AppLocalizations language;
        const char* code;
        const char* title;
    } texts[] = {{services::AppLocalizations::english(), "en", "All Categories"},
                 {services::AppLocalizations::portuguese(), "pt", "Todas as Categorias"},
                 {services::AppLocalizations::spanish(), "es", "Todas las Categorías"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The "back end down" case has an empty fault, since a stopped server needs none.
        if (!c.fault.isEmpty()) {
            addFault(c.fault);
        }
        // The server is not started again within the loop, so this case must stay last: a later
        // one would meet a stopped server instead of its own fault.
        if (c.stopServer) {
            m_server->stop();
        }
        auto* page = push(new AllCategoriesPage());
        ASSERT_TRUE(pumpUntil([&] { return !page->loading().value(); }));
        EXPECT_EQ(page->view(), View::Empty);
        EXPECT_TRUE(page->tiles().isEmpty());
        for (const auto& t : texts) {
            SCOPED_TRACE(t.code);
            // The language changes on the page already open, so the texts must follow without a
            // reload.
            setLanguage(t.language, page);
            EXPECT_EQ(page->header()->titleLabel()->text(), QString::fromUtf8(t.title));
            EXPECT_EQ(page->emptyLabel()->text(), QString::fromUtf8("Nenhuma coleção encontrada."));
            EXPECT_TRUE(page->emptyLabel()->isVisible());
            // The picture's name holds only the language code, so just one case takes the
            // pictures.
            if (c.stopServer) {
                test_support::saveWidgetShot(m_root.get(), QStringLiteral("all_categories_empty_") + t.code);
            }
        }
        // English is restored while the page still exists, and the fault removed, so the next case
        // starts from the same state.
        setLanguage(services::AppLocalizations::english(), page);
        clearFaults();
        m_stack->pop();
        QCoreApplication::processEvents();
    }
}

// The page closed while the collections or the cover of the most downloaded are on the way.
TEST_F(AllCategoriesPageTest, ClosedWhileLoading)
{
    struct Case {
        const char* name;
        QJsonObject fault;
        QString path;
    } cases[] = {
        {"collections", {{"method", "GET"}, {"path", "/collections"}, {"delay_ms", 500}, {"times", 1}}, "/collections"},
        {"cover", {{"method", "GET"}, {"path", "/wallpapers"}, {"delay_ms", 500}, {"times", 1}}, "/wallpapers"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the previous round's requests would count in the waits below.
        clearRequests();
        addFault(c.fault);
        QPointer<AllCategoriesPage> page = push(new AllCategoriesPage());
        // The cover is requested only once the collections have arrived. Closing before that
        // request shows up would repeat the first case.
        if (c.path == "/wallpapers") {
            ASSERT_TRUE(pumpUntil([&] { return !serverRequests(c.path).isEmpty(); }));
        }
        click(page->backButton());
        ASSERT_TRUE(pumpUntil([&] { return page.isNull(); }));
        // The page is already destroyed here; the server's delayed answer is still to come.
        ASSERT_TRUE(waitForAnswers(c.path, 1));
        QElapsedTimer settle;
        settle.start();
        // An answer sent is not yet an answer handled: 200 ms of event processing lets the client
        // receive it and run whatever continues from it, which must not touch the destroyed page.
        while (settle.elapsed() < 200) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        EXPECT_EQ(m_stack->depth(), 1);
    }
}

// From the categories to a collection and back: a tile opens its collection page over the categories, whose
// back button returns to the categories as they were, and theirs to the page below.
TEST_F(AllCategoriesPageTest, CategoriesToACollectionAndBack)
{
    auto* page = push(new AllCategoriesPage());
    ASSERT_TRUE(pumpUntil([&] { return page->view() == View::Grid; }));
    EXPECT_EQ(m_stack->depth(), 2);
    EXPECT_FALSE(m_base->isVisible());
    page->body()->scrollTo(page->body()->maxOffset());
    // Kept to compare after the return; a page rebuilt on the way back would lose its scroll
    // position.
    const int offset = page->body()->offset();

    click(page->tiles()[2]); // "Nature": a tag page
    ASSERT_EQ(m_stack->depth(), 3);
    auto* collectionPage = qobject_cast<CollectionPage*>(topPage());
    ASSERT_NE(collectionPage, nullptr);
    EXPECT_EQ(collectionPage->inputs().mode, CollectionMode::byTag);
    EXPECT_EQ(collectionPage->inputs().tag->id, "nature");
    // The categories page is hidden under the collection page, not destroyed, so the pointer stays
    // valid for the checks after the return.
    EXPECT_FALSE(page->isVisible());
    EXPECT_TRUE(collectionPage->isVisible());
    ASSERT_TRUE(pumpUntil([&] { return !collectionPage->initialLoading().value(); }));

    QPointer<CollectionPage> gone(collectionPage);
    click(collectionPage->backButton());
    ASSERT_TRUE(pumpUntil([&] { return gone.isNull(); }));
    EXPECT_EQ(m_stack->depth(), 2);
    EXPECT_EQ(topPage(), page);
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->body()->offset(), offset);

    click(page->tiles()[0]); // the most downloaded
    auto* most = qobject_cast<CollectionPage*>(topPage());
    ASSERT_NE(most, nullptr);
    EXPECT_EQ(most->inputs().mode, CollectionMode::byMostDownloaded);
    EXPECT_EQ(most->inputs().limit, 10);
    // The load finishes before the pop, so this test covers navigation alone and leaves closing
    // during a load to ClosedWhileLoading.
    ASSERT_TRUE(pumpUntil([&] { return !most->initialLoading().value(); }));
    m_stack->pop();

    QPointer<AllCategoriesPage> categories(page);
    click(page->backButton());
    ASSERT_TRUE(pumpUntil([&] { return categories.isNull(); }));
    EXPECT_EQ(m_stack->depth(), 1);
    EXPECT_TRUE(m_base->isVisible());
}

} // namespace
} // namespace app::testing
