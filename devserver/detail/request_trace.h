#pragma once

#include "devserver/detail/faults.h"

#include <optional>
#include <string>
#include <vector>

namespace dusklane::devserver {

// What one worker thread knows about the request it serves: cpp-httplib runs a request on one thread from the
// routing to the last write, so these values travel from the middleware to the handlers and the logger.
struct RequestTrace {
    static void setFault(std::optional<FaultRule> fault);
    static const std::optional<FaultRule>& fault();

    static void setFormFields(std::vector<std::string> names);
    static std::vector<std::string> takeFormFields();

    static void setLogged(bool logged);
    static bool logged();
};

} // namespace dusklane::devserver
