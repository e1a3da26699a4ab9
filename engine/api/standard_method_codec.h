#pragma once

#include "engine/api/method_call.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

// Method calls and reply envelopes in the standard encoding. A call is the method name (a string value) followed
// by the arguments (one value). A reply is 0 then the result, or 1 then code (string), message (string or null)
// and details (a value); an empty reply means "not implemented". Malformed bytes give no value and an error text.
class StandardMethodCodec {
public:
    [[nodiscard]] static std::vector<std::uint8_t> encodeMethodCall(const MethodCall& call);
    [[nodiscard]] static std::optional<MethodCall> decodeMethodCall(std::span<const std::uint8_t> message,
                                                                    std::string* error = nullptr);

    [[nodiscard]] static std::vector<std::uint8_t> encodeSuccessEnvelope(const Value& result);
    [[nodiscard]] static std::vector<std::uint8_t> encodeErrorEnvelope(const MethodError& error);
    // The empty reply.
    [[nodiscard]] static std::vector<std::uint8_t> encodeNotImplemented() { return {}; }
    [[nodiscard]] static std::optional<MethodReply> decodeEnvelope(std::span<const std::uint8_t> reply,
                                                                   std::string* error = nullptr);
};

} // namespace engine
