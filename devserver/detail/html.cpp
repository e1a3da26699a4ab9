/*
 * Builds small HTML pages and sets them as the answer. sendHtml puts the title through htmlEscape
 * in both places it appears, but inserts bodyHtml as it stands, so callers must escape any plain
 * text they put into it.
 */
#include "devserver/detail/html.h"

namespace dusklane::devserver {

// Works in one pass over the input, so the & of an inserted entity is not escaped again: "<"
// becomes "&lt;" and not "&amp;lt;". Both quote marks are covered, so the result also fits inside
// a quoted attribute.
std::string htmlEscape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

void sendHtml(httplib::Response& res, int status, const std::string& title, const std::string& bodyHtml)
{
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    // Scripts, images and outside styles are blocked; the inline style block below needs
    // 'unsafe-inline'. form-action is named because default-src does not cover it.
    res.set_header("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'");
    res.set_content("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                    "<title>" +
                        htmlEscape(title) +
                        " - Dusklane</title>"
                        "<style>body{background:#0A0A0A;color:#E5E5E5;font-family:Inter,sans-serif;max-width:44rem;"
                        "margin:3rem auto;padding:0 1.5rem;line-height:1.6}h1{font-weight:600}a{color:#B388FF}"
                        "input,button{font:inherit;padding:.4rem .6rem}</style></head><body><h1>" +
                        htmlEscape(title) + "</h1>" + bodyHtml + "</body></html>\n",
                    "text/html; charset=utf-8");
}

} // namespace dusklane::devserver
