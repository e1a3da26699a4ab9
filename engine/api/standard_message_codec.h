#pragma once

#include "engine/api/value.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

// One value in the standard encoding: a type byte and its little-endian payload (see the design notes for the
// table). Decoding is strict: truncated input, an unknown type, nesting deeper than 256 or bytes left over after
// the value give no value and an error text; it never reads past the buffer.
class StandardMessageCodec {
public:
    [[nodiscard]] static std::vector<std::uint8_t> encode(const Value& value);
    [[nodiscard]] static std::optional<Value> decode(std::span<const std::uint8_t> message,
                                                     std::string* error = nullptr);
};

} // namespace engine
