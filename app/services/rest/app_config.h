#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace app::services {

// A server address after the base-URL rules: trimmed, one final "/" removed, the default when absent or empty.
// `error` is set (and `url` must not be used) when the address is not an absolute http(s) URL, or is plain http
// to a host other than this machine: tokens and passwords never travel in the clear.
struct ServerAddress {
    QString url;
    QString error;

    [[nodiscard]] bool usable() const { return error.isEmpty(); }
};

// The module's configuration: the REST base URL from the `.env` key API_BASE_URL, and the addresses of the
// product web site, the web-mail composer, the support mailbox and the Instagram profile from the keys
// SITE_BASE_URL, WEBMAIL_HOST, SUPPORT_EMAIL and INSTAGRAM_URL, each with a compiled default.
namespace AppConfig {

inline constexpr char kApiBaseUrlKey[] = "API_BASE_URL";
inline constexpr char kSiteBaseUrlKey[] = "SITE_BASE_URL";
inline constexpr char kWebmailHostKey[] = "WEBMAIL_HOST";
inline constexpr char kSupportEmailKey[] = "SUPPORT_EMAIL";
inline constexpr char kInstagramUrlKey[] = "INSTAGRAM_URL";

// The development back end on this machine.
[[nodiscard]] QString defaultApiBaseUrl();
[[nodiscard]] QString defaultSiteBaseUrl();
[[nodiscard]] QString defaultWebmailHost();
[[nodiscard]] QString defaultSupportEmail();
[[nodiscard]] QString defaultInstagramUrl();

// The rules above applied to a raw value (none: the key is absent).
[[nodiscard]] ServerAddress normaliseServerAddress(const std::optional<QString>& raw, const QString& fallback);
// localhost, 127.0.0.0/8 and ::1.
[[nodiscard]] bool isLoopbackHost(const QString& host);
// https anywhere, http only to a loopback host.
[[nodiscard]] bool isAllowedServerUrl(const QUrl& url);

// API_BASE_URL after the rules (not cached; ApiClient fixes its own copy on first read).
[[nodiscard]] ServerAddress apiBaseUrl();
// The other addresses; a refused or malformed value is logged and the default is used.
[[nodiscard]] QString siteBaseUrl();
[[nodiscard]] QString webmailHost();
[[nodiscard]] QString supportEmail();
[[nodiscard]] QString instagramUrl();

} // namespace AppConfig

} // namespace app::services
