/*
 * Registers pictures of whole pages inside a MainShell. shellOn() does the shared preparation: it
 * sets the assets, the back end and the signed-in user on process-wide objects, and only then
 * creates the shell and selects a page. Every builder goes through it, so no screen depends on
 * what an earlier one left behind in those settings. The two drop-down screens add a second step
 * that looks up the page inside the built shell and opens its list.
 */
#include "screen_backends.h"
#include "screen_registry.h"

#include "catalogue/explore/explore_page.h"
#include "catalogue/explore/menu_pill.h"
#include "frame/settings/settings_page.h"
#include "shell/main_shell.h"
#include "shell/page_stack.h"
#include "kit/core/assets.h"
#include "services/accounts/auth_service.h"

#include <QComboBox>

// Pages where the user sees them: inside the shell, beside the sidebar, with the mini-mode button over Library and
// Favorites. Explore runs against the in-process dev back end (its 100-odd categories fill the overflow menu).
namespace {

using app::frame::MainShell;

// The page numbers used below are 1 for Explore, 2 for Library, 3 for Favorites, 5 for Help and 6
// for Settings. Page 1 gets the demo back end and the rest run offline.
MainShell* shellOn(int page)
{
    app::kit::setAssetsFolder(QStringLiteral(DUSKLANE_ASSETS_DIR));
    screenshots::useBackend(page == 1 ? screenshots::Backend::Demo : screenshots::Backend::Offline);
    app::services::UserModel user;
    user.name = QStringLiteral("Ana Souza");
    user.email = QStringLiteral("ana.souza@dusklane.test");
    // A fixed instant in UTC, so the user is the same on every run and in every time zone.
    user.termsAcceptedAt = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    app::services::AuthService::instance().setSessionForTests(user, QStringLiteral("user"));
    auto* shell = new MainShell();
    shell->selectPage(page);
    return shell;
}

// Searches all descendants of the built widget and returns the first of the given type, or null if
// there is none or nothing was built. Callers have to test the result.
template <typename Page>
Page* pageOf(QWidget* built)
{
    return built ? built->findChild<Page*>() : nullptr;
}

const bool registered = [] {
    screenshots::addScreen({"shell/explore",
                            {1280, 720},
                            [](screenshots::ScreenContext&) -> QWidget* { return shellOn(1); },
                            std::chrono::milliseconds(1200)});
    // The category overflow menu opened with the page at its top.
    screenshots::Screen overflow{"shell/explore_overflow_menu",
                                 {1280, 720},
                                 [](screenshots::ScreenContext&) -> QWidget* { return shellOn(1); },
                                 std::chrono::milliseconds(1200),
                                 [](screenshots::ScreenContext&, QWidget* built) {
                                     auto* page = pageOf<app::catalogue::ExplorePage>(built);
                                     if (page && page->overflowButton()) {
                                         // Emitting the signal runs the connected handlers without
                                         // a real mouse press.
                                         emit page->overflowButton()->clicked();
                                     }
                                 }};
    overflow.opensPopup = true;
    screenshots::addScreen(std::move(overflow));
    screenshots::addScreen(
        {"shell/library_empty", {1280, 720}, [](screenshots::ScreenContext&) -> QWidget* { return shellOn(2); }});
    screenshots::addScreen(
        {"shell/favorites_empty", {1280, 720}, [](screenshots::ScreenContext&) -> QWidget* { return shellOn(3); }});
    screenshots::addScreen(
        {"shell/help", {1280, 720}, [](screenshots::ScreenContext&) -> QWidget* { return shellOn(5); }});
    // The language drop-down of Settings, opened.
    screenshots::Screen language{"shell/settings_language_list",
                                 {1280, 720},
                                 [](screenshots::ScreenContext&) -> QWidget* { return shellOn(6); },
                                 std::chrono::milliseconds(150),
                                 [](screenshots::ScreenContext&, QWidget* built) {
                                     if (auto* page = pageOf<app::frame::SettingsPage>(built)) {
                                         page->languageBox()->showPopup();
                                     }
                                 }};
    // A combo box opens its list as a separate top-level window in Qt, outside the shell's own
    // widget, so the screen is marked as one that opens a popup. Setting the field needs a named
    // Screen, which is then moved into the registry.
    language.opensPopup = true;
    screenshots::addScreen(std::move(language));
    return true;
}();

} // namespace
