#pragma once

#include "kit/core/failure.h"
#include "kit/core/json.h"

#include <QString>

#include <initializer_list>
#include <optional>
#include <string_view>

namespace app::kit {

// A present value of the wrong JSON type. Parsers of records and data files raise it; the caller decides.
class JsonTypeError : public Failure {
public:
    using Failure::Failure;
};

// Strict readers of one member of an object value (keys are UTF-8). A member that is absent or JSON null counts as
// absent (no value); a present value of another type raises JsonTypeError naming the key. A value that is not an
// object has no members.
[[nodiscard]] const Json* presentMember(const Json& object, std::string_view key);
// The first of `keys` that is present ("keys a, then b").
[[nodiscard]] const Json* firstPresent(const Json& object, std::initializer_list<std::string_view> keys);

[[nodiscard]] std::optional<QString> optionalText(const Json& object, std::string_view key);
[[nodiscard]] std::optional<bool> optionalBool(const Json& object, std::string_view key);
// A JSON integer token that fits 64 bits; 5.0 is not one.
[[nodiscard]] std::optional<qint64> optionalInteger(const Json& object, std::string_view key);
// Any number, as a real.
[[nodiscard]] std::optional<double> optionalNumber(const Json& object, std::string_view key);
[[nodiscard]] std::optional<Json> optionalObject(const Json& object, std::string_view key);
[[nodiscard]] std::optional<Json> optionalArray(const Json& object, std::string_view key);

// Raises JsonTypeError when `value` is not of `expected` (Real accepts any number), naming `key`.
void expectKind(const Json& value, JsonKind expected, std::string_view key);
// The document itself must be an object.
[[nodiscard]] const Json& expectObject(const Json& document);

} // namespace app::kit
