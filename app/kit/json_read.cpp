/*
 * Reads members of a JSON object into optionals, keeping absence apart from a wrong type. The
 * typed readers share one path: presentMember finds the member and drops null, expectType throws
 * on another type, and only then is the value read. That order matters because the reads of
 * JsonValue answer a wrong type with an empty value, which would pass bad data on as 0, false or
 * empty text.
 */
#include "kit/json_read.h"

namespace app::kit {

namespace {
bool matches(const JsonValue& value, JsonValue::Type expected)
{
    // A real is expected wherever "a number" is; an integer is one too.
    if (expected == JsonValue::Type::Real) {
        // A member holding 5 thus passes optionalNumber and is read as 5.0, while 5.0 fails
        // optionalInteger, since the exact comparison below applies there.
        return value.isNumber();
    }
    return value.type() == expected;
}
} // namespace

const JsonValue* presentMember(const JsonObject& object, const QString& key)
{
    const JsonValue* value = object.find(key);
    // The pointer leads into the object's own member storage, so it must not be used after the
    // object is changed or destroyed.
    return value && !value->isNull() ? value : nullptr;
}

const JsonValue* firstPresent(const JsonObject& object, std::initializer_list<QString> keys)
{
    // Order in the list is priority, and a null member is passed over: for {"a": null, "b": 1} and
    // the keys a, b the result is the value of b.
    for (const auto& key : keys) {
        if (const JsonValue* value = presentMember(object, key)) {
            return value;
        }
    }
    return nullptr;
}

void expectType(const JsonValue& value, JsonValue::Type expected, const QString& key)
{
    if (!matches(value, expected)) {
        // All three texts are filled in by one arg call, so a key that itself contains "%3" is not
        // taken for a marker.
        throw JsonTypeError(QStringLiteral("Expected %1 for \"%2\" but found %3")
                                .arg(jsonTypeName(expected), key, jsonTypeName(value.type())));
    }
}

const JsonObject& expectObject(const JsonValue& document)
{
    if (!document.isObject()) {
        throw JsonTypeError(
            QStringLiteral("Expected a JSON object but found %1").arg(jsonTypeName(document.type())));
    }
    // The reference is to the object held by the document, so the document or a copy of it has to
    // outlive its use.
    return document.toObject();
}

std::optional<QString> optionalText(const JsonObject& object, const QString& key)
{
    const JsonValue* value = presentMember(object, key);
    if (!value) {
        return std::nullopt;
    }
    expectType(*value, JsonValue::Type::String, key);
    return value->toString();
}

std::optional<bool> optionalBool(const JsonObject& object, const QString& key)
{
    const JsonValue* value = presentMember(object, key);
    if (!value) {
        return std::nullopt;
    }
    expectType(*value, JsonValue::Type::Bool, key);
    return value->toBool();
}

std::optional<qint64> optionalInteger(const JsonObject& object, const QString& key)
{
    const JsonValue* value = presentMember(object, key);
    if (!value) {
        return std::nullopt;
    }
    expectType(*value, JsonValue::Type::Integer, key);
    return value->toInteger();
}

std::optional<double> optionalNumber(const JsonObject& object, const QString& key)
{
    const JsonValue* value = presentMember(object, key);
    if (!value) {
        return std::nullopt;
    }
    expectType(*value, JsonValue::Type::Real, key);
    return value->toReal();
}

std::optional<JsonObject> optionalObject(const JsonObject& object, const QString& key)
{
    const JsonValue* value = presentMember(object, key);
    if (!value) {
        return std::nullopt;
    }
    expectType(*value, JsonValue::Type::Object, key);
    return value->toObject();
}

std::optional<JsonArray> optionalArray(const JsonObject& object, const QString& key)
{
    const JsonValue* value = presentMember(object, key);
    if (!value) {
        return std::nullopt;
    }
    expectType(*value, JsonValue::Type::Array, key);
    return value->toArray();
}

} // namespace app::kit
