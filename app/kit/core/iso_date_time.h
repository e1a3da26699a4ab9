#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace app::kit {

// ISO 8601 date-times as the back end and the data files hold them: a date, optionally "T" (or a blank) and a time
// with 0 to 6 fraction digits, optionally "Z" or an offset. Without a zone the time is local. Fractions beyond
// milliseconds are dropped. No value for any other text.
[[nodiscard]] std::optional<QDateTime> parseIso8601(const QString& text);

// Local time without a zone and with milliseconds, e.g. "2025-03-01T10:20:30.123".
[[nodiscard]] QString formatLocalIso8601(const QDateTime& time);

} // namespace app::kit
