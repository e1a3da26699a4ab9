/*
 * Shared helpers for reading requests and writing answers. The readers check input step by step
 * and, on failure, set the error answer themselves through sendError and return nothing, so a
 * handler only has to return. sendError in turn builds its object and goes through sendJson. The
 * rest are small text functions for ids, numbers, times, search and the bearer token, which report
 * bad input only through their return value.
 */
#include "devserver/detail/http_util.h"

#include "devserver/detail/server_context.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cctype>
#include <ctime>
#include <regex>

namespace dusklane::devserver {

// A value that is neither an object nor an array gives an empty body.
void sendJson(httplib::Response& res, int status, const QJsonValue& body)
{
    res.status = status;
    QByteArray bytes;
    if (body.isObject())
        bytes = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    else if (body.isArray())
        bytes = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    res.set_content(bytes.toStdString(), kJsonType);
}

void sendError(httplib::Response& res, int status, const std::string& message, const std::string& code)
{
    QJsonObject obj{{"error", QString::fromStdString(message)}};
    if (!code.empty())
        obj.insert("code", QString::fromStdString(code));
    sendJson(res, status, obj);
}

namespace {
bool isJsonType(const std::string& contentType)
{
    // Parameters are cut off before comparing: "Application/JSON ; charset=utf-8" becomes
    // "application/json". Without a semicolon, find gives npos and the whole text is kept.
    std::string type = contentType.substr(0, contentType.find(';'));
    const auto first = type.find_first_not_of(" \t");
    const auto last = type.find_last_not_of(" \t");
    type = first == std::string::npos ? std::string() : type.substr(first, last - first + 1);
    for (char& c : type)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return type == "application/json";
}
} // namespace

std::optional<QJsonObject> readJsonObject(const ServerContext& ctx, const httplib::Request& req, httplib::Response& res)
{
    // The size is tested first, so an oversized body is never parsed.
    if (req.body.size() > ctx.options.maxJsonBytes) {
        sendError(res, 413, "The request body is too large.", "payload_too_large");
        return std::nullopt;
    }
    // A body is read as JSON only when it says it is JSON (an empty one is refused as malformed below).
    if (!req.body.empty() && !isJsonType(req.get_header_value("Content-Type"))) {
        sendError(res, 415, "The request body must be sent as application/json.", "unsupported_media_type");
        return std::nullopt;
    }
    QJsonParseError err{};
    const auto doc = QJsonDocument::fromJson(QByteArray::fromStdString(req.body), &err);
    if (err.error != QJsonParseError::NoError) {
        sendError(res, 400, "The request body is not valid JSON.", "malformed_json");
        return std::nullopt;
    }
    if (!doc.isObject()) {
        sendError(res, 400, "The request body must be a JSON object.", "malformed_json");
        return std::nullopt;
    }
    return doc.object();
}

std::optional<QString> requiredText(const QJsonObject& obj, const char* key, int maxChars, httplib::Response& res)
{
    const auto v = obj.value(key);
    if (!v.isString()) {
        sendError(res, 422, std::string("The field \"") + key + "\" must be a text.", "invalid_field");
        return std::nullopt;
    }
    // Length is judged after trimming, and the caller gets the trimmed text. size() counts UTF-16
    // units, so an emoji outside the basic plane counts as two.
    const QString text = v.toString().trimmed();
    if (text.isEmpty()) {
        sendError(res, 422, std::string("The field \"") + key + "\" must not be empty.", "invalid_field");
        return std::nullopt;
    }
    if (text.size() > maxChars) {
        sendError(res, 422, std::string("The field \"") + key + "\" is too long.", "invalid_field");
        return std::nullopt;
    }
    for (QChar c : text) {
        // Trimming has removed outer whitespace only, so a tab or line break inside the text is
        // refused here.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            sendError(res, 422, std::string("The field \"") + key + "\" holds control characters.", "invalid_field");
            return std::nullopt;
        }
    }
    return text;
}

bool isSafeId(std::string_view id)
{
    if (id.empty() || id.size() > 64)
        return false;
    for (char c : id) {
        const bool ok =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

std::optional<std::int64_t> parseCount(std::string_view text)
{
    // Nine digits give at most 999999999, so the sum below can't overflow. Leading zeros are
    // accepted: "007" gives 7.
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    std::int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

std::string publicBase(const ServerContext& ctx, const httplib::Request& req)
{
    // The Host header is chosen by the client, so it is echoed only when the whole value is a
    // loopback name with an optional port. A missing header is empty, fails the match and falls
    // back to our own port.
    static const std::regex loopbackHost(R"(^(localhost|127\.0\.0\.1|\[::1\])(:[0-9]{1,5})?$)");
    const std::string host = req.get_header_value("Host");
    if (std::regex_match(host, loopbackHost))
        return "http://" + host;
    return "http://127.0.0.1:" + std::to_string(ctx.port.load());
}

std::string isoUtc(std::int64_t unixSeconds)
{
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    // The _r form fills our own struct, where gmtime would share one buffer between threads.
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

std::string foldForSearch(const QString& text)
{
    QString out;
    // Form D splits "é" into "e" and a combining accent, and the accent is then dropped as a
    // non-spacing mark. Both sides of a search must go through this fold to meet.
    for (QChar c : text.normalized(QString::NormalizationForm_D)) {
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    }
    return out.toCaseFolded().toStdString();
}

std::string containsPattern(const std::string& folded)
{
    // "50%" becomes "%50\%%": the outer signs are wildcards and the inner one is literal. An empty
    // text gives "%%", which matches any text.
    std::string out = "%";
    for (char c : folded) {
        if (c == '%' || c == '_' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '%';
    return out;
}

std::string bearerToken(const httplib::Request& req)
{
    const std::string value = req.get_header_value("Authorization");
    constexpr std::string_view prefix = "Bearer ";
    // The scheme is compared with exact case, and "Bearer " with nothing after it counts as no
    // token.
    if (value.size() <= prefix.size() || value.compare(0, prefix.size(), prefix) != 0)
        return {};
    return value.substr(prefix.size());
}

} // namespace dusklane::devserver
