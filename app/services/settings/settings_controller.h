#pragma once

#include "kit/core/json.h"
#include "kit/core/singleton.h"

#include <QColor>
#include <QCoroTask>
#include <QLocale>
#include <QObject>
#include <QString>

#include <memory>

namespace app::services {

class LaunchAtStartupPort;

// Every user preference of the UI module, kept in two compact JSON files: the machine-wide global_settings.json in
// the application-support folder (language, remember-me, launch on start-up and two carried flags) and the
// per-user pref.dat (display preferences). Setters change the field, emit changed() and start the file writes at
// once; a setter given the current value does nothing. UI thread only.
class SettingsController : public QObject {
    Q_OBJECT
public:
    static constexpr double kMinUiScale = 0.5;
    static constexpr double kMaxUiScale = 1.5;
    static constexpr QRgb kDefaultAccentColor = 0xFFB388FF;

    static SettingsController& instance();

    [[nodiscard]] const QLocale& locale() const { return m_locale; }
    // "en", "es" or "pt".
    [[nodiscard]] QString languageCode() const;
    [[nodiscard]] double backgroundMemoryLimit() const { return m_backgroundMemoryLimit; }
    [[nodiscard]] double uiScale() const { return m_uiScale; }
    [[nodiscard]] bool compactSidebar() const { return m_compactSidebar; }
    [[nodiscard]] bool autoPlayPreview() const { return m_autoPlayPreview; }
    [[nodiscard]] QColor accentColor() const { return m_accentColor; }
    [[nodiscard]] bool launchOnStartup() const { return m_launchOnStartup; }
    [[nodiscard]] bool automaticUpdates() const { return m_automaticUpdates; }
    [[nodiscard]] bool anonymousUsageData() const { return m_anonymousUsageData; }
    [[nodiscard]] bool rememberMe() const { return m_rememberMe; }

    // A language other than en, es and pt is taken as en.
    void setLanguage(const QString& languageCode);
    void setLocale(const QLocale& locale);
    // Kept within 0.5 to 1.5; a NaN is ignored.
    void setUiScale(double scale);
    void setCompactSidebar(bool compact);
    void setAutoPlayPreview(bool autoPlay);
    void setAccentColor(const QColor& color);
    // Also tells the host (not awaited). When the host could not add or remove its entry, the flag goes back to
    // what it was (saved again) and launchOnStartupFailed() carries the host's message.
    void setLaunchOnStartup(bool launch);
    // Writes only global_settings.json.
    void setRememberMe(bool remember);

    // Start-up step one. A missing file changes nothing; an absent key sets its default; a value of the wrong
    // JSON type stops the load where it stands (no notification), the file is kept aside, and when keys were taken
    // before it a new file is written from memory, so the next start has them too. The same for pref.dat.
    QCoro::Task<> loadGlobalSettings();
    // After the user's folder was made ready; nothing without a ready folder or a pref.dat.
    QCoro::Task<> loadUserSettings();
    // Failures are logged, never raised.
    QCoro::Task<> saveGlobalSettings();
    // Nothing unless the user's folder is ready.
    QCoro::Task<> saveUserSettings();

    [[nodiscard]] QString globalSettingsPath() const;
    [[nodiscard]] kit::Json globalSettingsJson() const;
    [[nodiscard]] kit::Json userSettingsJson() const;

    // The channel client installs itself here; until then the launch switch only stores the flag.
    void setLaunchAtStartupPort(std::shared_ptr<LaunchAtStartupPort> port) { m_launchPort = std::move(port); }

    // The language a code stands for; en, es and pt only, anything else is en.
    [[nodiscard]] static QLocale localeForLanguage(const QString& languageCode);
    [[nodiscard]] static double clampUiScale(double scale);

signals:
    void changed();
    void launchOnStartupFailed(const QString& message);

private:
    friend SettingsController& app::kit::singleton<SettingsController>();
    SettingsController() = default;

    void notifyAndSave();
    void notifyAndSaveGlobal();
    void applyLaunchOnStartup();

    QLocale m_locale = QLocale(QLocale::English);
    double m_backgroundMemoryLimit = 2.0;
    double m_uiScale = 1.0;
    bool m_compactSidebar = false;
    bool m_autoPlayPreview = false;
    QColor m_accentColor = QColor::fromRgba(kDefaultAccentColor);
    bool m_launchOnStartup = false;
    bool m_automaticUpdates = true;
    bool m_anonymousUsageData = true;
    bool m_rememberMe = true;

    std::shared_ptr<LaunchAtStartupPort> m_launchPort;
};

} // namespace app::services
