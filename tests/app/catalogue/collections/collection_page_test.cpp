#include "collection_pages_test_support.h"

#include "catalogue/cards/skeleton_grid.h"
#include "catalogue/cards/wallpaper_details_dialog.h"

namespace app::testing {
namespace {

using catalogue::CollectionMode;
using catalogue::CollectionPage;
using catalogue::CollectionPageInputs;
using View = catalogue::CollectionPage::View;

class CollectionPageTest : public CollectionPagesTest {
protected:
    // Scrolls the page's body to its end (the page's scroll rule then asks for more).
    static void scrollToEnd(CollectionPage& page)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        page.body()->scrollTo(page.body()->maxOffset());
        QCoreApplication::processEvents();
    }

    static QStringList titlesOf(const std::vector<services::WallpaperModel>& wallpapers)
    {
        QStringList titles;
        for (const auto& w : wallpapers) {
            titles.append(w.title);
        }
        return titles;
    }

    static void type(CollectionPage& page, const QString& text)
    {
        page.searchField()->input()->setFocus();
        QTest::keyClicks(page.searchField()->input(), text);
    }
};

// What a click on a collection opens: the most downloaded wins over a tag slug, a tag slug that is present and
// not empty makes a tag page (the slug as the tag's id, the title as its name), anything else the collection's id.
TEST_F(CollectionPageTest, OpeningRule)
{
    struct Case {
        const char* name;
        QString slug;
        std::optional<QString> tagSlug;
        CollectionMode mode;
        int limit;
    } cases[] = {
        {"most downloaded", "most-downloaded", std::nullopt, CollectionMode::byMostDownloaded, 10},
        {"most downloaded with a tag slug", "most-downloaded", QStringLiteral("nature"),
         CollectionMode::byMostDownloaded, 10},
        {"tag slug", "nature", QStringLiteral("nature"), CollectionMode::byTag, 0},
        {"empty tag slug", "calm", QString(), CollectionMode::byCollection, 0},
        {"no tag slug", "calm", std::nullopt, CollectionMode::byCollection, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services::CollectionModel collection;
        collection.id = QStringLiteral("col-9");
        collection.slug = c.slug;
        collection.title = QStringLiteral("Nine");
        collection.tagSlug = c.tagSlug;
        const CollectionPageInputs inputs = CollectionPageInputs::forCollection(collection);
        EXPECT_EQ(inputs.title, "Nine");
        EXPECT_EQ(inputs.mode, c.mode);
        EXPECT_EQ(inputs.limit, c.limit);
        if (c.mode == CollectionMode::byTag) {
            ASSERT_TRUE(inputs.tag);
            EXPECT_EQ(inputs.tag->id, *c.tagSlug);
            EXPECT_EQ(inputs.tag->name, "Nine");
        } else {
            EXPECT_FALSE(inputs.tag);
        }
        EXPECT_EQ(inputs.collectionId.has_value(), c.mode == CollectionMode::byCollection);
    }
}

// A tag page: skeletons while the first page loads, then 40 cards; the end of the view asks for the next 40 with
// the slug as the tag filter, the loading-more row shows meanwhile, and a short page ends the paging. A card opens
// the details dialog.
TEST_F(CollectionPageTest, TagPagePagesOnWhileThePagesAreFull)
{
    auto nature = collection(QStringLiteral("col-3"));
    clearRequests();
    addFault({{"method", "GET"}, {"path", "/wallpapers"}, {"delay_ms", 600}, {"times", 1}});
    auto* page = openCollection(QStringLiteral("col-3"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->inputs().mode, CollectionMode::byTag);
    EXPECT_EQ(page->header()->titleLabel()->text(), nature.title);
    EXPECT_EQ(page->view(), View::Loading);
    EXPECT_TRUE(page->initialLoading().value());
    test_support::saveWidgetShot(m_root.get(), QStringLiteral("collection_page_loading_en"));

    ASSERT_TRUE(pumpUntil([&] { return !page->initialLoading().value(); }));
    EXPECT_EQ(page->view(), View::Grid);
    EXPECT_EQ(page->visibleItems().value().size(), 40u);
    EXPECT_EQ(page->offset(), 40);
    EXPECT_TRUE(page->hasMore());
    auto requests = listRequests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(queryOf(requests[0], "tag_id"), "nature");
    EXPECT_EQ(queryOf(requests[0], "offset"), "0");
    EXPECT_EQ(queryOf(requests[0], "limit"), "40");
    EXPECT_EQ(queryOf(requests[0], "sort"), "newest");
    EXPECT_FALSE(requests[0].query.contains("type="));
    // The view is longer than the window: nothing more without scrolling.
    QCoreApplication::processEvents();
    EXPECT_EQ(listRequests().size(), 1);
    test_support::saveWidgetShot(m_root.get(), QStringLiteral("collection_page_results_en"));

    addFault({{"method", "GET"}, {"path", "/wallpapers"}, {"delay_ms", 600}, {"times", 1}});
    scrollToEnd(*page);
    ASSERT_TRUE(pumpUntil([&] { return page->loadingMore().value(); }));
    EXPECT_TRUE(page->showsLoadingMoreRow());
    ASSERT_TRUE(pumpUntil([&] { return !page->loadingMore().value(); }));
    EXPECT_FALSE(page->showsLoadingMoreRow());
    EXPECT_EQ(page->allItems().size(), static_cast<std::size_t>(kPerCategory));
    EXPECT_EQ(page->visibleItems().value().size(), static_cast<std::size_t>(kPerCategory));
    EXPECT_FALSE(page->hasMore());
    requests = listRequests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(queryOf(requests[1], "offset"), "40");
    EXPECT_EQ(queryOf(requests[1], "tag_id"), "nature");

    // The last page was short: the end of the view asks for nothing more.
    scrollToEnd(*page);
    page->body()->scrollTo(0);
    scrollToEnd(*page);
    EXPECT_EQ(listRequests().size(), 2);

    page->body()->scrollTo(0);
    ASSERT_TRUE(pumpUntil([&] { return page->grid()->cardAt(0) != nullptr; }));
    click(page->grid()->cardAt(0));
    ASSERT_TRUE(pumpUntil([&] { return overlay() != nullptr && overlay()->dialogs().size() == 1; }));
    EXPECT_NE(qobject_cast<catalogue::WallpaperDetailsDialog*>(overlay()->dialogs().front()), nullptr);
    overlay()->dialogs().front()->dismiss();
    ASSERT_TRUE(pumpUntil([&] { return overlay()->dialogs().isEmpty(); }));
}

// Content shorter than the window sends no scroll notification, so after layout the page asks for the next page
// by itself, and goes on until the paging ends.
TEST_F(CollectionPageTest, ShortContentLoadsTheNextPageAfterLayout)
{
    resizeWindow(QSize(1280, 2600));
    auto* page = openCollection(QStringLiteral("col-3"));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return !page->hasMore() && !page->loadingMore().value(); }));
    EXPECT_EQ(page->allItems().size(), static_cast<std::size_t>(kPerCategory));
    const auto requests = listRequests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(queryOf(requests[1], "offset"), "40");
}

