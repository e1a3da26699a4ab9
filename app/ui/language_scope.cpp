/*
 * Ties a widget tree to the language held in the settings. Installing sets the scope at once and
 * connects to the settings' change signal; each real change of language replaces the scope and
 * then notifies the tree.
 */
#include "ui/language_scope.h"

#include "services/settings/app_localizations.h"
#include "services/settings/settings_controller.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace app::frame {

namespace {
constexpr const char* kBoundProperty = "languageScopeBound";
}

void sendLanguageChange(QWidget* root)
{
    // Children first collected: a handler may add or remove widgets.
    QList<QPointer<QWidget>> widgets{root};
    for (QWidget* child : root->findChildren<QWidget*>()) {
        widgets.append(child);
    }
    // A handler may delete widgets later in the list; their QPointers turn null and are skipped.
    for (const QPointer<QWidget>& widget : widgets) {
        if (widget) {
            QEvent event(QEvent::LanguageChange);
            QCoreApplication::sendEvent(widget, &event);
        }
    }
}

void installLanguageScope(QWidget* root)
{
    auto& settings = services::SettingsController::instance();
    services::AppLocalizations::installScope(root, services::AppLocalizations::forLanguage(settings.languageCode()));
    // A repeated call refreshes the scope but must not connect again, or each change would be
    // handled twice.
    if (root->property(kBoundProperty).toBool()) {
        return;
    }
    root->setProperty(kBoundProperty, true);
    // With root as the context object, the connection ends when root is destroyed, so the captured
    // pointer is not used after that.
    QObject::connect(&settings, &services::SettingsController::changed, root, [root] {
        const auto wanted =
            services::AppLocalizations::forLanguage(services::SettingsController::instance().languageCode());
        // The signal also covers settings other than the language; those leave the tree alone.
        if (services::AppLocalizations::of(root) == wanted) {
            return;
        }
        services::AppLocalizations::installScope(root, wanted);
        sendLanguageChange(root);
    });
}

} // namespace app::frame
