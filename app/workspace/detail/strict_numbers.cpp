/*
 * Narrows JSON numbers to the types their callers store and raises an error where a plain cast
 * would lose the value. truncatedInt builds on finiteReal, exactInt on the kit's integer reader,
 * and monitorIndexKey parses object keys, which are text in JSON.
 */
#include "workspace/detail/strict_numbers.h"

#include "kit/core/failure.h"
#include "kit/core/json_read.h"

#include <cmath>
#include <limits>

namespace app::workspace::detail {

namespace {

QString keyText(std::string_view key)
{
    return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
}

constexpr double kIntMax = std::numeric_limits<int>::max();

} // namespace

std::optional<double> finiteReal(const kit::Json& object, std::string_view key)
{
    const auto value = kit::optionalNumber(object, key);
    // truncatedInt relies on this test: NaN would pass both of its range comparisons, and casting
    // it to int is undefined.
    if (value && !std::isfinite(*value)) {
        throw kit::Failure(QStringLiteral("\"%1\" is not a finite number").arg(keyText(key)));
    }
    return value;
}

std::optional<int> truncatedInt(const kit::Json& object, std::string_view key, int minimum)
{
    const auto value = finiteReal(object, key);
    if (!value) {
        return std::nullopt;
    }
    // Truncated before the range check, so -0.5 with a minimum of 0 is accepted as 0, and
    // 2147483647.9 gives 2147483647.
    const double whole = std::trunc(*value);
    if (whole < minimum || whole > kIntMax) {
        throw kit::Failure(QStringLiteral("\"%1\" is out of range: %2").arg(keyText(key)).arg(*value));
    }
    return static_cast<int>(whole);
}

std::optional<int> exactInt(const kit::Json& object, std::string_view key)
{
    const auto value = kit::optionalInteger(object, key);
    if (!value) {
        return std::nullopt;
    }
    if (*value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max()) {
        throw kit::Failure(QStringLiteral("\"%1\" is out of range: %2").arg(keyText(key)).arg(*value));
    }
    return static_cast<int>(*value);
}

int monitorIndexKey(const std::string& key)
{
    const auto refuse = [&key] {
        return kit::Failure(QStringLiteral("\"%1\" is not a monitor index").arg(QString::fromStdString(key)));
    };
    // Ten digits are enough for 2147483647, and even 9999999999 fits a qint64, so the loop cannot
    // overflow before the final check. Leading zeros pass: "007" gives 7.
    if (key.empty() || key.size() > 10) {
        throw refuse();
    }
    qint64 index = 0;
    for (const char digit : key) {
        if (digit < '0' || digit > '9') {
            throw refuse();
        }
        index = index * 10 + (digit - '0');
    }
    if (index > std::numeric_limits<int>::max()) {
        throw refuse();
    }
    return static_cast<int>(index);
}

} // namespace app::workspace::detail