// The local filter: titles only, any case, the text as typed; while text is there the end of the view fetches
// nothing; clearing it shows every loaded wallpaper again.
TEST_F(CollectionPageTest, SearchFiltersTheLoadedTitles)
{
    auto* page = openCollection(QStringLiteral("col-3"));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return !page->initialLoading().value(); }));
    const auto all = page->allItems();
    ASSERT_EQ(all.size(), 40u);
    const QString word = all.front().title.section(QLatin1Char(' '), 0, 0); // "Amber", "Azure", ...

    type(*page, word.toUpper());
    EXPECT_EQ(page->query(), word.toUpper());
    QStringList expected;
    for (const auto& w : all) {
        if (w.title.contains(word, Qt::CaseInsensitive)) {
            expected.append(w.title);
        }
    }
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_LT(expected.size(), 40);
    EXPECT_EQ(titlesOf(page->visibleItems().value()), expected);
    EXPECT_EQ(titlesOf(page->grid()->items()), expected);
    EXPECT_TRUE(page->searchField()->hasText());
    test_support::saveWidgetShot(m_root.get(), QStringLiteral("collection_page_searching_en"));

    // Text is not trimmed: a leading blank before a word that only starts titles matches nothing.
    page->searchField()->controller()->clear();
    page->filter(QStringLiteral(" ") + word);
    EXPECT_TRUE(page->visibleItems().value().empty());
    EXPECT_EQ(page->view(), View::Empty);

    // Tag names are not searched: every wallpaper here has the tag "Nature" but no title holds "dunes" while
    // tags such as "Amber Dunes" do.
    page->filter(QStringLiteral("dunes"));
    EXPECT_TRUE(page->visibleItems().value().empty());

    // No next page while filtering.
    page->filter(QString());
    type(*page, word);
    ASSERT_EQ(page->query(), word);
    clearRequests();
    scrollToEnd(*page);
    resizeWindow(QSize(1280, 2600));
    QCoreApplication::processEvents();
    EXPECT_TRUE(listRequests().isEmpty());
    EXPECT_FALSE(page->loadingMore().value());

    // Cleared (by the clear glyph): every loaded wallpaper again, and the short view now pages on.
    click(page->searchField()->clearButton());
    EXPECT_TRUE(page->query().isEmpty());
    ASSERT_TRUE(pumpUntil([&] { return !page->hasMore() && !page->loadingMore().value(); }));
    EXPECT_EQ(page->visibleItems().value().size(), static_cast<std::size_t>(kPerCategory));
}

