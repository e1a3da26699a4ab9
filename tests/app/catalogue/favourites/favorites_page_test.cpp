/*
 * Drives the favourites page inside a root window against a test back end and checks which view it
 * settles on: grid, empty text or error. The fixture signs a user in; the tests then set
 * favourites through the repository or the page controller and create the page under the shared
 * root. Page and tests meet in singleton controllers, and changes reach the widgets as the event
 * loop turns, so checks wait in pumpUntil. A fault added with addFault replaces or delays the back
 * end's answer for one method and path, so it must be in place before the request it is meant for.
 */
#include "cards_test_support.h"

#include "catalogue/explore/explorar_page_controller.h"
#include "catalogue/favourites/favorites_page.h"
#include "catalogue/favourites/favorites_page_controller.h"
#include "catalogue/common/search_field.h"
#include "kit/widgets/virtual_grid.h"
#include "catalogue/common/sort_order_toggle.h"
#include "catalogue/cards/wallpaper_card_grid.h"
#include "catalogue/cards/wallpaper_details_dialog.h"
#include "ui/page_scroll_body.h"
#include "kit/widgets/text_label.h"
#include "services/catalogue/favorites_repository.h"
#include "services/library/installed_controller.h"
#include "services/accounts/user_storage.h"

#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <sqlite3.h>

#include <map>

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

    // The page is a child of m_root, so the root deletes it and tests hold only a plain pointer.
    // It copies the root's size once, here: a test that needs another window size resizes m_root
    // before this call.
    FavoritesPage* openPage()
    {
        auto* page = new FavoritesPage(m_root.get());
        page->resize(m_root->size());
        showRoot();
        return page;
    }

    // The catalogue's wallpapers, newest first, as the explore page lists them.
    std::vector<services::WallpaperModel> catalogue()
    {
        // The load runs to its end before the state is read, or a first call could find no items
        // yet. The list is returned by value, so it stays the same if the controller loads again.
        runTask(catalogue::ExplorarPageController::instance().load());
        return catalogue::ExplorarPageController::instance().pageStateFor(std::nullopt).items().value();
    }

    // Makes `wallpapers` the user's favourites on the back end and loads them as a sign-in does.
    void favourite(const std::vector<services::WallpaperModel>& wallpapers)
    {
        // These calls go to the repository, past the page controller; the single resetForUser
        // after the loop is what brings them into the state the page shows.
        for (const auto& w : wallpapers) {
            runTask(services::FavoritesRepository::instance().addFavorite(w.id));
        }
        runTask(FavoritesPageController::instance().resetForUser());
    }

    // Finds the index of the id among the grid's items and asks the grid for the card at that
    // index. Gives null when the id is not listed. The page must be showing its grid, as the grid
    // pointer is used unchecked.
    catalogue::WallpaperCard* cardFor(const FavoritesPage& page, const QString& id)
    {
        const auto& items = page.grid()->items();
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i].id == id) {
                return page.grid()->cardAt(static_cast<int>(i));
            }
        }
        return nullptr;
    }

    // Looks only at the last dialog of the overlay. The result is null with no overlay, with no
    // dialog open, or when the last one is of another kind, so it can be polled at any time.
    catalogue::WallpaperDetailsDialog* detailsDialog() const
    {
        return overlay() && !overlay()->dialogs().isEmpty()
            ? qobject_cast<catalogue::WallpaperDetailsDialog*>(overlay()->dialogs().back())
            : nullptr;
    }

    // Gives an empty list while the page has no grid, so a wait condition may call it in whatever
    // view the page is in.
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
    // The user may already have favourites on the back end; answering the list request with no
    // data makes the test start from an empty page all the same.
    addFault({{"method", "GET"}, {"path", "/me/favorites"}, {"status", 200}, {"body", "{\"data\":[]}"}});
    auto& favorites = FavoritesPageController::instance();
    runTask(favorites.resetForUser());
    // The empty answer was needed for the reset alone. Left in place, it would also answer a later
    // read of the list, after the favourite is added.
    clearFaults();
    auto* page = openPage();
    ASSERT_TRUE(pumpUntil([&] { return page->view() == FavoritesPage::View::Empty; }))
        << int(page->view()) << favorites.loading().value() << favorites.loadError().value();
    EXPECT_EQ(page->grid(), nullptr);
    test_support::saveWidgetShot(m_root.get(), QStringLiteral("favorites_page_empty_en"));

    runTask(catalogue::ExplorarPageController::instance().load());
    const auto& all = catalogue::ExplorarPageController::instance().pageStateFor(std::nullopt).items().value();
    ASSERT_FALSE(all.empty());
    // A copy, because `all` refers into the controller's own state, which may change while the
    // page and the toggle work.
    const auto chosen = all.front();
    // The result is empty when the toggle went through; a value means it was refused.
    const auto refused = runTask(favorites.toggleFavorite(chosen));
    ASSERT_FALSE(refused.has_value());
    ASSERT_TRUE(pumpUntil([&] { return page->view() == FavoritesPage::View::Grid; }));
    EXPECT_EQ(gridIds(*page), QStringList{chosen.id});
    test_support::saveWidgetShot(m_root.get(), QStringLiteral("favorites_page_results_en"));

    QTest::keyClicks(page->searchField()->input(), "zzzz-nothing");
    ASSERT_TRUE(pumpUntil([&] { return page->view() == FavoritesPage::View::Empty; }));
    QTest::mouseClick(page->searchField()->clearButton(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return page->view() == FavoritesPage::View::Grid; }));
    EXPECT_EQ(gridIds(*page), QStringList{chosen.id});
}

