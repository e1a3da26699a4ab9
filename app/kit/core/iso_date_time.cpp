/*
 * Turns ISO 8601 text into a local QDateTime and back. One anchored pattern splits the text into
 * numbered groups; it checks digits only, so the ranges of date, time and offset are checked
 * afterwards, each in its own step.
 */
#include "kit/core/iso_date_time.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace app::kit {

std::optional<QDateTime> parseIso8601(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d{1,6}))?)?)?(?:(Z|z)|([+-])(\d{2})(?::?(\d{2}))?)?$)"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    // A group that took no part in the match reads as 0, so a date alone means midnight.
    const auto number = [&match](int group) { return match.captured(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    if (!date.isValid()) {
        return std::nullopt;
    }
    int millis = 0;
    if (match.hasCaptured(7)) {
        // "5" is padded to "500" and "123456" is cut to "123".
        millis = match.captured(7).leftJustified(3, QLatin1Char('0')).left(3).toInt();
    }
    const QTime time(number(4), number(5), number(6), millis);
    if (!time.isValid()) {
        return std::nullopt;
    }
    if (match.hasCaptured(8)) {
        return QDateTime(date, time, QTimeZone::utc()).toLocalTime();
    }
    if (match.hasCaptured(9)) {
        const int hours = number(10);
        const int minutes = match.hasCaptured(11) ? number(11) : 0;
        if (hours > 23 || minutes > 59) {
            return std::nullopt;
        }
        const int sign = match.captured(9) == QLatin1String("-") ? -1 : 1;
        // "-03:30" gives -(3 * 3600 + 30 * 60) = -12600 seconds, so 10:00 there is 13:30 UTC.
        return QDateTime(date, time, QTimeZone(sign * (hours * 3600 + minutes * 60))).toLocalTime();
    }
    return QDateTime(date, time);
}

QString formatLocalIso8601(const QDateTime& time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

} // namespace app::kit