// Text typed while the first page loads: the page that lands is shown through the filter (not all of it), and
// a search cleared before it lands shows all of it.
TEST_F(CollectionPageTest, SearchTypedWhileLoading)
{
    for (const bool clearAgain : {false, true}) {
        SCOPED_TRACE(clearAgain ? "cleared again" : "kept");
        addFault({{"method", "GET"}, {"path", "/wallpapers"}, {"delay_ms", 700}, {"times", 1}});
        auto* page = openCollection(QStringLiteral("col-3"));
        ASSERT_NE(page, nullptr);
        type(*page, QStringLiteral("amber"));
        EXPECT_EQ(page->view(), View::Loading);
        if (clearAgain) {
            click(page->searchField()->clearButton());
        }
        ASSERT_TRUE(pumpUntil([&] { return !page->initialLoading().value(); }));
        ASSERT_EQ(page->allItems().size(), 40u);
        const auto& shown = page->visibleItems().value();
        if (clearAgain) {
            EXPECT_EQ(shown.size(), 40u);
        } else {
            ASSERT_FALSE(shown.empty());
            EXPECT_LT(shown.size(), 40u);
            for (const auto& w : shown) {
                EXPECT_TRUE(w.title.contains("amber", Qt::CaseInsensitive)) << w.title.toStdString();
            }
        }
        EXPECT_EQ(page->grid()->items().size(), shown.size());
        m_stack->pop();
        QCoreApplication::processEvents();
    }
}

