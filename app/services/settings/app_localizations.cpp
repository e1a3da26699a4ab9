/*
 * Finds the language of the interface and picks the matching variant of a text. The lookups by
 * setting, by scope and by locale all end in forLanguage(), which falls back to English. A scope
 * is a dynamic property holding the language name: installScope() sets it, and of() climbs the
 * parents to find it, so it must be installed before a view below asks.
 */
#include "services/settings/app_localizations.h"

#include "services/settings/settings_controller.h"

#include <QObject>
#include <QVariant>

#include <stdexcept>

namespace app::services {

namespace {
constexpr const char* kScopeProperty = "dusklaneLocaleName";

QString canonicalCode(const QLocale& locale)
{
    return QLocale::languageToCode(locale.language());
}
} // namespace

const AppLocalizationsDelegate AppLocalizations::delegate{};

AppLocalizations AppLocalizations::forLanguage(const QString& languageCode)
{
    // " PT " becomes "pt" and matches, while "pt-BR" becomes "pt-br", matches nothing and gives
    // English.
    const QString code = languageCode.trimmed().toLower();
    if (code == QLatin1String("pt")) {
        return portuguese();
    }
    if (code == QLatin1String("es")) {
        return spanish();
    }
    return english();
}

AppLocalizations AppLocalizations::current()
{
    return forLanguage(SettingsController::instance().languageCode());
}

AppLocalizations AppLocalizations::of(const QObject* context)
{
    for (const QObject* object = context; object; object = object->parent()) {
        // An object without the property gives an invalid QVariant and the climb goes on, so the
        // nearest scope wins. A null context goes straight to the throw.
        const QVariant name = object->property(kScopeProperty);
        if (name.isValid()) {
            return forLanguage(name.toString());
        }
    }
    throw std::logic_error("AppLocalizations::of: no localisation scope above this view");
}

void AppLocalizations::installScope(QObject* scope, const AppLocalizations& localizations)
{
    scope->setProperty(kScopeProperty, localizations.localeName());
}

QString AppLocalizations::localeName() const
{
    switch (m_kind) {
    case Kind::Spanish:
        return QStringLiteral("es");
    case Kind::Portuguese:
        return QStringLiteral("pt");
    case Kind::English:
        break;
    }
    return QStringLiteral("en");
}

QString AppLocalizations::text(const LocalizedText& variants) const
{
    switch (m_kind) {
    case Kind::Portuguese:
        return QString::fromUtf8(variants.pt);
    case Kind::Spanish:
        return QString::fromUtf8(variants.es);
    case Kind::English:
        break;
    }
    return QString::fromUtf8(variants.en);
}

QString AppLocalizations::choose(const QString& en, const QString& pt, const QString& es) const
{
    switch (m_kind) {
    case Kind::Portuguese:
        return pt;
    case Kind::Spanish:
        return es;
    case Kind::English:
        break;
    }
    return en;
}

bool AppLocalizationsDelegate::isSupported(const QLocale& locale)
{
    // Only the language is compared: pt_BR gives "pt" and is supported, de_DE gives "de" and is
    // not.
    const QString code = canonicalCode(locale);
    return code == QLatin1String("en") || code == QLatin1String("es") || code == QLatin1String("pt");
}

AppLocalizations AppLocalizationsDelegate::load(const QLocale& locale)
{
    // Checked first, since forLanguage() would quietly turn an unsupported language into English.
    if (!isSupported(locale)) {
        throw std::invalid_argument("AppLocalizations: unsupported locale " + locale.name().toStdString());
    }
    return AppLocalizations::forLanguage(canonicalCode(locale));
}

} // namespace app::services
