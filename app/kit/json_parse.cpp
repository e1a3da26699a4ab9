/*
 * Reads JSON text by recursive descent: one function for each kind of value, all moving a single
 * position through the caller's bytes. The value's first byte picks the function, and objects and
 * arrays call back into parseValue() one level deeper. Each function leaves the position just past
 * what it read, so its caller can check what follows. The first fault throws with the current
 * position, which ends the whole parse, so no partial value is returned.
 */
#include "kit/json.h"

#include <charconv>
#include <cmath>

namespace app::kit {

namespace {
// Bounds the recursion, so that deeply nested text raises an error instead of exhausting the
// stack. The outermost value has depth 0, so 513 arrays inside one another pass and the 514th
// fails.
constexpr int kMaxDepth = 512;

class Parser {
public:
    // Keeps pointers into the text without copying it, so the byte array must outlive the parser
    // and stay unchanged.
    explicit Parser(const QByteArray& text) : m_begin(text.constData()), m_pos(m_begin), m_end(m_begin + text.size()) {}

    JsonValue parseDocument()
    {
        skipWhitespace();
        JsonValue value = parseValue(0);
        skipWhitespace();
        // Only whitespace may follow the value: "1 2" is refused at offset 2.
        if (m_pos != m_end) {
            fail(QStringLiteral("unexpected text after the value"));
        }
        return value;
    }

private:
    [[noreturn]] void fail(const QString& what) const
    {
        // The offset counts bytes of UTF-8, not characters.
        throw JsonParseError(QStringLiteral("Invalid JSON at offset %1: %2").arg(m_pos - m_begin).arg(what));
    }

    void skipWhitespace()
    {
        while (m_pos != m_end && (*m_pos == ' ' || *m_pos == '\t' || *m_pos == '\n' || *m_pos == '\r')) {
            ++m_pos;
        }
    }

    // Moves the position only on a full match, so a misspelt literal is reported at its first
    // letter. It does not look at what follows: in "nullx" the literal is taken and the caller
    // refuses the "x".
    bool consumeLiteral(const char* literal)
    {
        const char* p = m_pos;
        for (const char* l = literal; *l; ++l, ++p) {
            if (p == m_end || *p != *l) {
                return false;
            }
        }
        m_pos = p;
        return true;
    }

    // Expects whitespace to be skipped already. An empty text, or one that stops where a value is
    // due, ends at the second check.
    JsonValue parseValue(int depth)
    {
        if (depth > kMaxDepth) {
            fail(QStringLiteral("nested too deeply"));
        }
        if (m_pos == m_end) {
            fail(QStringLiteral("unexpected end of text"));
        }
        switch (*m_pos) {
        case '{':
            return parseObject(depth);
        case '[':
            return parseArray(depth);
        case '"':
            return JsonValue(parseString());
        case 't':
            if (consumeLiteral("true")) {
                return JsonValue(true);
            }
            break;
        case 'f':
            if (consumeLiteral("false")) {
                return JsonValue(false);
            }
            break;
        case 'n':
            if (consumeLiteral("null")) {
                return JsonValue();
            }
            break;
        default:
            if (*m_pos == '-' || (*m_pos >= '0' && *m_pos <= '9')) {
                return parseNumber();
            }
            break;
        }
        // Misspelt literals end up here too, as do a leading "+" or ".", which JSON does not allow
        // for numbers.
        fail(QStringLiteral("unexpected character"));
    }

    JsonValue parseObject(int depth)
    {
        ++m_pos; // '{'
        JsonObject object;
        skipWhitespace();
        if (m_pos != m_end && *m_pos == '}') {
            ++m_pos;
            return JsonValue(std::move(object));
        }
        while (true) {
            skipWhitespace();
            // Also reached after a comma, where a closing brace is not accepted, so {"a":1,} is
            // refused.
            if (m_pos == m_end || *m_pos != '"') {
                fail(QStringLiteral("expected a member name"));
            }
            QString key = parseString();
            skipWhitespace();
            if (m_pos == m_end || *m_pos != ':') {
                fail(QStringLiteral("expected ':'"));
            }
            ++m_pos;
            skipWhitespace();
            object.set(key, parseValue(depth + 1));
            skipWhitespace();
            if (m_pos == m_end) {
                fail(QStringLiteral("unexpected end of text"));
            }
            if (*m_pos == ',') {
                ++m_pos;
                continue;
            }
            if (*m_pos == '}') {
                ++m_pos;
                return JsonValue(std::move(object));
            }
            fail(QStringLiteral("expected ',' or '}'"));
        }
    }

    JsonValue parseArray(int depth)
    {
        ++m_pos; // '['
        JsonArray array;
        skipWhitespace();
        if (m_pos != m_end && *m_pos == ']') {
            ++m_pos;
            return JsonValue(std::move(array));
        }
        while (true) {
            skipWhitespace();
            // After a comma a value is required, and parseValue() refuses the bracket, so [1,]
            // fails while [] was handled above.
            array.push_back(parseValue(depth + 1));
            skipWhitespace();
            if (m_pos == m_end) {
                fail(QStringLiteral("unexpected end of text"));
            }
            if (*m_pos == ',') {
                ++m_pos;
                continue;
            }
            if (*m_pos == ']') {
                ++m_pos;
                return JsonValue(std::move(array));
            }
            fail(QStringLiteral("expected ',' or ']'"));
        }
    }

    int hexDigit(char c) const
    {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        if (c >= 'A' && c <= 'F') {
            return c - 'A' + 10;
        }
        return -1;
    }

