/*
 * Works out from response headers and two timestamps whether an answer may be stored, how long it
 * stays fresh and how old it is. The header lookups feed the Cache-Control and date parsers, whose
 * results feed those calculations. Lifetime and age both come out in whole seconds so that they
 * can be compared, while the timestamps are milliseconds since the epoch. Nothing is kept between
 * calls, and missing or unreadable headers lead to fallback values rather than errors.
 */
#include "services/rest/detail/http_cache_policy.h"

#include <QLocale>
#include <QTimeZone>

#include <algorithm>

namespace app::services::detail {

QByteArray headerValue(const HeaderList& headers, const QByteArray& name)
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

QByteArray joinedHeaderValues(const HeaderList& headers, const QByteArray& name)
{
    // Repeated headers must be read together: "max-age=60" and "no-store" on separate lines become
    // "max-age=60, no-store", so neither directive is missed.
    QByteArrayList values;
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            values.append(value);
        }
    }
    return values.join(", ");
}

CacheControl parseCacheControl(const QByteArray& value)
{
    CacheControl result;
    for (const QByteArray& rawItem : value.split(',')) {
        const QByteArray item = rawItem.trimmed();
        const qsizetype equals = item.indexOf('=');
        const QByteArray name = (equals < 0 ? item : item.left(equals)).trimmed().toLower();
        QByteArray argument = equals < 0 ? QByteArray() : item.mid(equals + 1).trimmed();
        // Quotes are dropped so that max-age="60" is read as 60.
        if (argument.size() >= 2 && argument.startsWith('"') && argument.endsWith('"')) {
            argument = argument.mid(1, argument.size() - 2);
        }
        if (name == "no-store") {
            result.noStore = true;
        } else if (name == "no-cache") {
            // An argument is ignored: no-cache="Set-Cookie" counts as a plain no-cache, which at
            // worst costs a revalidation.
            result.noCache = true;
        } else if (name == "max-age") {
            bool ok = false;
            const qint64 seconds = argument.toLongLong(&ok);
            // An invalid max-age makes the answer stale rather than fresh.
            result.maxAgeSeconds = ok && seconds >= 0 ? seconds : 0;
        }
    }
    return result;
}

std::optional<QDateTime> parseHttpDate(const QByteArray& value)
{
    // asctime pads a one-digit day with a second space ("Nov  6"); collapsing it lets the
    // single-space format below match.
    const QString text = QString::fromLatin1(value).trimmed().simplified();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    const QLocale c = QLocale::c();
    for (const char* format :
         {"ddd, dd MMM yyyy HH:mm:ss 'GMT'", "dddd, dd-MMM-yy HH:mm:ss 'GMT'", "ddd MMM d HH:mm:ss yyyy"}) {
        QDateTime time = c.toDateTime(text, QString::fromLatin1(format));
        if (time.isValid()) {
            // The text was parsed as local time. This keeps the clock reading and only relabels it
            // as UTC, where a conversion would shift the hour.
            time.setTimeZone(QTimeZone::utc());
            // Two-digit years are read as 19yy: "94" stays 1994, while "30" gives 1930 and becomes
            // 2030.
            if (time.date().year() < 1970) {
                time = time.addYears(100);
            }
            return time;
        }
    }
    return std::nullopt;
}

QByteArray formatHttpDate(const QDateTime& time)
{
    return QLocale::c().toString(time.toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'")).toLatin1();
}

bool isStorable(int status, const HeaderList& responseHeaders)
{
    return status == 200 && !parseCacheControl(joinedHeaderValues(responseHeaders, "Cache-Control")).noStore;
}

qint64 freshnessLifetimeSeconds(const HeaderList& responseHeaders, const StoredTiming& timing)
{
    const CacheControl control = parseCacheControl(joinedHeaderValues(responseHeaders, "Cache-Control"));
    if (control.noCache || control.noStore) {
        return 0;
    }
    if (control.maxAgeSeconds) {
        return *control.maxAgeSeconds;
    }
    // Expires and Last-Modified are measured against the server's own Date, so a clock difference
    // to this machine cancels out. The arrival time stands in when Date is missing or unreadable.
    const auto date = parseHttpDate(headerValue(responseHeaders, "Date"));
    const qint64 dateMs = date ? date->toMSecsSinceEpoch() : timing.responseTimeMs;
    const QByteArray expiresHeader = headerValue(responseHeaders, "Expires");
    if (!expiresHeader.isEmpty()) {
        // An Expires that cannot be read means "already expired".
        const auto expires = parseHttpDate(expiresHeader);
        return expires ? std::max<qint64>(0, (expires->toMSecsSinceEpoch() - dateMs) / 1000) : 0;
    }
    // A resource last changed 10 days (864000 s) before Date gets 86400 s, one day. A
    // Last-Modified later than Date gives 0.
    if (const auto lastModified = parseHttpDate(headerValue(responseHeaders, "Last-Modified"))) {
        return std::max<qint64>(0, (dateMs - lastModified->toMSecsSinceEpoch()) / 1000 / 10);
    }
    return 0;
}

qint64 currentAgeSeconds(const HeaderList& responseHeaders, const StoredTiming& timing, qint64 nowMs)
{
    bool ok = false;
    const qint64 ageValue = std::max<qint64>(0, headerValue(responseHeaders, "Age").trimmed().toLongLong(&ok));
    const auto date = parseHttpDate(headerValue(responseHeaders, "Date"));
    const qint64 dateMs = date ? date->toMSecsSinceEpoch() : timing.responseTimeMs;
    // The clamp covers a server clock that runs ahead of ours, which would otherwise make the
    // answer younger than new.
    const qint64 apparentAge = std::max<qint64>(0, timing.responseTimeMs - dateMs);
    const qint64 responseDelay = std::max<qint64>(0, timing.responseTimeMs - timing.requestTimeMs);
    const qint64 correctedAgeValue = (ok ? ageValue * 1000 : 0) + responseDelay;
    // The larger estimate wins. With Age 30, a 2 s round trip and a Date equal to the arrival
    // time, this is max(0, 32000) ms; read 10 s later, the result is 42.
    const qint64 correctedInitialAge = std::max(apparentAge, correctedAgeValue);
    const qint64 residentTime = std::max<qint64>(0, nowMs - timing.responseTimeMs);
    return (correctedInitialAge + residentTime) / 1000;
}

} // namespace app::services::detail
