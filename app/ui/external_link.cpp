/*
 * Opens web addresses through the registered URL opener, in a coroutine that reports failures to
 * the user or in a direct call that returns only success or failure. Both parse the text
 * tolerantly, accept only http and https with a host, and pass on the fully encoded form. The
 * coroutine gathers refusals and exceptions first, then picks one snack bar message, provided the
 * context still exists and has localisations.
 */
#include "ui/external_link.h"

#include "kit/core/failure.h"
#include "kit/core/log.h"
#include "kit/style/palette.h"
#include "services/app/module_plugins.h"
#include "services/rest/app_config.h"
#include "services/settings/app_localizations.h"
#include "ui/app_snack_bar.h"

#include "engine/api/plugin_registry.h"
#include "engine/api/plugins/url_opener.h"

#include <QCoreApplication>
#include <QTimer>
#include <QUrl>

#include <coroutine>
#include <optional>

namespace app::frame {

namespace {

const services::LocalizedText kCouldNotOpen{"Could not open the link.", "Não foi possível abrir o link.",
                                            "No se pudo abrir el enlace."};
const services::LocalizedText kErrorOpening{
    "Error opening link: ", "Erro ao abrir o link: ", "Error al abrir el enlace: "};

// The platform answers on a later turn of the event loop, as a platform call does.
struct NextTurn {
    // Always suspends, so the code after the co_await never runs within the caller's own turn.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const
    {
        // A queued call on the application object resumes the coroutine from that object's event
        // loop.
        QMetaObject::invokeMethod(
            qApp, [handle] { handle.resume(); }, Qt::QueuedConnection);
    }
    void await_resume() const noexcept { }
};

// Throws instead of returning null; both callers call it inside their try block, so a missing
// opener is handled like any other failure.
engine::UrlOpener& urlOpener()
{
    engine::PluginRegistry* registry = services::pluginRegistry();
    engine::UrlOpener* opener = registry ? registry->find<engine::UrlOpener>() : nullptr;
    if (!opener) {
        throw kit::Failure(QStringLiteral("no URL opener is registered"));
    }
    return *opener;
}

// Web addresses only: a file, a custom scheme or a relative text never reaches the desktop's handlers.
bool isOpenableWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
        !url.host().isEmpty();
}

std::optional<services::AppLocalizations> localizationsOf(const QPointer<QWidget>& context)
{
    if (!context) {
        return std::nullopt;
    }
    try {
        return services::AppLocalizations::of(context);
    } catch (const std::logic_error&) {
        return std::nullopt;
    }
}

} // namespace

// The parameters are taken by value because the coroutine outlives the caller's statement;
// references could dangle after the first suspension.
QCoro::Task<> openExternalLink(QPointer<QWidget> context, QString url)
{
    bool opened = false;
    std::optional<QString> error;
    try {
        const QUrl parsed(url.trimmed(), QUrl::TolerantMode);
        engine::UrlOpener& opener = urlOpener();
        co_await NextTurn{};
        // Encoding makes the text plain ASCII for the opener; a space in the path becomes %20.
        const std::string encoded = parsed.toString(QUrl::FullyEncoded).toStdString();
        if (isOpenableWebAddress(parsed) && opener.canOpen(encoded)) {
            // A handler that accepted the question but then failed to start counts as "could not open".
            opened = urlOpener().open(encoded);
        }
    } catch (const std::exception& failure) {
        error = kit::errorText(failure);
    }
    if (opened) {
        co_return;
    }
    // The context may have been destroyed during the wait, so it is looked at only now.
    const auto localizations = localizationsOf(context);
    if (!localizations) {
        co_return;
    }
    if (error) {
        kit::logLine(QStringLiteral("[ExternalLink] %1").arg(*error));
        showAppSnackBar(context, localizations->text(kErrorOpening) + *error,
                        QColor::fromRgba(kit::palette::kLightRed));
    } else {
        showAppSnackBar(context, localizations->text(kCouldNotOpen), QColor::fromRgba(kit::palette::kOrange));
    }
}

QString termsOfUseUrl()
{
    QString site = services::AppConfig::siteBaseUrl();
    // The path starts with a slash, so all trailing ones go: a site ending in "//" still gives a
    // single slash at the join.
    while (site.endsWith(QLatin1Char('/'))) {
        site.chop(1);
    }
    return site + QString::fromLatin1(kTermsOfUsePath);
}

QCoro::Task<> openTermsOfUse(QPointer<QWidget> context)
{
    co_await openExternalLink(std::move(context), termsOfUseUrl());
}

// Runs at once, without a coroutine or a snack bar; an exception is logged and becomes false.
bool openUrlDirectly(const QString& url)
{
    try {
        const QUrl parsed(url.trimmed(), QUrl::TolerantMode);
        if (!isOpenableWebAddress(parsed)) {
            return false;
        }
        return urlOpener().open(parsed.toString(QUrl::FullyEncoded).toStdString());
    } catch (const std::exception& failure) {
        kit::logLine(QStringLiteral("[ExternalLink] %1").arg(kit::errorText(failure)));
        return false;
    }
}

} // namespace app::frame
