#include "screen_registry.h"

#include "shell/main_shell.h"
#include "shell/splash_screen.h"
#include "kit/core/assets.h"
#include "services/accounts/auth_service.h"
#include "services/settings/settings_controller.h"
#include "services/app/update_service.h"

namespace {

// The icon the program ships.
void useShippedAssets()
{
    app::kit::setAssetsFolder(QStringLiteral(DUSKLANE_ASSETS_DIR));
}

const bool splash = screenshots::addScreen({"shell/splash", {1280, 720}, [](screenshots::ScreenContext&) -> QWidget* {
                                                useShippedAssets();
                                                return new app::frame::SplashScreen();
                                            }});

// A creator on Settings with an update waiting: every sidebar item, the badge and a bottom-group selection;
// then the same with the compact sidebar (icons only, the page beside it).
QWidget* creatorOnSettings(bool compact)
{
    useShippedAssets();
    app::services::UserModel user;
    user.name = QStringLiteral("Ana");
    app::services::AuthService::instance().setSessionForTests(user, QStringLiteral("creator"));
    app::services::UpdateService::instance().setUpdateAvailableForTests(true);
    app::services::SettingsController::instance().setCompactSidebar(compact);
    auto* main = new app::frame::MainShell();
    main->selectPage(6);
    return main;
}

const bool shell = screenshots::addScreen(
    {"shell/main_shell", {1280, 720}, [](screenshots::ScreenContext&) { return creatorOnSettings(false); }});
const bool compact = screenshots::addScreen({"shell/main_shell_compact",
                                             {1280, 720},
                                             [](screenshots::ScreenContext&) { return creatorOnSettings(true); },
                                             std::chrono::milliseconds(500)});

} // namespace
