/*
 * Checks how a language is chosen and how its texts are found. A locale goes through the delegate,
 * which refuses unsupported ones, while a language code goes through forLanguage(), which falls
 * back to English. current() follows the language in SettingsController, and of() follows scopes
 * installed on a QObject tree, independently of that setting.
 */
#include "services/settings/app_localizations.h"
#include "services/settings/settings_controller.h"
#include "services_test_support.h"

#include <QObject>

#include <stdexcept>

using namespace app::services;

namespace {
class LocalizationTest : public app::testing::ServicesTest { };

// The order is English, Portuguese, Spanish, the same as the arguments of choose().
constexpr LocalizedText kSettingsTitle{"Settings", "Configurações", "Configuración"};
constexpr LocalizedText kLibrary{"Library", "Biblioteca", "Biblioteca"};
} // namespace

TEST_F(LocalizationTest, DelegateTable)
{
    // Only the language part decides: "pt_PT" and "pt_BR" both load "pt", and "fr_FR" fails like a
    // bare "de".
    const struct {
        const char* locale;
        const char* loaded; // nullptr: not supported, the load fails
        const char* title;
    } cases[] = {
        {"en", "en", "Settings"},         {"en_GB", "en", "Settings"},   {"es", "es", "Configuración"},
        {"es_MX", "es", "Configuración"}, {"pt", "pt", "Configurações"}, {"pt_PT", "pt", "Configurações"},
        {"pt_BR", "pt", "Configurações"}, {"fr_FR", nullptr, nullptr},   {"de", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        const QLocale locale(QString::fromLatin1(c.locale));
        EXPECT_EQ(AppLocalizations::delegate.isSupported(locale), c.loaded != nullptr);
        if (c.loaded) {
            const AppLocalizations strings = AppLocalizations::delegate.load(locale);
            EXPECT_EQ(strings.localeName(), c.loaded);
            EXPECT_EQ(strings.text(kSettingsTitle), QString::fromUtf8(c.title));
        } else {
            try {
                (void)AppLocalizations::delegate.load(locale);
                ADD_FAILURE() << "an unsupported locale loaded";
            } catch (const std::invalid_argument& e) {
                // The message has to name the refused locale.
                EXPECT_TRUE(QString::fromUtf8(e.what()).contains(locale.name()));
            }
        }
    }
    EXPECT_FALSE(AppLocalizations::delegate.shouldReload());
}

TEST_F(LocalizationTest, UnknownLanguagesSpeakEnglish)
{
    // "EN" gives English by either route, so it proves nothing about letter case; "PT" below does,
    // as it would otherwise end up English.
    for (const char* code : {"fr", "", "EN", "xx-YY"}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(AppLocalizations::forLanguage(code), AppLocalizations::english());
    }
    EXPECT_EQ(AppLocalizations::forLanguage("PT"), AppLocalizations::portuguese());
    EXPECT_EQ(AppLocalizations::spanish().text(kLibrary), "Biblioteca");
    EXPECT_EQ(AppLocalizations::portuguese().choose("Library", "Biblioteca", "Biblioteca"), "Biblioteca");
    EXPECT_EQ(AppLocalizations::english().choose("a", "b", "c"), "a");
    EXPECT_EQ(AppLocalizations::spanish().choose("a", "b", "c"), "c");
}

TEST_F(LocalizationTest, CurrentFollowsTheSettingsAndScopesAreFoundUpTheTree)
{
    EXPECT_EQ(AppLocalizations::current(), AppLocalizations::english());
    SettingsController::instance().setLanguage("es");
    EXPECT_EQ(AppLocalizations::current(), AppLocalizations::spanish());
    app::testing::settle();

    QObject root;
    QObject page(&root);
    QObject button(&page);
    // No object from the button up to the root has a scope yet, and there is no fallback to
    // current().
    EXPECT_THROW((void)AppLocalizations::of(&button), std::logic_error);
    AppLocalizations::installScope(&root, AppLocalizations::portuguese());
    EXPECT_EQ(AppLocalizations::of(&button).localeName(), "pt");
    // The nearest scope wins: the button meets the page's Spanish before the root's Portuguese,
    // and the root itself keeps its own.
    AppLocalizations::installScope(&page, AppLocalizations::spanish());
    EXPECT_EQ(AppLocalizations::of(&button).localeName(), "es");
    EXPECT_EQ(AppLocalizations::of(&root).localeName(), "pt");
}
