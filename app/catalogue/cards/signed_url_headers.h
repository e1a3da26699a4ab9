#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace app::catalogue {

using RequestHeaders = QList<QPair<QByteArray, QByteArray>>;

// The extra request header a pre-signed storage URL needs: "x-amz-content-sha256: UNSIGNED-PAYLOAD" when its
// "X-Amz-SignedHeaders" parameter lists that header (any letter case); none otherwise, and none for a URL that
// cannot be parsed. Image requests carry only these headers, never the session's.
[[nodiscard]] RequestHeaders signedUrlHeaders(const QString& url);

} // namespace app::catalogue
