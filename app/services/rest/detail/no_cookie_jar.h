#pragma once

#include <QNetworkCookie>
#include <QNetworkCookieJar>

namespace app::services::detail {

// The back end keeps no session in cookies, and a cookie must never carry one user's state into another's.
class NoCookieJar final : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

} // namespace app::services::detail
