#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace app::frame {

// The path of the terms-of-use page on the product web site.
inline constexpr char kTermsOfUsePath[] = "/legal/app-terms-of-use/terms.html";

// Opens `url` in the external application (the default browser) through the host's URL-opening facility, after
// asking it whether the URL can be opened. Only absolute http and https addresses with a host are opened; any other
// URL counts as one that cannot be opened. Never raises:
// - cannot be opened: "Could not open the link." (localised) on orange for 4 s;
// - any error: "Error opening link: " (localised) and the error's text on light red.
// Either message only while `context` is alive and under a localisation scope; otherwise nothing is shown.
QCoro::Task<> openExternalLink(QPointer<QWidget> context, QString url);

// openExternalLink with the site's terms-of-use page (the site address is a setting).
QCoro::Task<> openTermsOfUse(QPointer<QWidget> context);

// The terms-of-use address: the configured site address with kTermsOfUsePath.
[[nodiscard]] QString termsOfUseUrl();

// Opens a URL directly, without the can-open question (the help page's Instagram link). False when nothing opened it.
bool openUrlDirectly(const QString& url);

} // namespace app::frame
