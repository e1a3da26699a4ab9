#pragma once

#include <QString>
#include <QStringList>

namespace app::services::detail {

// A text percent-encoded as a URI component (UTF-8): letters, digits and -_.!~*'() stay, everything else
// (a space too, as %20) is encoded. Server ids go through it before they enter a path or a query, so an id can
// never reach another endpoint or add a query part.
[[nodiscard]] QString encodeUriComponent(const QString& text);

// Every id encoded, joined by a literal ",".
[[nodiscard]] QString encodeIdList(const QStringList& ids);

} // namespace app::services::detail
