/*
 * Tests the account page of a signed-in creator: the avatar initial, renaming in place, the two
 * live counters, their layout, log out and the translated texts. The page reads the shared
 * AuthService session and the counters read the favourites and library controllers, so the tests
 * change those and check the labels after pumping events. Rename tests also count PATCH requests,
 * because the shown name alone can't tell one save from two, or a refused save from one never
 * sent. Faults and the request record are reset where a count must start from zero.
 */
#include "account_pages_test_support.h"

#include "catalogue/favourites/favorites_page_controller.h"
#include "frame/accounts/account_page.h"
#include "ui/page_header.h"
#include "shell/account_counters.h"
#include "kit/widgets/text_label.h"
#include "services/library/installed_controller.h"
#include "services/catalogue/wallpaper_repository.h"
#include "support/user_input.h"

#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

namespace app::testing {
namespace {

using frame::AccountPage;

// The account page of a signed-in creator, with the live counters the shell gives it.
class AccountPageTest : public AccountPagesTest {
protected:
    void SetUp() override
    {
        AccountPagesTest::SetUp();
        ASSERT_EQ(signIn(kCreatorEmail), std::nullopt);
        // The page is built after the sign-in, because its editor takes the name present at
        // creation.
        m_page = showFirst(new AccountPage(frame::liveAccountCounters()));
    }

    void TearDown() override
    {
        // Runs before the base fixture is torn down, while the page and the window are still
        // there.
        settle();
        AccountPagesTest::TearDown();
    }

    [[nodiscard]] QString shownName() const { return m_page->profile()->nameLabel()->text(); }
    [[nodiscard]] QLineEdit* editor() const { return m_page->profile()->editor(); }

    // Opens the editor and replaces its whole text. A failed ASSERT in here ends this helper but
    // not the calling test.
    void startEditing(const QString& text)
    {
        click(m_page->profile()->editButton());
        ASSERT_TRUE(m_page->isEditing());
        ASSERT_EQ(m_window->focusWidget(), editor());
        editor()->selectAll();
        QTest::keyClicks(editor(), text);
        if (text.isEmpty()) {
            // Typing an empty string sends no key and leaves the old name selected, so Delete is
            // needed to clear it.
            QTest::keyClick(editor(), Qt::Key_Delete);
        }
        pump();
    }

    void waitForName(const QString& name)
    {
        // The user is checked before its name is read, since there may be no session while
        // waiting.
        ASSERT_TRUE(waitUntil([&] { return auth().currentUser() && auth().currentUser()->name == name; }));
        pump();
    }

    // A press as the window system delivers it: to the window first, so focus moves by the click policy before
    // the widget under the pointer gets it.
    void clickAsUser(QWidget* widget, QPoint at)
    {
        test_support::clickInWindow(widget->window(), widget->mapTo(widget->window(), at));
        pump();
    }

