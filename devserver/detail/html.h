#pragma once

#include <httplib.h>

#include <string>

namespace dusklane::devserver {

[[nodiscard]] std::string htmlEscape(const std::string& text);
// A small self-contained page; `bodyHtml` is trusted markup, `title` is escaped.
void sendHtml(httplib::Response& res, int status, const std::string& title, const std::string& bodyHtml);

} // namespace dusklane::devserver
