/*
 * Looks in a URL's query for the list of signed headers and answers with one fixed header or an
 * empty list.
 */
#include "catalogue/cards/signed_url_headers.h"

#include <QUrl>
#include <QUrlQuery>

namespace app::catalogue {

RequestHeaders signedUrlHeaders(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid()) {
        return {};
    }
    const QUrlQuery query(parsed);
    // Decoding matters for the separators, which may arrive as "%3B"; the name is then searched as
    // a substring.
    const QString signedHeaders = query.queryItemValue(QStringLiteral("X-Amz-SignedHeaders"), QUrl::FullyDecoded);
    if (!signedHeaders.toLower().contains(QLatin1String("x-amz-content-sha256"))) {
        return {};
    }
    return {{QByteArrayLiteral("x-amz-content-sha256"), QByteArrayLiteral("UNSIGNED-PAYLOAD")}};
}

} // namespace app::catalogue