// The back end failing the favourites: the repository answers an empty list, so the page ends its load on the
// heart text (never a ring forever).
TEST_F(FavoritesPageTest, BackEndFailureEndsOnTheEmptyView)
{
    // The fault is added before the page opens and stays for the whole test, so no request for the
    // list can succeed. Here the list itself fails, which ends on the empty view; the error view
    // test below breaks the wallpaper records instead.
    addFault({{"method", "GET"}, {"path", "/me/favorites"}, {"status", 500}});
    auto& favorites = FavoritesPageController::instance();
    auto* page = openPage();
    runTask(favorites.resetForUser());
    ASSERT_TRUE(pumpUntil([&] { return page->view() == FavoritesPage::View::Empty; }, 20000))
        << int(page->view()) << favorites.loading().value() << favorites.loadError().value();
    // The view alone does not show that the load is over, so the flag is checked as well.
    EXPECT_FALSE(favorites.loading().value());
    test_support::saveWidgetShot(m_root.get(), QStringLiteral("favorites_page_backend_down_en"));
}

// A favourite the back end answers with a record it cannot read shows the error view; its retry, clicked through the
// window once the record is whole again, shows the list. One language each.
struct ErrorCase {
    // Used three times: as the language setting, as the key into the test's map of languages, and
    // as the suffix of the test's name.
    const char* code;
    // The text expected on the retry button in that language, read as UTF-8.
    const char* retry;
};

// googletest finds this by the argument's type, so it has to stay in the namespace of ErrorCase.
// Without it a failing case would be printed as the raw bytes of its two pointers.
void PrintTo(const ErrorCase& c, std::ostream* out)
{
    *out << c.code;
}

// The sign-in and the page helpers come from FavoritesPageTest, the language case from
// WithParamInterface. TEST_P needs the second base because the first is a plain fixture.
class FavoritesErrorViewTest : public FavoritesPageTest, public ::testing::WithParamInterface<ErrorCase> { };