    // A QPointer, so it turns null if the page is deleted instead of dangling.
    QPointer<AccountPage> m_page;
};

TEST_F(AccountPageTest, AvatarInitialOnWholeCharacters)
{
    // The last name starts with a character that takes four bytes in UTF-8 and two QChars in a
    // QString; taking just the first QChar would show half of it. Its literal is split before "bc"
    // because b and c are hex digits and would be read as part of the escape. An empty name shows
    // "?".
    const struct {
        const char* name;
        const char* initial;
    } rows[] = {{"joão", "J"},
                {"élodie", "É"},
                {"", "?"},
                {"\xF0\x9D\x92\x9C"
                 "bc",
                 "\xF0\x9D\x92\x9C"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Works on a copy of the current user and puts it back as a new session, so the name
        // changes without a request to the server.
        services::UserModel user = *auth().currentUser();
        user.name = QString::fromUtf8(row.name);
        auth().setSessionForTests(user, QStringLiteral("creator"));
        pump();
        EXPECT_EQ(m_page->profile()->avatarLabel()->text(), QString::fromUtf8(row.initial));
    }
}

// Runs four ways of ending an edit: the save button, Enter, a click on the e-mail line and a click
// on empty page space. The saved names all differ, so waitForName can't be satisfied by the name
// of the row before.
TEST_F(AccountPageTest, RenameByButtonEnterAndAClickOutsideSendsTheTrimmedNameOnce)
{
    const QString original = shownName();
    ASSERT_FALSE(original.isEmpty());
    EXPECT_EQ(editor()->text(), original) << "the editor starts from the name at creation";

    const struct {
        const char* trigger;
        const char* typed;
        const char* saved;
    } rows[] = {{"button", "  Lane Maker ", "Lane Maker"},
                {"enter", "Dusk Maker\t", "Dusk Maker"},
                {"the e-mail line", " Outside Click", "Outside Click"},
                {"empty page space", "Empty Space", "Empty Space"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.trigger);
        // Resets the record for this row, so the count of 1 at the end covers one rename alone.
        clearRequests();
        startEditing(QString::fromLatin1(row.typed));
        const std::string trigger = row.trigger;
        if (trigger == "button") {
            click(m_page->profile()->saveButton());
        } else if (trigger == "enter") {
            QTest::keyClick(editor(), Qt::Key_Return);
            // Enter, then a click outside before the answer: the name goes once.
            click(m_page->favoritesCard());
        } else if (trigger == "the e-mail line") {
            clickAsUser(m_page->profile()->emailLabel(), m_page->profile()->emailLabel()->rect().center());
        } else {
            // Below the counters: the scroll body, which takes the focus on a click before the page sees it.
            const QWidget* counters = m_page->installedCard();
            // Aims at the middle of the card's width and 60 px below its lower edge, mapped to
            // page coordinates.
            clickAsUser(m_page, counters->mapTo(m_page.data(), QPoint(counters->width() / 2, counters->height() + 60)));
        }
        EXPECT_FALSE(m_page->isEditing());
        waitForName(QString::fromLatin1(row.saved));
        EXPECT_EQ(shownName(), QString::fromLatin1(row.saved));
        // Leaving the editor can be noticed twice, by the key and by the click that follows; still
        // just one request may go out.
        EXPECT_EQ(requestCount("PATCH /auth/profile"), 1);
    }
}

// An empty or blank name closes the editor, keeps the old name and sends no request. The second
// half shows that the blanks stay in the editor, so the next edit opens on them and not on the
// current name.
TEST_F(AccountPageTest, AClearedNameSendsNothingAndTheNextEditStartsFromTheTypedText)
{
    const QString original = shownName();
    clearRequests();
    startEditing(QString());
    EXPECT_TRUE(editor()->text().isEmpty());
    QTest::keyClick(editor(), Qt::Key_Return);
    pump();
    EXPECT_FALSE(m_page->isEditing());
    EXPECT_EQ(shownName(), original);
    EXPECT_EQ(requestCount("PATCH /auth/profile"), 0);

    startEditing(QStringLiteral("   "));
    click(m_page->profile()->saveButton());
    EXPECT_EQ(requestCount("PATCH /auth/profile"), 0) << "spaces only are empty";
    click(m_page->profile()->editButton());
    EXPECT_EQ(editor()->text(), QStringLiteral("   ")) << "the typed text stays for the next edit";
}

TEST_F(AccountPageTest, RefusedRenamesKeepTheOldNameWithoutAMessage)
{
    const QString original = shownName();
    // (A 401 first renews the session in the client; that path belongs to the client's own tests.)
    for (int status : {403, 409, 422, 500}) {
        SCOPED_TRACE(status);
        clearFaults();
        // "times" 1 limits the fault to one answer, and clearFaults() above removes anything left
        // from the status before.
        addFault({{"method", "PATCH"},
                  {"path", "/auth/profile"},
                  {"status", status},
                  {"body", R"({"error": "Recusado"})"},
                  {"times", 1}});
        clearRequests();
        startEditing(QStringLiteral("Refused Name"));
        QTest::keyClick(editor(), Qt::Key_Return);
        // The request must be seen first and then allowed to finish. Without both waits the old
        // name would be found simply because no answer had come yet.
        ASSERT_TRUE(waitUntil([this] { return requestCount("PATCH /auth/profile") >= 1; }));
        finishPendingRequests();
        EXPECT_FALSE(m_page->isEditing());
        EXPECT_EQ(shownName(), original);
        // A refusal is silent: no snack appears, and the session keeps the user with the old name.
        EXPECT_FALSE(snack());
        ASSERT_TRUE(auth().currentUser());
        EXPECT_EQ(auth().currentUser()->name, original);
    }
}

TEST_F(AccountPageTest, CountersFollowTheFavouritesAndTheLibraryLive)
{
    auto& favorites = catalogue::FavoritesPageController::instance();
    auto& library = services::InstalledController::instance();
    // Both controllers are loaded before the counts are read, since they are shared and may hold
    // data of an earlier user.
    runTask(favorites.resetForUser());
    runTask(library.loadForCurrentUser());
    pump();
    // The starting counts are read instead of assumed, so the test works with any stored data.
    // With 3 favourites at the start the card must go 3, 4, 3.
    const int favoritesBefore = static_cast<int>(favorites.favorites().value().size());
    const int libraryBefore = static_cast<int>(library.installedWallpapers().value().size());
    EXPECT_EQ(m_page->favoritesCard()->valueLabel()->text(), QString::number(favoritesBefore));
    EXPECT_EQ(m_page->installedCard()->valueLabel()->text(), QString::number(libraryBefore));

    const auto page = runTask(services::WallpaperRepository::instance().fetchWallpapersPage(std::nullopt, 0));
    ASSERT_FALSE(page.wallpapers.empty());
    services::WallpaperModel wallpaper = page.wallpapers.front();
    // Looks for a wallpaper that is neither a favourite nor installed, because toggling an
    // existing favourite would remove it and lower the count. If none fits, the first one stays
    // chosen, and the check below stops the test if that is a favourite.
    for (const auto& candidate : page.wallpapers) {
        if (!favorites.isFavorite(candidate) && !library.isInstalled(candidate)) {
            wallpaper = candidate;
            break;
        }
    }
    ASSERT_FALSE(favorites.isFavorite(wallpaper));
    runTask(favorites.toggleFavorite(wallpaper));
    pump();
    EXPECT_EQ(m_page->favoritesCard()->valueLabel()->text(), QString::number(favoritesBefore + 1))
        << "a new favourite counts at once";

    runTask(library.install(wallpaper));
    pump();
    ASSERT_TRUE(library.isInstalled(wallpaper));
    EXPECT_EQ(m_page->installedCard()->valueLabel()->text(), QString::number(libraryBefore + 1));

    // The second toggle takes the favourite away again and the uninstall does the same for the
    // library, which checks counting down and leaves both lists at their starting size.
    runTask(favorites.toggleFavorite(wallpaper));
    pump();
    EXPECT_EQ(m_page->favoritesCard()->valueLabel()->text(), QString::number(favoritesBefore));
    runTask(library.uninstall(wallpaper));
    pump();
    EXPECT_EQ(m_page->installedCard()->valueLabel()->text(), QString::number(libraryBefore));

    EXPECT_EQ(m_page->favoritesCard()->label()->text(), QStringLiteral("Total Favorites"));
    EXPECT_EQ(m_page->installedCard()->label()->text(), QStringLiteral("Wallpapers Applied"));
}

TEST_F(AccountPageTest, CountersStandSideBySideOnlyAboveFiveHundredPixels)
{
    // Inside the 40 px margins: 500 px stacks them, 501 px puts them side by side (favourites first).
    for (const auto& [width, side] : {std::pair{580, false}, std::pair{581, true}, std::pair{1280, true}}) {
        SCOPED_TRACE(width);
        // The routes widget is resized, not the window, so the page gets exactly this width: 580
        // less two margins of 40 leaves 500, and 581 leaves 501.
        m_routes->setGeometry(0, 0, width, 800);
        pump();
        EXPECT_EQ(m_page->countersSideBySide(), side);
        const QRect favorites = m_page->favoritesCard()->geometry();
        const QRect installed = m_page->installedCard()->geometry();
        if (side) {
            EXPECT_EQ(favorites.top(), installed.top());
            EXPECT_LT(favorites.left(), installed.left());
            // A width that doesn't divide evenly can leave one card a pixel wider, hence the
            // tolerance of 1.
            EXPECT_NEAR(favorites.width(), installed.width(), 1);
        } else {
            EXPECT_LT(favorites.top(), installed.top());
        }
    }
    // Gives the routes the full window again after the fixed sizes.
    m_routes->setGeometry(m_window->rect());
}

// The languages are switched on one open page, so its texts must change in place without a
// rebuild. Log out then has to end the local session although the server answers 500.
TEST_F(AccountPageTest, LogOutSignsOutEvenWhenTheServerFailsAndTheTextsFollowTheLanguage)
{
    const struct {
        const char* code;
        const char* title;
        const char* tooltip;
        const char* edit;
    } languages[] = {{"pt", "Minha Conta", "Sair", "Editar Perfil"},
                     {"es", "Mi Cuenta", "Cerrar Sesión", "Editar Perfil"},
                     {"en", "My Account", "Log Out", "Edit Profile"}};
    for (const auto& language : languages) {
        SCOPED_TRACE(language.code);
        setLanguage(language.code);
        EXPECT_EQ(m_page->header()->titleLabel()->text(), QString::fromUtf8(language.title));
        EXPECT_EQ(m_page->logOutButton()->toolTip(), QString::fromUtf8(language.tooltip));
        EXPECT_EQ(m_page->profile()->editButton()->text(), QString::fromUtf8(language.edit));
    }
    // Has to be in place before the click, so that the log-out request meets the failure.
    addFault({{"method", "POST"}, {"path", "/auth/logout"}, {"status", 500}, {"times", 1}});
    click(m_page->logOutButton());
    ASSERT_TRUE(waitUntil([this] { return !auth().currentUser(); }));
    pump();
    // The page is still shown after the log out, as no AppRoot swaps screens in this fixture, so
    // it must cope with having no user.
    EXPECT_FALSE(m_page->profile()->nameLabel()->isVisible()) << "no user: the card is empty";
    EXPECT_TRUE(m_page->favoritesCard()->isVisible()) << "the counters still show";
}

} // namespace
} // namespace app::testing
