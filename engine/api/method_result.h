#pragma once

#include "engine/api/value.h"

#include <string>

namespace engine {

// The answer to one method call. The first answer counts; later ones are ignored.
class MethodResult {
public:
    virtual ~MethodResult() = default;

    virtual void success(const Value& result = Value()) = 0;
    virtual void error(const std::string& code, const std::string& message = {}, const Value& details = Value()) = 0;
    virtual void notImplemented() = 0;
};

} // namespace engine