TEST_P(FavoritesErrorViewTest, AnUnreadableRecordShowsTheErrorViewAndRetryBringsTheList)
{
    const ErrorCase& c = GetParam();
    // at() throws for a code that has no entry, so a language added to the suite's values needs
    // one here too.
    const std::map<QString, services::AppLocalizations> languages = {{"en", services::AppLocalizations::english()},
                                                                     {"pt", services::AppLocalizations::portuguese()},
                                                                     {"es", services::AppLocalizations::spanish()}};
    // The language is set both in the settings and on the root's scope, and before the page
    // exists, so the page builds its texts in it from the start.
    services::SettingsController::instance().setLanguage(QString::fromLatin1(c.code));
    services::AppLocalizations::installScope(m_root.get(), languages.at(QString::fromLatin1(c.code)));
    // A favourite nothing has asked for yet, so no cached wallpaper stands in for the unreadable record.
    const services::WallpaperModel chosen = seededWallpaper(0);
    runTask(services::FavoritesRepository::instance().addFavorite(chosen.id));
    // Valid JSON with the right id, sent with status 200, so the request itself succeeds. Only
    // reading the record can fail, on the word "many" given for download_count.
    const QString malformed = QStringLiteral(R"({"data":[{"id":"%1","download_count":"many"}]})").arg(chosen.id);
    addFault({{"method", "GET"}, {"path", "/wallpapers"}, {"status", 200}, {"body", malformed}});
    auto& favorites = FavoritesPageController::instance();
    auto* page = openPage();
    runTask(favorites.resetForUser());
    ASSERT_TRUE(pumpUntil([&] { return page->view() == FavoritesPage::View::Error; }))
        << int(page->view()) << favorites.loading().value() << favorites.loadError().value();
    QCoreApplication::processEvents();

    // What the user sees: both lines drawn (not the page's flat background) and the retry button on top.
    const QImage shot = test_support::saveWidgetShot(
        m_root.get(), QStringLiteral("favorites_page_error_") + QString::fromLatin1(c.code));
    // Each line is found by its text among the visible labels, since a hidden label could hold the
    // same text. A label that exists but paints nothing would pass that search, so its pixels are
    // examined too.
    for (const QString& text : {FavoritesPage::kErrorLine, FavoritesPage::kErrorHint}) {
        kit::TextLabel* label = nullptr;
        for (auto* candidate : page->findChildren<kit::TextLabel*>()) {
            if (candidate->text() == text && candidate->isVisible()) {
                label = candidate;
            }
        }
        ASSERT_NE(label, nullptr) << text.toStdString();
        // The shot shows the whole root, so the label's corner is mapped to root coordinates
        // before its rectangle is cut out.
        const QImage part = shot.copy(QRect(label->mapTo(m_root.get(), QPoint(0, 0)), label->size()));
        bool drawn = false;
        for (int y = 0; y < part.height() && !drawn; ++y) {
            for (int x = 0; x < part.width() && !drawn; ++x) {
                // One pixel that differs from the top left one is enough to show that something
                // was drawn; a flat area leaves `drawn` false after the last pixel.
                drawn = part.pixel(x, y) != part.pixel(0, 0);
            }
        }
        EXPECT_TRUE(drawn) << text.toStdString();
    }
    auto* retry = qobject_cast<QPushButton*>(page->retryButton());
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(retry->text(), QString::fromUtf8(c.retry));
    const QPoint at = retry->mapTo(m_root.get(), retry->rect().center());
    // childAt gives the innermost visible widget at the point, which may be a child of the button.
    // Any other widget there would cover the button and take the click.
    QWidget* under = m_root->childAt(at);
    EXPECT_TRUE(under == retry || retry->isAncestorOf(under));

    // The fault must go before the click, because the click starts the new lookup.
    clearFaults();
    // Sent to the window and not to the button, so Qt chooses the receiver by position, as it does
    // for a real click.
    QTest::mouseClick(m_root->windowHandle(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(pumpUntil([&] {
        return page->view() == FavoritesPage::View::Grid && gridIds(*page).contains(chosen.id);
    })) << int(page->view())
        << favorites.loadError().value();
    EXPECT_FALSE(favorites.loadError().value());
}

// The name generator's result becomes part of the test name, so each code must be unique and made
// of letters, digits or underscores: "en" is fine, "pt-BR" would be rejected.
INSTANTIATE_TEST_SUITE_P(Languages, FavoritesErrorViewTest,
                         ::testing::Values(ErrorCase{"en", "Try again"}, ErrorCase{"pt", "Tentar novamente"},
                                           ErrorCase{"es", "Intentar de nuevo"}),
                         [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.code); });

// A tap on a favourite in the library sets it as the wallpaper; a tap on one that is not opens its details; a long
// press opens the details of either. Only the one not in the library carries the download veil.
TEST_F(FavoritesPageTest, TapsLongPressAndTheDownloadVeil)
{
    // One monitor, so that a tap can set the wallpaper without a question about which monitor to
    // use.
    setMonitors(1);
    // The library is kept in the user's storage folder, so the storage is opened before the
    // install below.
    runTask(services::UserStorage::instance().init(QStringLiteral("user-1")));
    const auto all = catalogue();
    ASSERT_GE(all.size(), 2u);
    favourite({all[0], all[1]});
    auto& library = services::InstalledController::instance();
    runTask(library.install(all[0]));
    ASSERT_TRUE(pumpUntil([&] { return library.isInstalled(all[0]); }));
    auto* page = openPage();
    // The demo user may hold favourites of its own already: the two are among them.
    ASSERT_TRUE(pumpUntil([&] {
        return page->view() == FavoritesPage::View::Grid && gridIds(*page).contains(all[0].id) &&
            gridIds(*page).contains(all[1].id);
    }));
    QCoreApplication::processEvents();
    test_support::saveWidgetShot(m_root.get(), QStringLiteral("favorites_page_veil_en"));

    struct Case {
        services::WallpaperModel wallpaper;
        bool installed;
    };
    for (const Case& c : {Case{all[0], true}, Case{all[1], false}}) {
        SCOPED_TRACE(c.wallpaper.id.toStdString());
        catalogue::WallpaperCard* card = cardFor(*page, c.wallpaper.id);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->options().showDownloadBadge, !c.installed);
        // The middle of the picture, in the card's own coordinates, which is what the mouse
        // functions expect when given the card.
        const QPoint centre = card->pictureRect().center().toPoint();

        // The host's list of calls keeps growing, so it is emptied here; otherwise an earlier
        // setWallpaper could satisfy the wait below.
        host->calls.clear();
        QTest::mouseClick(card, Qt::LeftButton, {}, centre);
        if (c.installed) {
            // rfind with position 0 is a prefix test, and the space after the name keeps longer
            // call names out. Waiting for applyingId to empty as well makes sure the change is
            // finished before the long press begins.
            ASSERT_TRUE(pumpUntil([&] {
                return std::any_of(host->calls.begin(), host->calls.end(),
                                   [](const std::string& call) { return call.rfind("setWallpaper ", 0) == 0; }) &&
                    !workspace::WallpaperService::instance().applyingId();
            }));
            EXPECT_EQ(detailsDialog(), nullptr);
        } else {
            ASSERT_TRUE(pumpUntil([&] { return detailsDialog() != nullptr; }));
            EXPECT_EQ(detailsDialog()->wallpaper().id, c.wallpaper.id);
            // The dialog has to be gone before the long press, or detailsDialog would find this
            // one and the second check would prove nothing.
            detailsDialog()->dismiss();
            ASSERT_TRUE(pumpUntil([&] { return overlay()->dialogs().isEmpty(); }));
        }

        // The fixture's clock is moved by the long-press time, so there is no real wait. The
        // events are processed before the release, so that the press counts as long by then;
        // released earlier it would be a plain tap, which sets the installed wallpaper.
        QTest::mousePress(card, Qt::LeftButton, {}, centre);
        m_clock->advance(catalogue::WallpaperCard::kLongPress);
        QCoreApplication::processEvents();
        QTest::mouseRelease(card, Qt::LeftButton, {}, centre);
        ASSERT_TRUE(pumpUntil([&] { return detailsDialog() != nullptr; }));
        EXPECT_EQ(detailsDialog()->wallpaper().id, c.wallpaper.id);
        detailsDialog()->dismiss();
        ASSERT_TRUE(pumpUntil([&] { return overlay()->dialogs().isEmpty(); }));
    }
}