// A plain collection shows all of its wallpapers at once, and the most downloaded at most 10, both without paging.
TEST_F(CollectionPageTest, CollectionAndMostDownloadedHaveNoPaging)
{
    struct Case {
        const char* id;
        const char* path;
    } cases[] = {{"col-5", "/collections/col-5/wallpapers"}, {"col-1", "/wallpapers"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const auto model = collection(QString::fromLatin1(c.id));
        clearRequests();
        auto* page = openCollection(QString::fromLatin1(c.id));
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(pumpUntil([&] { return !page->initialLoading().value(); }));
        EXPECT_FALSE(page->hasMore());
        ASSERT_FALSE(page->visibleItems().value().empty());
        const auto requests = serverRequests(QString::fromLatin1(c.path));
        ASSERT_EQ(requests.size(), 1);
        if (page->inputs().mode == CollectionMode::byMostDownloaded) {
            EXPECT_EQ(queryOf(requests[0], "limit"), "10");
            EXPECT_EQ(queryOf(requests[0], "sort"), "mostDownloaded");
            EXPECT_EQ(page->visibleItems().value().size(), 10u);
        } else {
            EXPECT_EQ(page->inputs().collectionId, model.id);
        }
        scrollToEnd(*page);
        resizeWindow(QSize(1280, 2600));
        QCoreApplication::processEvents();
        EXPECT_EQ(serverRequests(QString::fromLatin1(c.path)).size(), 1);
        EXPECT_FALSE(page->loadingMore().value());
        resizeWindow(QSize(1280, 800));
        m_stack->pop();
        QCoreApplication::processEvents();
    }
}

// Every way a first load can fail ends in the "Coming Soon" view, in each language: an error status, the back end
// gone when the page opens, a collection without wallpapers, and records of the wrong shape (the page does not
// stay on its skeletons).
TEST_F(CollectionPageTest, FailedOrEmptyLoadShowsComingSoon)
{
    struct Case {
        const char* name;
        const char* collectionId;
        QJsonObject fault;
        bool stopServer;
    } cases[] = {
        {"error status", "col-3", {{"method", "GET"}, {"path", "/wallpapers"}, {"status", 500}}, false},
        {"wrong record shape",
         "col-3",
         {{"method", "GET"},
          {"path", "/wallpapers"},
          {"status", 200},
          {"body", R"({"data": [{"id": 7, "title": "x", "thumbnail_url": "http://127.0.0.1/x.jpg"}]})"}},
         false},
        {"empty collection", "col-6", {}, false},
        {"collection fails", "col-5", {{"method", "GET"}, {"path", "/collections/*"}, {"drop", true}}, false},
        {"back end down", "col-5", {}, true},
    };
    struct Texts {
        services::AppLocalizations language;
        const char* code;
        const char* title;
        const char* subtitle;
        const char* hint;
    } texts[] = {
        {services::AppLocalizations::english(), "en", "Coming Soon", "No wallpapers in this category yet.",
         "Search Assets"},
        {services::AppLocalizations::portuguese(), "pt", "Em breve", "Nenhum plano de fundo nesta categoria ainda.",
         "Buscar Arquivos"},
        {services::AppLocalizations::spanish(), "es", "Próximamente",
         "No hay fondos de pantalla en esta categoría aún.", "Buscar Activos"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto model = collection(QString::fromLatin1(c.collectionId));
        if (!c.fault.isEmpty()) {
            addFault(c.fault);
        }
        if (c.stopServer) {
            m_server->stop();
        }
        catalogue::openCollection(m_base, model);
        auto* page = qobject_cast<CollectionPage*>(topPage());
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(pumpUntil([&] { return !page->initialLoading().value(); }));
        EXPECT_EQ(page->view(), View::Empty);
        EXPECT_FALSE(page->hasMore());
        for (const auto& t : texts) {
            SCOPED_TRACE(t.code);
            setLanguage(t.language, page);
            EXPECT_EQ(page->emptyView()->title(), QString::fromUtf8(t.title));
            EXPECT_EQ(page->emptyView()->subtitle(), QString::fromUtf8(t.subtitle));
            EXPECT_EQ(page->searchField()->input()->placeholderText(), QString::fromUtf8(t.hint));
            if (std::string(c.name) == "empty collection") {
                test_support::saveWidgetShot(m_root.get(), QStringLiteral("collection_page_empty_") + t.code);
            }
        }
        setLanguage(services::AppLocalizations::english(), page);
        clearFaults();
        m_stack->pop();
        QCoreApplication::processEvents();
    }
}

// A next page that fails ends the paging: no more requests at the end of the view, the cards stay.
TEST_F(CollectionPageTest, FailedNextPageEndsPaging)
{
    auto* page = openCollection(QStringLiteral("col-3"));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return !page->initialLoading().value(); }));
    addFault({{"method", "GET"}, {"path", "/wallpapers"}, {"status", 500}});
    scrollToEnd(*page);
    ASSERT_TRUE(pumpUntil([&] { return !page->hasMore(); }));
    EXPECT_FALSE(page->loadingMore().value());
    EXPECT_EQ(page->visibleItems().value().size(), 40u);
    EXPECT_EQ(page->view(), View::Grid);
    const auto before = listRequests().size();
    page->body()->scrollTo(0);
    scrollToEnd(*page);
    EXPECT_EQ(listRequests().size(), before);
}

// A slug that holds URL syntax reaches the back end as one tag filter value, not as extra query parameters.
TEST_F(CollectionPageTest, TagSlugIsSentAsOneValue)
{
    services::CollectionModel odd;
    odd.id = QStringLiteral("col-x");
    odd.slug = QStringLiteral("odd");
    odd.title = QStringLiteral("Odd");
    odd.tagSlug = QStringLiteral("nature&type=video/../x");
    clearRequests();
    catalogue::openCollection(m_base, odd);
    auto* page = qobject_cast<CollectionPage*>(topPage());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return !page->initialLoading().value(); }));
    const auto requests = listRequests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(queryOf(requests[0], "tag_id"), "nature&type=video/../x");
    EXPECT_FALSE(QUrlQuery(requests[0].query).hasQueryItem("type"));
    EXPECT_EQ(page->view(), View::Empty);
}

