/*
 * Reads single members of a JSON object with a strict type check. Each optional reader takes the
 * same path: presentMember finds the member and treats null as absent, expectKind raises for a
 * wrong type, and only then is the value converted. The conversions rely on that order, since
 * get() alone would turn a real such as 5.7 into an integer without complaint.
 */
#include "kit/core/json_read.h"

#include <limits>

namespace app::kit {

namespace {
bool matches(const Json& value, JsonKind expected)
{
    // A real is expected wherever "a number" is; an integer is one too.
    if (expected == JsonKind::Real) {
        return value.is_number();
    }
    return jsonKind(value) == expected;
}

QString keyText(std::string_view key)
{
    return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
}
} // namespace

// The pointer aims into `object`, so it holds only while that value lives and is not changed.
const Json* presentMember(const Json& object, std::string_view key)
{
    if (!object.is_object()) {
        return nullptr;
    }
    const auto found = object.find(key);
    return found != object.end() && !found->is_null() ? &*found : nullptr;
}

// For {"a": null, "b": 1} and the keys a, b, the null is passed over and the value of b is given.
const Json* firstPresent(const Json& object, std::initializer_list<std::string_view> keys)
{
    for (const auto key : keys) {
        if (const Json* value = presentMember(object, key)) {
            return value;
        }
    }
    return nullptr;
}

void expectKind(const Json& value, JsonKind expected, std::string_view key)
{
    if (!matches(value, expected)) {
        // All three texts go into one arg() call, so a key that contains "%3" is not filled in
        // itself.
        throw JsonTypeError(QStringLiteral("Expected %1 for \"%2\" but found %3")
                                .arg(jsonTypeName(expected), keyText(key), jsonTypeName(jsonKind(value))));
    }
}

// Gives back the reference it was passed, so the result must not outlive the document.
const Json& expectObject(const Json& document)
{
    if (!document.is_object()) {
        throw JsonTypeError(
            QStringLiteral("Expected a JSON object but found %1").arg(jsonTypeName(jsonKind(document))));
    }
    return document;
}

std::optional<QString> optionalText(const Json& object, std::string_view key)
{
    const Json* value = presentMember(object, key);
    if (!value) {
        return std::nullopt;
    }
    expectKind(*value, JsonKind::String, key);
    return toQString(*value);
}

std::optional<bool> optionalBool(const Json& object, std::string_view key)
{
    const Json* value = presentMember(object, key);
    if (!value) {
        return std::nullopt;
    }
    expectKind(*value, JsonKind::Bool, key);
    return value->get<bool>();
}

std::optional<qint64> optionalInteger(const Json& object, std::string_view key)
{
    const Json* value = presentMember(object, key);
    if (!value) {
        return std::nullopt;
    }
    expectKind(*value, JsonKind::Integer, key);
    // 9223372036854775807 passes; one more would turn negative in the conversion below, so it is
    // refused. Signed values already fit.
    if (value->is_number_unsigned() &&
        value->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) {
        throw JsonTypeError(QStringLiteral("The integer for \"%1\" is out of range").arg(keyText(key)));
    }
    return value->get<qint64>();
}

std::optional<double> optionalNumber(const Json& object, std::string_view key)
{
    const Json* value = presentMember(object, key);
    if (!value) {
        return std::nullopt;
    }
    expectKind(*value, JsonKind::Real, key);
    return value->get<double>();
}

std::optional<Json> optionalObject(const Json& object, std::string_view key)
{
    const Json* value = presentMember(object, key);
    if (!value) {
        return std::nullopt;
    }
    expectKind(*value, JsonKind::Object, key);
    // A deep copy, independent of the source object.
    return *value;
}

std::optional<Json> optionalArray(const Json& object, std::string_view key)
{
    const Json* value = presentMember(object, key);
    if (!value) {
        return std::nullopt;
    }
    expectKind(*value, JsonKind::Array, key);
    return *value;
}

} // namespace app::kit
