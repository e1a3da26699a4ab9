#pragma once

#include "kit/failure.h"
#include "kit/json_value.h"

#include <QByteArray>

namespace app::kit {

// Strict JSON text (RFC 8259) to a value. Raises JsonParseError naming the offset of the first fault.
class JsonParseError : public Failure {
public:
    using Failure::Failure;
};
[[nodiscard]] JsonValue parseJson(const QByteArray& utf8);

// Compact JSON text in UTF-8, members in their order. Reals keep a fraction part ("2.0"), so they read back as
// reals. Raises Failure for a NaN or an infinite real, which JSON cannot hold.
[[nodiscard]] QByteArray toCompactJson(const JsonValue& value);

// The text form of any JSON value: texts as they are, integers in decimal, reals in the shortest form that reads
// back the same ("1.1", "2.0"), true or false, "null", lists and objects as compact JSON.
[[nodiscard]] QString textForm(const JsonValue& value);

} // namespace app::kit