// The page closed while its first load or its next page is on the way: the answer lands on nothing.
TEST_F(CollectionPageTest, ClosedWhileLoading)
{
    for (const bool nextPage : {false, true}) {
        SCOPED_TRACE(nextPage ? "next page" : "first page");
        const auto model = collection(QStringLiteral("col-3"));
        clearRequests();
        if (!nextPage) {
            addFault({{"method", "GET"}, {"path", "/wallpapers"}, {"delay_ms", 500}, {"times", 1}});
        }
        catalogue::openCollection(m_base, model);
        QPointer<CollectionPage> page = qobject_cast<CollectionPage*>(topPage());
        ASSERT_NE(page, nullptr);
        if (nextPage) {
            ASSERT_TRUE(pumpUntil([&] { return !page->initialLoading().value(); }));
            addFault({{"method", "GET"}, {"path", "/wallpapers"}, {"delay_ms", 500}, {"times", 1}});
            scrollToEnd(*page);
            ASSERT_TRUE(page->loadingMore().value());
        } else {
            ASSERT_TRUE(page->initialLoading().value());
        }
        click(page->backButton());
        ASSERT_TRUE(pumpUntil([&] { return page.isNull(); }));
        EXPECT_EQ(m_stack->depth(), 1);
        EXPECT_EQ(topPage(), m_base);
        ASSERT_TRUE(waitForAnswers(QStringLiteral("/wallpapers"), nextPage ? 2 : 1));
        // Let the answer reach the client and its continuation run.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 200) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }
}

// The back arrow points the other way in right-to-left text; keyboard activation closes the page too.
TEST_F(CollectionPageTest, BackButtonMirrorsAndTakesTheKeyboard)
{
    auto* page = openCollection(QStringLiteral("col-5"));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return !page->initialLoading().value(); }));
    auto* back = page->backButton();
    EXPECT_EQ(back->size(), QSize(48, 48));
    auto glyph = [&] { return back->grab().toImage().convertToFormat(QImage::Format_Grayscale8); };
    const QImage leftToRight = glyph();
    back->setLayoutDirection(Qt::RightToLeft);
    EXPECT_TRUE(back->isMirrored());
    const QImage rightToLeft = glyph();
    // Against the mirrored picture only the edges of the glyph may differ; against the unmirrored one, its shape.
    auto difference = [](const QImage& a, const QImage& b) {
        long sum = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                sum += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
            }
        }
        return sum;
    };
    const long mirroredDifference = difference(leftToRight.mirrored(true, false), rightToLeft);
    const long plainDifference = difference(leftToRight, rightToLeft);
    EXPECT_GT(plainDifference, 0);
    EXPECT_LT(mirroredDifference * 4, plainDifference);
    back->setLayoutDirection(Qt::LeftToRight);

    QPointer<CollectionPage> gone(page);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(back, &space);
    ASSERT_TRUE(pumpUntil([&] { return gone.isNull(); }));
    EXPECT_EQ(m_stack->depth(), 1);
}

} // namespace
} // namespace app::testing
