#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>

#include <optional>

namespace app::services::detail {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// The value of the first header of that name (case-insensitive), or empty.
[[nodiscard]] QByteArray headerValue(const HeaderList& headers, const QByteArray& name);
// Every value of that name joined by ", " (list-valued headers such as Cache-Control and Vary).
[[nodiscard]] QByteArray joinedHeaderValues(const HeaderList& headers, const QByteArray& name);

struct CacheControl {
    bool noStore = false;
    bool noCache = false;
    std::optional<qint64> maxAgeSeconds;
};
[[nodiscard]] CacheControl parseCacheControl(const QByteArray& value);

// An IMF-fixdate, RFC 850 or asctime date; nothing when it cannot be read.
[[nodiscard]] std::optional<QDateTime> parseHttpDate(const QByteArray& value);
[[nodiscard]] QByteArray formatHttpDate(const QDateTime& time);

// What a private cache needs to know of one stored response to decide on freshness.
struct StoredTiming {
    qint64 requestTimeMs = 0;
    qint64 responseTimeMs = 0;
};

// Whether a final answer to a GET may be stored: a whole 200 without no-store.
[[nodiscard]] bool isStorable(int status, const HeaderList& responseHeaders);
// The freshness lifetime in seconds: max-age, else Expires minus Date, else a tenth of the time since
// Last-Modified, else 0. No-cache answers have none, so they are always revalidated.
[[nodiscard]] qint64 freshnessLifetimeSeconds(const HeaderList& responseHeaders, const StoredTiming& timing);
// The current age in seconds from Age, Date and the request and response times.
[[nodiscard]] qint64 currentAgeSeconds(const HeaderList& responseHeaders, const StoredTiming& timing, qint64 nowMs);

} // namespace app::services::detail
