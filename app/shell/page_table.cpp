/*
 * Fills the tables of factories through which the shell and the root create their screens. No
 * widget is made while a table is filled: an entry creates its widget when it is called and hands
 * back a bare pointer, with no parent set here, so the caller has to take it over. The position in
 * the page vector is the page index shared with the sidebar labels and glyphs, so a page moved
 * here must move there too.
 */
#include "catalogue/creator/creator_panel_page.h"
#include "catalogue/explore/explore_page.h"
#include "catalogue/favourites/favorites_page.h"
#include "catalogue/favourites/favorites_page_controller.h"
#include "catalogue/library/library_page.h"
#include "frame/accounts/account_page.h"
#include "frame/accounts/login_page.h"
#include "frame/accounts/terms_gate_page.h"
#include "frame/help/help_page.h"
#include "frame/settings/settings_page.h"
#include "frame/update/update_page.h"
#include "mini/mini_mode.h"
#include "mini/mini_mode_button.h"
#include "services/app/initialize_services.h"
#include "services/library/installed_controller.h"
#include "services/settings/app_localizations.h"
#include "shell/account_counters.h"
#include "shell/app_root.h"
#include "shell/main_shell.h"
#include "shell/shell_texts.h"
#include "ui/page_header.h"
#include "workspace/home/home_page.h"

#include <QVBoxLayout>

// The real pages of the module, by their place in the shell and at the root.
namespace app::frame {

namespace {
// A page that has no screen of its own yet: its header only.
QWidget* headerOnlyPage(int index)
{
    auto* page = new QWidget();
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    // The title is looked up in the language that is current when the page is built.
    layout->addWidget(new PageHeader(services::AppLocalizations::current().text(shellPageLabel(index))));
    layout->addStretch(1);
    return page;
}
} // namespace

ShellPages defaultShellPages()
{
    ShellPages pages;
    // The vector needs its nine entries before the assignments below, because operator[] does not
    // grow it. An index without an assignment of its own keeps the header page.
    for (int index = 0; index < 9; ++index) {
        pages.pages.push_back([index] { return headerOnlyPage(index); });
    }
    pages.pages[0] = [] { return new workspace::HomePage(); };
    pages.pages[1] = [] { return new catalogue::ExplorePage(); };
    pages.pages[2] = [] { return new catalogue::LibraryPage(); };
    pages.pages[3] = [] { return new catalogue::FavoritesPage(); };
    pages.pages[4] = [] { return new catalogue::CreatorPanelPage(); };
    pages.pages[5] = [] { return new HelpPage(); };
    pages.pages[6] = [] { return new SettingsPage(); };
    pages.pages[7] = [] { return new AccountPage(liveAccountCounters()); };
    pages.pages[8] = [] { return new UpdatePage(); };
    pages.miniMode = [](MiniModeRequest request) -> QWidget* {
        return new catalogue::MiniMode(std::move(request.onExpand), std::move(request.playlist));
    };
    pages.miniModeButton = [](std::function<void()> onEnter) -> QWidget* {
        return new catalogue::MiniModeButton(std::move(onEnter));
    };
    // Evaluated afresh at each call; the result is a list of copies, so later changes to
    // favourites or installations do not reach a list already handed out.
    pages.installedVisibleFavorites = [] {
        std::vector<services::WallpaperModel> installed;
        for (const auto& favorite : catalogue::FavoritesPageController::instance().visibleFavorites().value()) {
            if (services::InstalledController::instance().isInstalled(favorite)) {
                installed.push_back(favorite);
            }
        }
        return installed;
    };
    return pages;
}

RootScreens defaultRootScreens()
{
    RootScreens screens;
    // At the root the page gets an action to continue with; page 8 of the shell is created without
    // one.
    screens.update = [](std::function<void()> onContinue) { return new UpdatePage(std::move(onContinue)); };
    screens.login = [] { return new LoginPage(); };
    screens.terms = [] { return new TermsGatePage(); };
    screens.shell = [] { return new MainShell(); };
    screens.startServices = [] { return services::initializeServices(); };
    return screens;
}

} // namespace app::frame
