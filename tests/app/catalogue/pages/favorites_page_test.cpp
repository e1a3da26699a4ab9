/*
 * Drives the favourites page against a running back end, from the empty state through a favourite,
 * a fruitless search and a cleared search, then through a failing load. The fixture signs a user
 * in before a test body runs, and both the tests and the page work on the shared
 * FavoritesPageController. The tests change that controller or type in the search field, then pump
 * the event loop until the page reports the expected view. Scripted faults replace chosen answers
 * of the back end, so their order relative to the controller calls decides what is loaded.
 */
#include "cards_test_support.h"

#include "catalogue/explorar_page_controller.h"
#include "catalogue/favorites_page.h"
#include "catalogue/favorites_page_controller.h"
#include "catalogue/search_field.h"
#include "catalogue/wallpaper_card_grid.h"

#include <QLineEdit>
#include <QTest>

namespace app::testing {
namespace {

using catalogue::FavoritesPage;
using catalogue::FavoritesPageController;

class FavoritesPageTest : public CardsTest {
protected:
    void SetUp() override
    {
        CardsTest::SetUp();
        signIn(kUserEmail);
    }

    FavoritesPage* openPage()
    {
        auto* page = new FavoritesPage(m_root.get());
        page->resize(m_root->size());
        showRoot();
        return page;
    }

    // A page without a grid gives an empty list, so a comparison with an expected id fails cleanly
    // instead of reading through null.
    static QStringList gridIds(const FavoritesPage& page)
    {
        QStringList ids;
        if (page.grid() != nullptr) {
            for (const auto& w : page.grid()->items()) {
                ids.append(w.id);
            }
        }
        return ids;
    }
};

// A wallpaper of the catalogue made a favourite (through the back end) is on the page; a search that matches
// nothing shows the heart text and clearing it brings the favourite back.
TEST_F(FavoritesPageTest, FavouriteFromTheCatalogueIsListedAndSearched)
{
    // The scripted empty list gives a known start whatever the account already holds. The fault
    // has to be cleared before the toggle further down, which needs the real back end.
    addFault({{"method", "GET"}, {"path", "/me/favorites"}, {"status", 200}, {"body", "{\"data\":[]}"}});
    auto& favorites = FavoritesPageController::instance();
    runTask(favorites.resetForUser());
    clearFaults();
    auto* page = openPage();
    ASSERT_TRUE(pumpUntil([&] { return page->view() == FavoritesPage::View::Empty; }))
        << int(page->view()) << favorites.loading().value() << favorites.loadError().value();
    EXPECT_EQ(page->grid(), nullptr);
    test_support::saveWidgetShot(m_root.get(), QStringLiteral("favorites_page_empty_en"));

    runTask(catalogue::ExplorarPageController::instance().load());
    const auto& all = catalogue::ExplorarPageController::instance().pageStateFor(std::nullopt).items().value();
    ASSERT_FALSE(all.empty());
    // Taken by value, because the list belongs to the catalogue controller and the id is still
    // needed after the toggle and the search.
    const auto chosen = all.front();
    const auto refused = runTask(favorites.toggleFavorite(chosen));
    ASSERT_FALSE(refused.has_value());
    ASSERT_TRUE(pumpUntil([&] { return page->view() == FavoritesPage::View::Grid; }));
    EXPECT_EQ(gridIds(*page), QStringList{chosen.id});
    test_support::saveWidgetShot(m_root.get(), QStringLiteral("favorites_page_results_en"));

    QTest::keyClicks(page->searchField()->input(), "zzzz-nothing");
    // The Empty view serves both cases, no favourites and no match. Here the favourite still
    // exists, which the return to Grid after clearing shows.
    ASSERT_TRUE(pumpUntil([&] { return page->view() == FavoritesPage::View::Empty; }));
    QTest::mouseClick(page->searchField()->clearButton(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return page->view() == FavoritesPage::View::Grid; }));
    EXPECT_EQ(gridIds(*page), QStringList{chosen.id});
}

// The back end failing the favourites: the repository answers an empty list, so the page ends its load on the
// heart text (never a ring forever).
TEST_F(FavoritesPageTest, BackEndFailureEndsOnTheEmptyView)
{
    addFault({{"method", "GET"}, {"path", "/me/favorites"}, {"status", 500}});
    auto& favorites = FavoritesPageController::instance();
    auto* page = openPage();
    // The page is already open when the reset runs, so it has to follow the failed load live.
    runTask(favorites.resetForUser());
    ASSERT_TRUE(pumpUntil([&] { return page->view() == FavoritesPage::View::Empty; }, 20000))
        << int(page->view()) << favorites.loading().value() << favorites.loadError().value();
    // Checked apart from the view, since an empty view alone would not show that the load has
    // ended.
    EXPECT_FALSE(favorites.loading().value());
    test_support::saveWidgetShot(m_root.get(), QStringLiteral("favorites_page_backend_down_en"));
}

} // namespace
} // namespace app::testing