    char16_t parseHex4()
    {
        // Checked first, as the loop below reads four bytes without looking at the end.
        if (m_end - m_pos < 4) {
            fail(QStringLiteral("short \\u escape"));
        }
        int value = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexDigit(m_pos[i]);
            if (digit < 0) {
                fail(QStringLiteral("bad \\u escape"));
            }
            // For "00e9" the value goes 0, 0, 14 and then 14 * 16 + 9 = 233.
            value = value * 16 + digit;
        }
        // Moves on only when all four digits are good, so an error points at the first digit.
        m_pos += 4;
        return static_cast<char16_t>(value);
    }

    QString parseString()
    {
        ++m_pos; // '"'
        // The text is gathered as UTF-8 bytes and converted once at the end; converting byte by
        // byte would break characters of several bytes.
        QByteArray utf8;
        while (true) {
            if (m_pos == m_end) {
                fail(QStringLiteral("unterminated text"));
            }
            const char c = *m_pos;
            if (c == '"') {
                ++m_pos;
                break;
            }
            // The cast matters where char is signed: bytes from 0x80 up would be negative there,
            // and non-ASCII text would be taken for control characters.
            if (static_cast<unsigned char>(c) < 0x20) {
                fail(QStringLiteral("control character in text"));
            }
            if (c != '\\') {
                utf8.append(c);
                ++m_pos;
                continue;
            }
            ++m_pos;
            if (m_pos == m_end) {
                fail(QStringLiteral("unterminated escape"));
            }
            const char escape = *m_pos++;
            switch (escape) {
            case '"':
            case '\\':
            case '/':
                utf8.append(escape);
                break;
            case 'b':
                utf8.append('\b');
                break;
            case 'f':
                utf8.append('\f');
                break;
            case 'n':
                utf8.append('\n');
                break;
            case 'r':
                utf8.append('\r');
                break;
            case 't':
                utf8.append('\t');
                break;
            case 'u': {
                char16_t units[2] = {parseHex4(), 0};
                qsizetype count = 1;
                if (QChar::isHighSurrogate(units[0]) && m_end - m_pos >= 6 && m_pos[0] == '\\' && m_pos[1] == 'u') {
                    const char* save = m_pos;
                    m_pos += 2;
                    const char16_t low = parseHex4();
                    if (QChar::isLowSurrogate(low)) {
                        units[1] = low;
                        count = 2;
                    } else {
                        m_pos = save;
                    }
                }
                utf8.append(QString(reinterpret_cast<const QChar*>(units), count).toUtf8());
                break;
            }
            default:
                fail(QStringLiteral("unknown escape"));
            }
        }
        return QString::fromUtf8(utf8);
    }

    // Walks the number by the JSON grammar first and converts the range found afterwards, since
    // from_chars alone would accept forms that JSON forbids, such as "1." or "012".
    JsonValue parseNumber()
    {
        const char* start = m_pos;
        bool integral = true;
        if (*m_pos == '-') {
            ++m_pos;
        }
        if (m_pos == m_end || !(*m_pos >= '0' && *m_pos <= '9')) {
            fail(QStringLiteral("bad number"));
        }
        // Nothing may follow a leading zero but a fraction or an exponent: "012" stops after the
        // 0, and the caller refuses the "1".
        if (*m_pos == '0') {
            ++m_pos;
        } else {
            while (m_pos != m_end && *m_pos >= '0' && *m_pos <= '9') {
                ++m_pos;
            }
        }
        if (m_pos != m_end && *m_pos == '.') {
            integral = false;
            ++m_pos;
            if (m_pos == m_end || !(*m_pos >= '0' && *m_pos <= '9')) {
                fail(QStringLiteral("bad number"));
            }
            while (m_pos != m_end && *m_pos >= '0' && *m_pos <= '9') {
                ++m_pos;
            }
        }
        if (m_pos != m_end && (*m_pos == 'e' || *m_pos == 'E')) {
            // An exponent makes a real even of a whole number, so 1e3 reads as 1000.0.
            integral = false;
            ++m_pos;
            if (m_pos != m_end && (*m_pos == '+' || *m_pos == '-')) {
                ++m_pos;
            }
            if (m_pos == m_end || !(*m_pos >= '0' && *m_pos <= '9')) {
                fail(QStringLiteral("bad number"));
            }
            while (m_pos != m_end && *m_pos >= '0' && *m_pos <= '9') {
                ++m_pos;
            }
        }
        // from_chars ignores the C locale, which QCoreApplication sets from the environment.
        if (integral) {
            qint64 value = 0;
            const auto [end, error] = std::from_chars(start, m_pos, value);
            // 9223372036854775807 still fits; one more sets the error and goes on to the
            // conversion below.
            if (error == std::errc() && end == m_pos) {
                return JsonValue(value);
            }
            // Too large for a 64-bit integer: kept as a real, like other readers of JSON do.
        }
        double value = 0.0;
        const auto [end, error] = std::from_chars(start, m_pos, value);
        // A number such as 1e999 does not fit a double and is refused instead of becoming
        // infinite.
        if (error != std::errc() || end != m_pos || !std::isfinite(value)) {
            fail(QStringLiteral("number out of range"));
        }
        return JsonValue(value);
    }

    const char* m_begin;
    // Stays between the begin and the end, which is one past the last byte; compare it with the
    // end before reading through it.
    const char* m_pos;
    const char* m_end;
};
} // namespace

JsonValue parseJson(const QByteArray& utf8)
{
    return Parser(utf8).parseDocument();
}

} // namespace app::kit
