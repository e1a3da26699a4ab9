/*
 * Writes a JsonValue as JSON text without any spacing. appendValue walks the value depth first and
 * appends to one shared byte array, with strings and reals going through helpers of their own.
 * Members come out in their stored order, and reals keep a mark that tells them from integers. A
 * non-finite real inside the value makes the writer throw, and the partly built text is then
 * dropped.
 */
#include "kit/json.h"

#include <QLocale>

#include <cmath>

namespace app::kit {

namespace {
QString realText(double value)
{
    // JSON has no notation for NaN or infinity.
    if (!std::isfinite(value)) {
        throw Failure(QStringLiteral("Cannot write a non-finite number as JSON"));
    }
    // The shortest digits that read back as the same double, so 0.1 is written as 0.1 without a
    // tail of rounding digits.
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // 5.0 comes out of the conversion as "5" and would read back as an integer, so it becomes
    // "5.0"; "1e+20" already shows that it is a real.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1Char('n'))) {
        text += QStringLiteral(".0");
    }
    return text;
}

void appendString(QByteArray& out, const QString& text)
{
    out.append('"');
    // Everything before plainStart is already written. For a"b the quote at index 1 flushes a,
    // appends the escape and moves plainStart to 2; the last flush then writes b.
    qsizetype plainStart = 0;
    // Plain runs are converted whole, so surrogate pairs stay together.
    const auto flush = [&](qsizetype upTo) {
        if (upTo > plainStart) {
            out.append(QStringView(text).mid(plainStart, upTo - plainStart).toUtf8());
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        const char* escape = nullptr;
        switch (unit) {
        case u'"':
            escape = "\\\"";
            break;
        case u'\\':
            escape = "\\\\";
            break;
        case u'\b':
            escape = "\\b";
            break;
        case u'\f':
            escape = "\\f";
            break;
        case u'\n':
            escape = "\\n";
            break;
        case u'\r':
            escape = "\\r";
            break;
        case u'\t':
            escape = "\\t";
            break;
        default:
            break;
        }
        // Only quotes, backslashes and control characters below 0x20 need an escape; other text,
        // non-ASCII included, stays in the plain run and is written as UTF-8.
        if (!escape && unit >= 0x20) {
            continue;
        }
        flush(i);
        plainStart = i + 1;
        if (escape) {
            out.append(escape);
        } else {
            out.append(QStringLiteral("\\u%1").arg(static_cast<int>(unit), 4, 16, QLatin1Char('0')).toLatin1());
        }
    }
    flush(text.size());
    out.append('"');
}

void appendValue(QByteArray& out, const JsonValue& value)
{
    switch (value.type()) {
    case JsonValue::Type::Null:
        out.append("null");
        break;
    case JsonValue::Type::Bool:
        out.append(value.toBool() ? "true" : "false");
        break;
    case JsonValue::Type::Integer:
        out.append(QByteArray::number(value.toInteger()));
        break;
    case JsonValue::Type::Real:
        out.append(realText(value.toReal()).toLatin1());
        break;
    case JsonValue::Type::String:
        appendString(out, value.toString());
        break;
    case JsonValue::Type::Array: {
        out.append('[');
        // The comma goes before each element but the first, so an empty list is written as [] and
        // no comma trails.
        bool first = true;
        for (const auto& element : value.toArray()) {
            if (!first) {
                out.append(',');
            }
            first = false;
            appendValue(out, element);
        }
        out.append(']');
        break;
    }
    case JsonValue::Type::Object: {
        out.append('{');
        bool first = true;
        for (const auto& [key, member] : value.toObject()) {
            if (!first) {
                out.append(',');
            }
            first = false;
            // Keys need the same escaping as string values.
            appendString(out, key);
            out.append(':');
            appendValue(out, member);
        }
        out.append('}');
        break;
    }
    }
}
} // namespace

QByteArray toCompactJson(const JsonValue& value)
{
    QByteArray out;
    appendValue(out, value);
    return out;
}

QString textForm(const JsonValue& value)
{
    switch (value.type()) {
    case JsonValue::Type::String:
        // Text is returned bare, without the quotes and escapes that toCompactJson would add.
        return value.toString();
    case JsonValue::Type::Real:
        // realText throws on a non-finite number, so a lone one takes Qt's own text instead.
        // Inside a list or object it still throws, through toCompactJson below.
        return std::isfinite(value.toReal()) ? realText(value.toReal()) : QString::number(value.toReal());
    default:
        return QString::fromUtf8(toCompactJson(value));
    }
}

} // namespace app::kit