// The newest/oldest toggle reverses the grid, and its pills follow the order.
TEST_F(FavoritesPageTest, SortToggleReversesTheGrid)
{
    const auto all = catalogue();
    ASSERT_GE(all.size(), 3u);
    favourite({all[0], all[1], all[2]});
    auto* page = openPage();
    ASSERT_TRUE(
        pumpUntil([&] { return page->view() == FavoritesPage::View::Grid && page->grid()->items().size() == 3; }));
    // The order on screen is the baseline, so the test needs to know only that the other order is
    // its exact reverse: a, b, c becomes c, b, a.
    const QStringList newest = gridIds(*page);
    auto* toggle = page->findChild<catalogue::SortOrderToggle*>();
    ASSERT_NE(toggle, nullptr);
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->pillRect(services::SortOrderEnum::oldest).center());
    // The size is part of the condition because gridIds is empty while there is no grid, and an
    // empty list would already count as different from `newest`.
    ASSERT_TRUE(pumpUntil([&] { return gridIds(*page).size() == 3 && gridIds(*page) != newest; }));
    QStringList reversed = newest;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(gridIds(*page), reversed);
    EXPECT_EQ(FavoritesPageController::instance().sortOrder().value(), services::SortOrderEnum::oldest);
    // Looked up again so that the click goes to the toggle the page holds now, even if it was
    // rebuilt with the new order.
    toggle = page->findChild<catalogue::SortOrderToggle*>();
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->pillRect(services::SortOrderEnum::newest).center());
    ASSERT_TRUE(pumpUntil([&] { return gridIds(*page) == newest; }));
}

