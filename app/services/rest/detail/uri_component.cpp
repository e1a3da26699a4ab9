#include "services/rest/detail/uri_component.h"

#include <QUrl>

namespace app::services::detail {

QString encodeUriComponent(const QString& text)
{
    // QUrl keeps the RFC 3986 unreserved set; a URI component also keeps !*'().
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!*'()")));
}

QString encodeIdList(const QStringList& ids)
{
    QStringList encoded;
    encoded.reserve(ids.size());
    for (const QString& id : ids) {
        encoded.append(encodeUriComponent(id));
    }
    return encoded.join(QLatin1Char(','));
}

} // namespace app::services::detail
