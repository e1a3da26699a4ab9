/*
 * Unwraps the payload of an ApiResponse; both functions hand out copies, so a result does not
 * depend on the response staying alive.
 */
#include "services/rest/api_response.h"

namespace app::services {

std::optional<kit::Json> listAnswer(const ApiResponse& response)
{
    if (!response.isJson) {
        return std::nullopt;
    }
    const kit::Json* list = &response.body;
    if (response.body.is_object()) {
        const auto data = response.body.find("data");
        list = data != response.body.end() ? &*data : nullptr;
    }
    // Null here means an object without "data"; a "data" that is not a list is refused as well.
    if (!list || !list->is_array()) {
        return std::nullopt;
    }
    return *list;
}

kit::Json objectAnswer(const ApiResponse& response)
{
    if (response.isJson && response.body.is_object()) {
        const auto data = response.body.find("data");
        if (data != response.body.end()) {
            return *data;
        }
    }
    return response.body;
}

} // namespace app::services
