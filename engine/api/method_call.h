#pragma once

#include "engine/api/value.h"

#include <string>

namespace engine {

// A method call on a channel: its name and one argument value (often a map, null when there is none).
struct MethodCall {
    std::string method;
    Value arguments;
};

// What came back for a call: a result, an error with code, message and details, or "not implemented" (the
// other side has no handler on the channel or does not know the method).
struct MethodError {
    std::string code;
    std::string message;
    Value details;

    bool operator==(const MethodError&) const = default;
};

struct MethodReply {
    enum class Kind { Success, Error, NotImplemented };

    Kind kind = Kind::NotImplemented;
    Value result;
    MethodError error;

    [[nodiscard]] static MethodReply success(Value result) { return {Kind::Success, std::move(result), {}}; }
    [[nodiscard]] static MethodReply failure(MethodError error) { return {Kind::Error, {}, std::move(error)}; }
    [[nodiscard]] static MethodReply notImplemented() { return {}; }

    [[nodiscard]] bool isSuccess() const { return kind == Kind::Success; }

    bool operator==(const MethodReply&) const = default;
};

} // namespace engine
