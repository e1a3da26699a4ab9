/*
 * Keeps the preferences in memory and mirrors them to a global and a per-user JSON file. A setter
 * that finds a real change stores it, emits changed() and starts the saves without waiting for
 * them. A save hands the serial writer a producer that reads the fields when it is called. A load
 * fills the same fields key by key; if it fails midway, the file is moved aside and the values in
 * memory are written to a new one. The coroutines hold a QPointer, as the controller may be gone
 * after an await.
 */
#include "services/settings/settings_controller.h"

#include "kit/core/failure.h"
#include "kit/core/file_ops.h"
#include "kit/core/json.h"
#include "kit/core/json_read.h"
#include "kit/core/log.h"
#include "kit/core/serial_file_writer.h"
#include "kit/core/standard_folders.h"
#include "services/accounts/user_storage.h"
#include "services/settings/launch_at_startup_port.h"

#include <QPointer>

#include <cmath>

namespace app::services {

namespace {
const QString kComponent = QStringLiteral("SettingsController");

QString codeOf(const QLocale& locale)
{
    return QLocale::languageToCode(locale.language());
}

bool isSupportedCode(const QString& code)
{
    return code == QLatin1String("en") || code == QLatin1String("es") || code == QLatin1String("pt");
}

// A supported locale keeps its country: pt_BR stays pt_BR, while de_DE becomes English.
QLocale supportedOrEnglish(const QLocale& locale)
{
    return isSupportedCode(codeOf(locale)) ? locale : QLocale(QLocale::English);
}
} // namespace

SettingsController& SettingsController::instance()
{
    return kit::singleton<SettingsController>();
}

QLocale SettingsController::localeForLanguage(const QString& languageCode)
{
    const QString code = languageCode.trimmed().toLower();
    return isSupportedCode(code) ? QLocale(QLocale::codeToLanguage(code)) : QLocale(QLocale::English);
}

double SettingsController::clampUiScale(double scale)
{
    // A NaN compares false with both limits, so std::clamp would hand it back unchanged. Other
    // values are cut to the range: 2.0 gives 1.5 and 0.2 gives 0.5.
    if (std::isnan(scale)) {
        return 1.0;
    }
    return std::clamp(scale, kMinUiScale, kMaxUiScale);
}

QString SettingsController::languageCode() const
{
    return codeOf(m_locale);
}

void SettingsController::setLanguage(const QString& languageCode)
{
    setLocale(localeForLanguage(languageCode));
}

void SettingsController::setLocale(const QLocale& locale)
{
    const QLocale next = supportedOrEnglish(locale);
    // The country counts in this comparison, so going from pt_PT to pt_BR notifies and saves,
    // although the file holds "pt" for both.
    if (next == m_locale) {
        return;
    }
    m_locale = next;
    notifyAndSave();
}

void SettingsController::setUiScale(double scale)
{
    // Left out before clamping, because clampUiScale() would turn the NaN into 1.0 and so reset
    // the user's scale.
    if (std::isnan(scale)) {
        return;
    }
    const double next = clampUiScale(scale);
    // Compared after clamping: at 1.5 a request for 2.0 changes nothing and writes nothing.
    if (next == m_uiScale) {
        return;
    }
    m_uiScale = next;
    notifyAndSave();
}

void SettingsController::setCompactSidebar(bool compact)
{
    if (compact == m_compactSidebar) {
        return;
    }
    m_compactSidebar = compact;
    notifyAndSave();
}

void SettingsController::setAutoPlayPreview(bool autoPlay)
{
    if (autoPlay == m_autoPlayPreview) {
        return;
    }
    m_autoPlayPreview = autoPlay;
    notifyAndSave();
}

void SettingsController::setAccentColor(const QColor& color)
{
    // Compared and stored as 8-bit ARGB, the form the file holds, so a colour in memory equals the
    // one a later load gives.
    if (color.rgba() == m_accentColor.rgba()) {
        return;
    }
    m_accentColor = QColor::fromRgba(color.rgba());
    notifyAndSave();
}

void SettingsController::setLaunchOnStartup(bool launch)
{
    if (launch == m_launchOnStartup) {
        return;
    }
    // Set before the host is told, since applyLaunchOnStartup() passes the field on. If the port
    // fails without suspending, the flag is already back when notifyAndSave() runs below, which
    // then saves the restored value.
    m_launchOnStartup = launch;
    applyLaunchOnStartup();
    notifyAndSave();
}

void SettingsController::setRememberMe(bool remember)
{
    if (remember == m_rememberMe) {
        return;
    }
    m_rememberMe = remember;
    notifyAndSaveGlobal();
}

// Writes both files, whichever of them holds the changed field. The tasks are not awaited; the
// saves log their own failures, so a setter returns without learning of one.
void SettingsController::notifyAndSave()
{
    emit changed();
    saveUserSettings();
    saveGlobalSettings();
}

void SettingsController::notifyAndSaveGlobal()
{
    emit changed();
    saveGlobalSettings();
}

void SettingsController::applyLaunchOnStartup()
{
    if (!m_launchPort) {
        return;
    }
    // The lambda captures nothing and takes its values as parameters, because parameters are
    // copied into the coroutine frame. Captures would die with the temporary lambda at the end of
    // this statement, while the coroutine may still be waiting for the host.
    [](QPointer<SettingsController> self, std::shared_ptr<LaunchAtStartupPort> port, bool enable) -> QCoro::Task<> {
        QString failure;
        try {
            auto call = port->setLaunchOnStartup(enable);
            co_await std::move(call);
            co_return;
        } catch (const std::exception& e) {
            failure = kit::errorText(e);
            kit::logLine(QStringLiteral("[SettingsController] setLaunchOnStartup failed: ") + failure);
        }
        // The switch must not claim an entry the host did not make (or still has). A newer change wins.
        if (!self || self->m_launchOnStartup != enable || self->m_launchPort != port) {
            co_return;
        }
        // The setter ignores an unchanged value, so the opposite of the requested one is what
        // stood before. The field is set directly, as setLaunchOnStartup() would call the host
        // again.
        self->m_launchOnStartup = !enable;
        self->notifyAndSave();
        emit self->launchOnStartupFailed(failure);
    }(QPointer<SettingsController>(this), m_launchPort, m_launchOnStartup);
}

QString SettingsController::globalSettingsPath() const
{
    return kit::StandardFolders::instance().applicationSupport() + QStringLiteral("/global_settings.json");
}

kit::Json SettingsController::globalSettingsJson() const
{
    // The keys must match those loadGlobalSettings() reads. Only the language code is kept, so a
    // country is lost at the next start. The last two flags have no setter here and are carried
    // from the loaded file to the new one.
    return kit::Json{
        {"language", languageCode()},
        {"rememberMe", m_rememberMe},
        {"launchOnStartup", m_launchOnStartup},
        {"automaticUpdates", m_automaticUpdates},
        {"anonymousUsageData", m_anonymousUsageData},
    };
}

kit::Json SettingsController::userSettingsJson() const
{
    // The colour is widened to 64 bits because its alpha sits in the top byte: the default
    // 0xFFB388FF is 4289956095, more than a signed 32-bit integer holds.
    return kit::Json{
        {"backgroundMemoryLimit", m_backgroundMemoryLimit},
        {"uiScale", m_uiScale},
        {"compactSidebar", m_compactSidebar},
        {"accentColor", static_cast<qint64>(m_accentColor.rgba())},
        {"autoPlayPreview", m_autoPlayPreview},
    };
}

QCoro::Task<> SettingsController::loadGlobalSettings()
{
    QPointer guard(this);
    const QString path = globalSettingsPath();
    QString error;
    int keysTaken = 0;
    try {
        auto checking = kit::ownFileExists(path);
        if (!co_await std::move(checking)) {
            co_return;
        }
        auto reading = kit::readWholeFile(path);
        const QByteArray bytes = co_await std::move(reading);
        if (!guard) {
            co_return;
        }
        const kit::Json document = kit::parseJson(bytes);
        const kit::Json& json = kit::expectObject(document);
        // Each key is taken as it is read: a wrong type further down leaves the earlier ones loaded.
        m_locale = localeForLanguage(kit::optionalText(json, "language").value_or(QStringLiteral("en")));
        // Counts what was taken before a failure. With a rememberMe of the wrong type the language
        // is already set and the count is 1, so a new file is written. With a document that does
        // not parse it stays 0 and none is.
        keysTaken = 1;
        m_rememberMe = kit::optionalBool(json, "rememberMe").value_or(true);
        ++keysTaken;
        m_launchOnStartup = kit::optionalBool(json, "launchOnStartup").value_or(false);
        ++keysTaken;
        m_automaticUpdates = kit::optionalBool(json, "automaticUpdates").value_or(true);
        ++keysTaken;
        m_anonymousUsageData = kit::optionalBool(json, "anonymousUsageData").value_or(true);
        emit changed();
        co_return;
    } catch (const std::exception& e) {
        // Copied out because a co_await is not allowed inside a catch block, and the recovery
        // below has to wait for the file.
        error = kit::errorText(e);
    }
    kit::logLine(QStringLiteral("Error loading global settings: ") + error);
    // Kept aside for the user, so no save destroys it; what could be read from it is written back, so the next
    // start keeps those values instead of falling back to the defaults.
    auto moving = kit::moveAside(path, kComponent);
    // Awaited before the save, so that the damaged file has left the path when the new one is
    // written there.
    co_await std::move(moving);
    if (guard && keysTaken > 0) {
        auto saving = saveGlobalSettings();
        co_await std::move(saving);
    }
}

QCoro::Task<> SettingsController::loadUserSettings()
{
    UserStorage& storage = UserStorage::instance();
    if (!storage.isReady()) {
        co_return;
    }
    QPointer guard(this);
    // The path also stands for the user: after each long wait it is compared with the current one
    // to notice a change of account.
    const QString path = storage.prefPath();
    QString error;
    int keysTaken = 0;
    try {
        auto checking = kit::ownFileExists(path);
        if (!co_await std::move(checking)) {
            co_return;
        }
        auto reading = kit::readWholeFile(path);
        const QByteArray bytes = co_await std::move(reading);
        // Read for a user who has signed out (or been replaced) meanwhile: none of it is the current user's.
        if (!guard || UserStorage::instance().prefPath() != path) {
            co_return;
        }
        const kit::Json document = kit::parseJson(bytes);
        const kit::Json& json = kit::expectObject(document);
        m_backgroundMemoryLimit = kit::optionalNumber(json, "backgroundMemoryLimit").value_or(2.0);
        keysTaken = 1;
        m_uiScale = clampUiScale(kit::optionalNumber(json, "uiScale").value_or(1.0));
        ++keysTaken;
        m_compactSidebar = kit::optionalBool(json, "compactSidebar").value_or(false);
        ++keysTaken;
        const qint64 accent = kit::optionalInteger(json, "accentColor").value_or(kDefaultAccentColor);
        // The mask keeps the low 32 bits, so a colour stored as the negative number -5011201 also
        // gives 0xFFB388FF.
        m_accentColor = QColor::fromRgba(static_cast<QRgb>(accent & 0xFFFFFFFF));
        ++keysTaken;
        m_autoPlayPreview = kit::optionalBool(json, "autoPlayPreview").value_or(false);
        emit changed();
        co_return;
    } catch (const std::exception& e) {
        error = kit::errorText(e);
    }
    kit::logLine(QStringLiteral("Error loading user settings: ") + error);
    // As for the global file: the damaged one stays aside, what was read from it is kept in a new one.
    auto moving = kit::moveAside(path, kComponent);
    co_await std::move(moving);
    // Checked again because the user may have changed while the file was moved. saveUserSettings()
    // takes the path of the moment, so the values read here could otherwise land in another user's
    // file.
    if (guard && keysTaken > 0 && UserStorage::instance().isReady() && UserStorage::instance().prefPath() == path) {
        auto saving = saveUserSettings();
        co_await std::move(saving);
    }
}

QCoro::Task<> SettingsController::saveGlobalSettings()
{
    QPointer guard(this);
    QString error;
    try {
        // Builds the JSON when the writer calls it, not when the save is requested, so it holds
        // the values of that moment. With the controller gone it gives no content.
        kit::SerialFileWriter::Producer produce = [guard]() -> std::optional<QByteArray> {
            if (!guard) {
                return std::nullopt;
            }
            return kit::toCompactJson(guard->globalSettingsJson());
        };
        auto writing = kit::SerialFileWriter::instance().write(globalSettingsPath(), std::move(produce));
        co_await std::move(writing);
        co_return;
    } catch (const std::exception& e) {
        error = kit::errorText(e);
    }
    kit::logLine(QStringLiteral("Error saving global settings: ") + error);
}

QCoro::Task<> SettingsController::saveUserSettings()
{
    UserStorage& storage = UserStorage::instance();
    // Without a ready folder a change stays in memory only.
    if (!storage.isReady()) {
        co_return;
    }
    QPointer guard(this);
    // Fixed when the save is requested, so the producer can tell whether the user is still the
    // same when its turn comes.
    const QString path = storage.prefPath();
    QString error;
    try {
        kit::SerialFileWriter::Producer produce = [guard, path]() -> std::optional<QByteArray> {
            // The values in memory are the current user's: a write still meant for a previous user's file is
            // dropped rather than filled with them.
            const UserStorage& current = UserStorage::instance();
            if (!guard || !current.isReady() || current.prefPath() != path) {
                return std::nullopt;
            }
            return kit::toCompactJson(guard->userSettingsJson());
        };
        auto writing = kit::SerialFileWriter::instance().write(path, std::move(produce));
        co_await std::move(writing);
        co_return;
    } catch (const std::exception& e) {
        error = kit::errorText(e);
    }
    kit::logLine(QStringLiteral("Error saving user settings: ") + error);
}

} // namespace app::services
