/*
 * Copies the accent colour and the UI scale from the settings to the theme, once on binding and
 * again on each change signal. The bound pair is remembered in static pointers, so a repeated call
 * with the same objects returns early.
 */
#include "ui/theme_binding.h"

#include "kit/style/theme.h"
#include "services/settings/settings_controller.h"

#include <QPointer>

namespace app::frame {

namespace {
void apply()
{
    const auto& settings = services::SettingsController::instance();
    kit::theme().setAccent(settings.accentColor());
    kit::theme().setTextScale(services::SettingsController::clampUiScale(settings.uiScale()));
}
} // namespace

void bindThemeToSettings()
{
    // Both are singletons that tests replace: bind again when either is new.
    static QPointer<QObject> boundSettings;
    static QPointer<QObject> boundTheme;
    auto& settings = services::SettingsController::instance();
    // A QPointer turns null when its object is destroyed, so a replaced singleton fails this
    // comparison even at the same address.
    if (boundSettings == &settings && boundTheme == &kit::theme()) {
        return;
    }
    if (boundSettings) {
        QObject::disconnect(boundSettings, nullptr, boundTheme, nullptr);
    }
    boundSettings = &settings;
    boundTheme = &kit::theme();
    // The theme is the context object, so the connection ends with it.
    QObject::connect(&settings, &services::SettingsController::changed, &kit::theme(), [] { apply(); });
    apply();
}

} // namespace app::frame
