#include "screen_registry.h"

#include "frame/settings/settings_page.h"
#include "services/settings/settings_controller.h"

namespace {

// The page as the shell shows it beside the wide sidebar (1280 − 250 px), with a few settings changed.
const bool settingsPage =
    screenshots::addScreen({"frame/settings_page", {1030, 720}, [](screenshots::ScreenContext&) -> QWidget* {
                                auto& settings = app::services::SettingsController::instance();
                                settings.setCompactSidebar(true);
                                settings.setUiScale(1.25);
                                settings.setUiScale(1.0);
                                return new app::frame::SettingsPage();
                            }});

// Narrow: one tile per row.
const bool settingsNarrow =
    screenshots::addScreen({"frame/settings_page_narrow", {600, 900}, [](screenshots::ScreenContext&) -> QWidget* {
                                app::services::SettingsController::instance().setAccentColor(QColor(0x00, 0xE6, 0x76));
                                return new app::frame::SettingsPage();
                            }});

} // namespace
