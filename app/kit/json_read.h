#pragma once

#include "kit/failure.h"
#include "kit/json_value.h"

#include <QString>

#include <initializer_list>
#include <optional>

namespace app::kit {

// A present value of the wrong JSON type. Parsers of records and data files raise it; the caller decides.
class JsonTypeError : public Failure {
public:
    using Failure::Failure;
};

// Strict readers of one member. A member that is absent or JSON null counts as absent (no value); a present
// value of another type raises JsonTypeError naming the key.
[[nodiscard]] const JsonValue* presentMember(const JsonObject& object, const QString& key);
// The first of `keys` that is present ("keys a, then b").
[[nodiscard]] const JsonValue* firstPresent(const JsonObject& object, std::initializer_list<QString> keys);

[[nodiscard]] std::optional<QString> optionalText(const JsonObject& object, const QString& key);
[[nodiscard]] std::optional<bool> optionalBool(const JsonObject& object, const QString& key);
// A JSON integer token; 5.0 is not one.
[[nodiscard]] std::optional<qint64> optionalInteger(const JsonObject& object, const QString& key);
// Any number, as a real.
[[nodiscard]] std::optional<double> optionalNumber(const JsonObject& object, const QString& key);
[[nodiscard]] std::optional<JsonObject> optionalObject(const JsonObject& object, const QString& key);
[[nodiscard]] std::optional<JsonArray> optionalArray(const JsonObject& object, const QString& key);

// Raises JsonTypeError when `value` is not of `expected`, naming `key`.
void expectType(const JsonValue& value, JsonValue::Type expected, const QString& key);
// The document itself must be an object.
[[nodiscard]] const JsonObject& expectObject(const JsonValue& document);

} // namespace app::kit
