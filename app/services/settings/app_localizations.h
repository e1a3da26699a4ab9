#pragma once

#include <QLocale>
#include <QString>

class QObject;

namespace app::services {

class AppLocalizationsDelegate;

// One text of the interface in its three variants, UTF-8, as the pages give them (English, Portuguese, Spanish).
// A text that exists in one language only has the same variant three times.
struct LocalizedText {
    const char* en;
    const char* pt;
    const char* es;
};

// The strings object of the current language: English, Spanish or Portuguese. Two objects of the same kind are
// interchangeable.
class AppLocalizations {
public:
    enum class Kind { English, Spanish, Portuguese };

    // The localisation source handed to the application element.
    static const AppLocalizationsDelegate delegate;

    [[nodiscard]] static AppLocalizations english() { return AppLocalizations(Kind::English); }
    [[nodiscard]] static AppLocalizations spanish() { return AppLocalizations(Kind::Spanish); }
    [[nodiscard]] static AppLocalizations portuguese() { return AppLocalizations(Kind::Portuguese); }
    // The object of a language code; any language other than es and pt gives English.
    [[nodiscard]] static AppLocalizations forLanguage(const QString& languageCode);
    // The object of SettingsController's language.
    [[nodiscard]] static AppLocalizations current();

    // The object installed on `context` or the nearest of its parents. Every view runs under the application
    // element, which installs one; a view outside any scope is a programming error (std::logic_error).
    [[nodiscard]] static AppLocalizations of(const QObject* context);
    static void installScope(QObject* scope, const AppLocalizations& localizations);

    [[nodiscard]] Kind kind() const { return m_kind; }
    // "en", "es" or "pt".
    [[nodiscard]] QString localeName() const;

    // The Portuguese variant for Portuguese, the Spanish one for Spanish, the English one otherwise.
    [[nodiscard]] QString text(const LocalizedText& variants) const;
    [[nodiscard]] QString choose(const QString& en, const QString& pt, const QString& es) const;

    friend bool operator==(const AppLocalizations& a, const AppLocalizations& b) { return a.m_kind == b.m_kind; }

private:
    explicit AppLocalizations(Kind kind) : m_kind(kind) { }

    Kind m_kind;
};

// The localisation source the application element is given (AppLocalizations::delegate).
class AppLocalizationsDelegate {
public:
    // True for a locale whose language is en, es or pt, whatever its country.
    [[nodiscard]] static bool isSupported(const QLocale& locale);
    // The object of the locale's language, at once. Any other language is a programming error:
    // std::invalid_argument naming the locale.
    [[nodiscard]] static AppLocalizations load(const QLocale& locale);
    // A new object is made only when the locale changes.
    [[nodiscard]] static bool shouldReload() { return false; }
};

} // namespace app::services
