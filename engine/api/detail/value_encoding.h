#pragma once

#include "engine/api/detail/byte_reader.h"
#include "engine/api/detail/byte_writer.h"
#include "engine/api/value.h"

#include <optional>
#include <string>

namespace engine::detail {

// The value layer of the standard encoding, shared by the message and the method codec so that alignment is
// always counted from the start of the whole message.

// Exact number of bytes `value` takes when written at `offset` (padding included).
[[nodiscard]] std::size_t encodedSize(const Value& value, std::size_t offset);
void writeValue(ByteWriter& writer, const Value& value);
// Null result with `error` set on malformed input.
[[nodiscard]] std::optional<Value> readValue(ByteReader& reader, std::string& error);

// Nesting deeper than this is refused, so hostile input cannot exhaust the stack.
inline constexpr int kMaxNesting = 256;

} // namespace engine::detail
