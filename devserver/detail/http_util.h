#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <httplib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dusklane::devserver {

struct ServerContext;

inline constexpr const char* kJsonType = "application/json; charset=utf-8";

void sendJson(httplib::Response& res, int status, const QJsonValue& body);
// {"error": message} plus "code" when given.
void sendError(httplib::Response& res, int status, const std::string& message, const std::string& code = {});

// The request body as a JSON object, or an error answer already set (413, 415 for a body not sent as
// application/json, 400) and none.
[[nodiscard]] std::optional<QJsonObject> readJsonObject(const ServerContext& ctx, const httplib::Request& req,
                                                        httplib::Response& res);

// Member `key` as a trimmed text between 1 and maxChars characters without control characters; otherwise
// an error answer (422) is set and none given.
[[nodiscard]] std::optional<QString> requiredText(const QJsonObject& obj, const char* key, int maxChars,
                                                  httplib::Response& res);

// Ids of our own records: 1..64 of [A-Za-z0-9_-]. Anything else ("/", "..", "%", quotes) is refused.
[[nodiscard]] bool isSafeId(std::string_view id);

// A plain decimal number without sign, at most 9 digits.
[[nodiscard]] std::optional<std::int64_t> parseCount(std::string_view text);

// http://<host> as the client addressed us, when that is a loopback name; else http://127.0.0.1:<port>.
[[nodiscard]] std::string publicBase(const ServerContext& ctx, const httplib::Request& req);

[[nodiscard]] std::string isoUtc(std::int64_t unixSeconds);

// Lower case without accents, for searching ("Céu" and "ceu" meet).
[[nodiscard]] std::string foldForSearch(const QString& text);
// A LIKE pattern matching `folded` anywhere, with %, _ and \ taken literally (ESCAPE '\').
[[nodiscard]] std::string containsPattern(const std::string& folded);

[[nodiscard]] std::string bearerToken(const httplib::Request& req);

} // namespace dusklane::devserver
