#include "cards_test_support.h"

#include "catalogue/explore/category_chip.h"
#include "catalogue/collections/collection_tile.h"
#include "catalogue/common/empty_state_view.h"
#include "catalogue/explore/explorar_page_controller.h"
#include "catalogue/explore/explore_page.h"
#include "catalogue/common/search_field.h"
#include "catalogue/cards/wallpaper_card_grid.h"
#include "catalogue/cards/wallpaper_details_dialog.h"
#include "catalogue/explore/wallpaper_grid.h"
#include "ui/page_scroll_body.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

namespace app::testing {
namespace {

using catalogue::CategoryWallpaperGrid;
using catalogue::ExplorarPageController;
using catalogue::ExplorePage;

class ExplorePageTest : public CardsTest {
protected:
    ExplorePage* openPage()
    {
        auto* page = new ExplorePage(m_root.get());
        page->resize(m_root->size());
        showRoot();
        return page;
    }

    static void click(QWidget* widget)
    {
        const QPoint centre = widget->rect().center();
        QMouseEvent press(QEvent::MouseButtonPress, centre, widget->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, centre, widget->mapToGlobal(centre), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &release);
    }

    static bool showsGrid(const ExplorePage& page)
    {
        return page.categoryGrid() != nullptr && page.categoryGrid()->view() == CategoryWallpaperGrid::View::Grid;
    }
};

// The whole path of the page: the first load fills the All grid, a search shows its results and a card of them
// opens the details dialog; clearing the field goes back to the catalogue.
TEST_F(ExplorePageTest, BrowseSearchAndOpenACard)
{
    const auto seeded = seededWallpaper(0);
    clearRequests();
    auto* page = openPage();
    ASSERT_TRUE(pumpUntil([&] { return showsGrid(*page) && !ExplorarPageController::instance().loading().value(); }));
    const auto& shown = page->categoryGrid()->grid()->shownItems();
    EXPECT_EQ(shown.size(), 3u);
    // The All chip is first and selected.
    ASSERT_FALSE(page->chips().isEmpty());
    EXPECT_EQ(page->chips().front()->label(), "All");
    EXPECT_TRUE(page->chips().front()->isSelected());
    // The featured block was rebuilt on every change; only the tiles of the last rebuild are left.
    const auto collections = ExplorarPageController::instance().collections().value().size();
    ASSERT_GE(collections, 2u);
    ASSERT_TRUE(pumpUntil([&] {
        return page->findChildren<catalogue::CollectionTile*>().size() ==
            qsizetype(std::min<std::size_t>(3, collections));
    })) << page->findChildren<catalogue::CollectionTile*>().size();
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
    test_support::saveWidgetShot(m_root.get(), QStringLiteral("explore_page_results_en"));

    QTest::keyClicks(page->searchField()->input(), seeded.title);
    // The results view is made again when the search's state changes: looked up afresh every time.
    auto searchGrid = [&]() -> catalogue::WallpaperGrid* {
        return page->searchContent() ? page->searchContent()->findChild<catalogue::WallpaperGrid*>() : nullptr;
    };
    ASSERT_TRUE(pumpUntil([&] {
        return searchGrid() != nullptr && !searchGrid()->shownItems().empty() &&
            !ExplorarPageController::instance().searchState().loading().value();
    }));
    // One search for the whole text, however many keys were typed.
    const auto searches = serverRequests("/wallpapers");
    int withSearch = 0;
    for (const auto& request : searches) {
        withSearch += request.query.contains("search=") ? 1 : 0;
    }
    EXPECT_EQ(withSearch, 1);
    const auto results = searchGrid()->shownItems();
    EXPECT_TRUE(std::any_of(results.begin(), results.end(), [&](const auto& w) { return w.id == seeded.id; }));
    test_support::saveWidgetShot(m_root.get(), QStringLiteral("explore_page_search_en"));

    ASSERT_TRUE(pumpUntil([&] { return searchGrid() != nullptr && searchGrid()->cards()->cardAt(0) != nullptr; }));
    click(searchGrid()->cards()->cardAt(0));
    ASSERT_TRUE(pumpUntil([&] { return overlay() != nullptr && overlay()->dialogs().size() == 1; }));
    EXPECT_NE(qobject_cast<catalogue::WallpaperDetailsDialog*>(overlay()->dialogs().front()), nullptr);
    overlay()->dialogs().front()->dismiss();
    ASSERT_TRUE(pumpUntil([&] { return overlay()->dialogs().isEmpty(); }));

    // The clear glyph leaves search mode at once and the catalogue grid is back.
    click(page->searchField()->clearButton());
    ASSERT_TRUE(pumpUntil([&] { return showsGrid(*page); }));
    EXPECT_FALSE(ExplorarPageController::instance().searchActive().value());
    EXPECT_EQ(page->searchContent(), nullptr);
}

// A search that finds nothing says so in every language (the same English text); the page title follows the
// language in place.
TEST_F(ExplorePageTest, SearchWithoutResultsInEveryLanguage)
{
    auto* page = openPage();
    ASSERT_TRUE(pumpUntil([&] { return showsGrid(*page); }));
    QTest::keyClicks(page->searchField()->input(), "zzzz-nothing-matches");
    ASSERT_TRUE(pumpUntil([&] {
        return page->searchContent() != nullptr && page->searchContent()->findChild<catalogue::EmptyStateView*>();
    }));
    struct Case {
        services::AppLocalizations language;
        const char* title;
        const char* shot;
    } cases[] = {{services::AppLocalizations::english(), "Explore", "explore_page_empty_en"},
                 {services::AppLocalizations::portuguese(), "Explorar", "explore_page_empty_pt"},
                 {services::AppLocalizations::spanish(), "Explorar", "explore_page_empty_es"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        services::AppLocalizations::installScope(m_root.get(), c.language);
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(page, &change);
        QCoreApplication::processEvents();
        auto* empty = page->searchContent()->findChild<catalogue::EmptyStateView*>();
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->title(), "No results found.");
        test_support::saveWidgetShot(m_root.get(), QString::fromLatin1(c.shot));
    }
}

// A page deletes its text controller (its first child) before the header that holds the field: the field keeps
// working on its own text and goes without touching the gone controller.
TEST_F(ExplorePageTest, SearchFieldOutlivesItsTextController)
{
    auto* text = new catalogue::SearchTextController();
    text->setText("sea");
    QStringList reported;
    auto* field = new catalogue::SearchField(
        "hint", [&](const QString& t) { reported.append(t); }, text, nullptr, m_root.get());
    showRoot();
    EXPECT_EQ(field->input()->text(), "sea");
    delete text;
    QTest::keyClicks(field->input(), "s");
    EXPECT_TRUE(field->hasText());
    QTest::mouseClick(field->clearButton(), Qt::LeftButton);
    EXPECT_TRUE(field->input()->text().isEmpty());
    EXPECT_FALSE(field->hasText());
    EXPECT_EQ(reported, (QStringList{"seas", ""}));
    delete field;
}

// The page left while its first load runs: the load ends without it.
TEST_F(ExplorePageTest, PageDeletedWhileLoading)
{
    auto* page = openPage();
    delete page;
    ASSERT_TRUE(pumpUntil([] { return !ExplorarPageController::instance().loading().value(); }));
    EXPECT_TRUE(ExplorarPageController::instance().loaded());
}

} // namespace
} // namespace app::testing
