/*
 * Unwraps an answer whose payload may be the body itself or its "data" member: the list form gives
 * nothing when it finds no array, while the object form falls back to the whole body.
 */
#include "services/api_response.h"

namespace app::services {

std::optional<kit::JsonArray> listAnswer(const ApiResponse& response)
{
    if (!response.isJson) {
        return std::nullopt;
    }
    const kit::JsonValue* list = &response.body;
    if (response.body.isObject()) {
        list = response.body.toObject().find(QStringLiteral("data"));
    }
    if (!list || !list->isArray()) {
        return std::nullopt;
    }
    return list->toArray();
}

kit::JsonValue objectAnswer(const ApiResponse& response)
{
    if (response.isJson && response.body.isObject()) {
        if (const auto* data = response.body.toObject().find(QStringLiteral("data"))) {
            return *data;
        }
    }
    return response.body;
}

} // namespace app::services
