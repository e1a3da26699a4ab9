/*
 * Turns raw `.env` values into addresses the rest of the module can use. Each getter reads its key
 * anew, and an absent or blank value gives the compiled default. Server addresses go through
 * normaliseServerAddress, which reports a refusal in `error` and leaves the reaction to its
 * caller: apiBaseUrl passes the error on, while siteBaseUrl logs it and falls back. The remaining
 * getters check their own format and fall back in the same way.
 */
#include "services/rest/app_config.h"

#include "kit/core/log.h"
#include "services/rest/env_config.h"

#include <QHostAddress>
#include <QRegularExpression>

namespace app::services::AppConfig {

namespace {

// Compiled defaults; every one can be replaced through the `.env` asset.
constexpr char kDefaultDevServer[] = "http://localhost:3000";
constexpr char kDefaultWebmailHost[] = "mail.google.com";
constexpr char kDefaultSupportEmail[] = "support@dusklane.app";
constexpr char kDefaultInstagramUrl[] = "https://www.instagram.com/dusklane/";

// A blank value counts as absent, so a key left empty in `.env` selects the default without a log
// line.
std::optional<QString> trimmedValue(const char* key)
{
    auto value = EnvConfig::instance().value(QString::fromLatin1(key));
    if (!value) {
        return std::nullopt;
    }
    const QString trimmed = value->trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    return trimmed;
}

void logRefused(const char* key, const QString& reason)
{
    // The value itself is not logged: it may carry user information.
    kit::logLine(QStringLiteral("[AppConfig] %1 ignored: %2").arg(QString::fromLatin1(key), reason));
}

} // namespace

QString defaultApiBaseUrl()
{
    return QString::fromLatin1(kDefaultDevServer);
}

QString defaultSiteBaseUrl()
{
    return QString::fromLatin1(kDefaultDevServer);
}

QString defaultWebmailHost()
{
    return QString::fromLatin1(kDefaultWebmailHost);
}

QString defaultSupportEmail()
{
    return QString::fromLatin1(kDefaultSupportEmail);
}

QString defaultInstagramUrl()
{
    return QString::fromLatin1(kDefaultInstagramUrl);
}

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

bool isAllowedServerUrl(const QUrl& url)
{
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopbackHost(url.host()));
}

ServerAddress normaliseServerAddress(const std::optional<QString>& raw, const QString& fallback)
{
    QString text = raw ? raw->trimmed() : QString();
    if (text.isEmpty()) {
        return {fallback, {}};
    }
    // Only one slash goes: a final "/v1/" becomes "/v1", but a final "//" still leaves "/".
    if (text.endsWith(QLatin1Char('/'))) {
        text.chop(1);
    }
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty() ||
        (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        return {text, QStringLiteral("not an absolute http or https address")};
    }
    // After a prefix ending in "?x=1", an appended "/users" would become part of the query instead
    // of the path.
    if (url.hasQuery() || url.hasFragment()) {
        return {text, QStringLiteral("an address with a query or fragment cannot be a prefix")};
    }
    // Form and scheme have passed by now, so all that is left to refuse is http to another host,
    // and the message can say exactly that.
    if (!isAllowedServerUrl(url)) {
        return {text, QStringLiteral("plain http is only allowed to this machine")};
    }
    return {text, {}};
}

// The value goes in untrimmed because the rules trim it themselves. A refusal is neither logged
// nor replaced by the default here, so callers must test usable() before they use `url`.
ServerAddress apiBaseUrl()
{
    return normaliseServerAddress(EnvConfig::instance().value(QString::fromLatin1(kApiBaseUrlKey)),
                                  defaultApiBaseUrl());
}

QString siteBaseUrl()
{
    const auto address = normaliseServerAddress(trimmedValue(kSiteBaseUrlKey), defaultSiteBaseUrl());
    if (!address.usable()) {
        logRefused(kSiteBaseUrlKey, address.error);
        return defaultSiteBaseUrl();
    }
    return address.url;
}

QString webmailHost()
{
    const auto value = trimmedValue(kWebmailHostKey);
    if (!value) {
        return defaultWebmailHost();
    }
    // Dot-separated labels that start and end with a letter or digit: "mail.google.com" passes,
    // while a scheme, a port, a path or a label such as "-mail" is refused.
    static const QRegularExpression hostName(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?"
                                                            "(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*$"));
    if (!hostName.match(*value).hasMatch()) {
        logRefused(kWebmailHostKey, QStringLiteral("not a host name"));
        return defaultWebmailHost();
    }
    return *value;
}

QString supportEmail()
{
    const auto value = trimmedValue(kSupportEmailKey);
    if (!value) {
        return defaultSupportEmail();
    }
    // A check of shape, not of full address syntax: exactly one "@", something on both sides and
    // no white space.
    static const QRegularExpression address(QStringLiteral("^[^@\\s]+@[^@\\s]+$"));
    if (!address.match(*value).hasMatch()) {
        logRefused(kSupportEmailKey, QStringLiteral("not an e-mail address"));
        return defaultSupportEmail();
    }
    return *value;
}

QString instagramUrl()
{
    const auto value = trimmedValue(kInstagramUrlKey);
    if (!value) {
        return defaultInstagramUrl();
    }
    // StrictMode refuses malformed text instead of repairing it, which matters because the
    // configured text itself is returned below.
    const QUrl url(*value, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        logRefused(kInstagramUrlKey, QStringLiteral("not an https address"));
        return defaultInstagramUrl();
    }
    return *value;
}

} // namespace app::services::AppConfig
