#include "engine/api/standard_message_codec.h"

#include "engine/api/detail/value_encoding.h"

namespace engine {

std::vector<std::uint8_t> StandardMessageCodec::encode(const Value& value)
{
    std::vector<std::uint8_t> out;
    out.reserve(detail::encodedSize(value, 0));
    detail::ByteWriter writer(out);
    detail::writeValue(writer, value);
    return out;
}

std::optional<Value> StandardMessageCodec::decode(std::span<const std::uint8_t> message, std::string* error)
{
    std::string problem;
    detail::ByteReader reader(message);
    auto value = detail::readValue(reader, problem);
    if (value && !reader.atEnd()) {
        problem = "trailing bytes after the value (byte " + std::to_string(reader.position()) + ")";
        value.reset();
    }
    if (!value && error) {
        *error = problem;
    }
    return value;
}

} // namespace engine