// 25 favourites: the first 20 are shown; scrolling to the end asks for the next page, with the 8 skeleton cards
// under the grid while it loads, then all 25.
class FavoritesPagingTest : public FavoritesPageTest {
protected:
    // Must stay at 25 or more, as the test reads 25 ids from the back end's database.
    void configureServer(dusklane::devserver::DevServerOptions& options) override { options.seedWallpapers = 30; }
};

TEST_F(FavoritesPagingTest, ScrollingToTheEndLoadsTheNextPageUnderSkeletons)
{
    // The ids straight from the back end's database: nothing is in the wallpaper cache, so every page is fetched.
    QStringList ids;
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(m_dir.filePath(QStringLiteral("server/devserver.sqlite")).toUtf8().constData(), &db),
                  SQLITE_OK);
        sqlite3_stmt* statement = nullptr;
        // There is no ORDER BY, so which rows come and in what order is left to SQLite; the test
        // therefore checks only that the ids are present. The -1 makes SQLite read the text up to
        // its terminator.
        ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT id FROM wallpapers LIMIT 25", -1, &statement, nullptr), SQLITE_OK);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            // The text belongs to the statement and is valid only until the next step or the
            // finalize, so it is copied into a QString at once.
            ids.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
        }
        // The statement goes before the connection: sqlite3_close refuses to close while a
        // statement is still open.
        sqlite3_finalize(statement);
        sqlite3_close(db);
    }
    ASSERT_EQ(ids.size(), 25);
    for (const QString& id : ids) {
        runTask(services::FavoritesRepository::instance().addFavorite(id));
    }
    runTask(FavoritesPageController::instance().resetForUser());
    m_root->resize(1280, 700);
    auto* page = openPage();
    ASSERT_TRUE(pumpUntil([&] {
        return page->view() == FavoritesPage::View::Grid && !FavoritesPageController::instance().loading().value();
    }));
    // A few more turns give the page the chance to ask for a further page unprompted. The checks
    // that follow show it did not: nothing is loading and there are still 20 items.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
    ASSERT_FALSE(FavoritesPageController::instance().loading().value());
    ASSERT_EQ(page->grid()->items().size(), 20u);
    EXPECT_FALSE(page->loadingRow()->isVisible());

    // Added only after the first page has arrived, and for one request, so it slows just the
    // lookup of the second page. The 600 ms keep the skeletons on screen long enough to be seen.
    addFault({{"method", "GET"}, {"path", "/wallpapers"}, {"delay_ms", 600}, {"times", 1}});
    page->body()->scrollTo(page->body()->maxOffset());
    ASSERT_TRUE(pumpUntil([&] { return page->loadingRow() != nullptr && page->loadingRow()->isVisible(); }));
    auto* skeletons = qobject_cast<kit::VirtualGrid*>(page->loadingRow());
    ASSERT_NE(skeletons, nullptr);
    EXPECT_EQ(skeletons->count(), 8);
    test_support::saveWidgetShot(m_root.get(), QStringLiteral("favorites_page_loading_more_en"));
    // More than 20 items with the loading flag down means that the second page is in: 20 and the
    // remaining 5 make the 25 ids checked next.
    ASSERT_TRUE(pumpUntil([&] {
        return page->grid() != nullptr && page->grid()->items().size() > 20 &&
            !FavoritesPageController::instance().loading().value();
    }));
    for (const QString& id : ids) {
        EXPECT_TRUE(gridIds(*page).contains(id)) << id.toStdString();
    }
    EXPECT_FALSE(page->loadingRow()->isVisible());
}

} // namespace
} // namespace app::testing
