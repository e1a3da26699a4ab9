#pragma once

#include "kit/core/failure.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

namespace app::kit {

// Every JSON value: documents, objects, arrays and scalars. Object members keep their order; integers and reals
// stay distinct kinds (5 is an integer, 5.0 a real); strings hold UTF-8.
using Json = nlohmann::ordered_json;

// Kinds as error texts and the readers see them. Signed and unsigned integers are both Integer.
enum class JsonKind { Null, Bool, Integer, Real, String, Array, Object };
[[nodiscard]] JsonKind jsonKind(const Json& value);
// "null", "boolean", "integer", "number", "text", "list", "object".
[[nodiscard]] QString jsonTypeName(JsonKind kind);

// Strict JSON text (RFC 8259) to a value: invalid UTF-8, unpaired surrogate escapes, trailing text and numbers out
// of range are refused. Raises JsonParseError naming where the fault is.
class JsonParseError : public Failure {
public:
    using Failure::Failure;
};
[[nodiscard]] Json parseJson(const QByteArray& utf8);

// Compact JSON text in UTF-8, members in their order. Reals keep a fraction part ("2.0"), so they read back as
// reals. Raises Failure for a NaN or an infinite real, which JSON cannot hold, and for a text that is not UTF-8.
[[nodiscard]] QByteArray toCompactJson(const Json& value);

// The text form of any JSON value: texts as they are, integers in decimal, reals in the shortest form that reads
// back the same ("1.1", "2.0"), true or false, "null", lists and objects as compact JSON.
[[nodiscard]] QString textForm(const Json& value);

// A string value as QString (empty for any other kind), and a QString as a string value.
[[nodiscard]] QString toQString(const Json& stringValue);
[[nodiscard]] Json jsonString(const QString& text);

} // namespace app::kit

// QString converts to and from a JSON string, so values can be built as Json{{"key", someQString}}.
void to_json(app::kit::Json& json, const QString& text);
void from_json(const app::kit::Json& json, QString& text);
