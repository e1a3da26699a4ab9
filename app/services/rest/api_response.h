#pragma once

#include "kit/core/json.h"

#include <optional>

namespace app::services {

// What ApiClient gives for every answer, 2xx or not.
struct ApiResponse {
    std::optional<int> statusCode;
    // The parsed JSON when the server sent JSON (application/json or +json and well-formed); else the text of the
    // body as a JSON text value.
    kit::Json body;
    bool isJson = false;
    // Given from the response cache (fresh, revalidated by 304, or in place of a failure).
    bool fromCache = false;

    // 200 to 299 inclusive.
    [[nodiscard]] bool isSuccess() const { return statusCode && *statusCode >= 200 && *statusCode <= 299; }
};

// The answer shapes the callers rely on: a list answer is the member "data" of a JSON object, or the body itself
// when it is a JSON list (nothing otherwise); an object answer is the member "data" when the body is an object
// that has it, else the body.
[[nodiscard]] std::optional<kit::Json> listAnswer(const ApiResponse& response);
[[nodiscard]] kit::Json objectAnswer(const ApiResponse& response);

} // namespace app::services
