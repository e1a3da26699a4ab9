#pragma once

#include <httplib.h>

#include <optional>
#include <string>

namespace dusklane::devserver {

struct ServerContext;

struct AuthUser {
    std::string id;
    std::string role;
    std::string sessionId;
};

struct TokenPair {
    std::string access;
    std::string refresh;
};

// The user of the request's bearer token, or a 401 answer set and none. Call with the database locked.
[[nodiscard]] std::optional<AuthUser> authenticate(ServerContext& ctx, const httplib::Request& req,
                                                   httplib::Response& res);
// Creator or admin; otherwise a 403 answer is set.
[[nodiscard]] bool requireCreator(const AuthUser& user, httplib::Response& res);

// New access and refresh tokens for a session; only their digests are stored. Call inside a transaction.
[[nodiscard]] TokenPair issueTokens(ServerContext& ctx, const std::string& sessionId);

// A single-use e-mail link token (confirm or reset); older unused ones of the same purpose stop working.
[[nodiscard]] std::string createMailToken(ServerContext& ctx, const std::string& userId, const std::string& purpose);
// Stands in for the mail: prints the link and keeps it for the test hooks.
void sendMailLink(ServerContext& ctx, const std::string& email, const std::string& purpose, const std::string& link,
                  const std::string& token);

[[nodiscard]] bool isValidEmail(const std::string& email);
[[nodiscard]] std::string normalisedEmail(const std::string& email);

void addAuthRoutes(httplib::Server& server, ServerContext& ctx);

} // namespace dusklane::devserver
