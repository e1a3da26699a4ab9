/*
 * Converts text between UTF-8 and UTF-16 by hand and builds path normalisation and lower-casing on
 * top. Both directions carry on after malformed input, putting U+FFFD in its place; only
 * WideToUtf8Strict turns such a case into an empty result, using the flag that toUtf8 returns.
 */
#include "host/wide_text.h"

#include <QChar>

#include <algorithm>

namespace host {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Picks the length by the size of the code point, then writes a lead byte and six bits per
// following byte: U+20AC becomes E2 82 AC. The caller must not pass a surrogate.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Converts; returns false when a lone surrogate was met (replaced in the output).
bool toUtf8(std::u16string_view wide, std::string& out)
{
    bool clean = true;
    out.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const char16_t u = wide[i];
        // The bounds test comes before the look at the next unit, so a high surrogate at the very
        // end counts as lone. D83D DE00 joins to U+1F600.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(wide[i + 1]) - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            appendUtf8(out, kReplacement);
            clean = false;
        } else {
            appendUtf8(out, u);
        }
    }
    return clean;
}

} // namespace

std::u16string Utf8ToWide(std::string_view utf8)
{
    std::u16string out;
    out.reserve(utf8.size());
    // Through unsigned char, because plain char may be signed and bytes from 0x80 up would then
    // fail the range tests below.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
    std::size_t i = 0;
    while (i < utf8.size()) {
        const unsigned char b = byte(i);
        int extra = 0;
        char32_t c = 0;
        // The smallest code point that needs this many bytes; a lower result means an overlong
        // encoding.
        char32_t min = 0;
        if (b < 0x80) {
            out += static_cast<char16_t>(b);
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            extra = 1, c = b & 0x1F, min = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2, c = b & 0x0F, min = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3, c = b & 0x07, min = 0x10000;
        } else {
            // A stray continuation byte, or a lead that valid UTF-8 does not use (C0, C1, F5 and
            // up).
            out += static_cast<char16_t>(kReplacement);
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        bool ok = true;
        for (int k = 0; k < extra; ++k, ++j) {
            if (j >= utf8.size() || (byte(j) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (byte(j) & 0x3F);
        }
        if (!ok || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            // One replacement for the bad lead byte; resynchronise on the next byte.
            out += static_cast<char16_t>(kReplacement);
            // Only the lead is skipped, so a valid character right after a cut-off sequence
            // survives. The overlong E0 80 AF gives three replacements, one for each byte.
            ++i;
            continue;
        }
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i = j;
    }
    return out;
}

std::string WideToUtf8(std::u16string_view wide)
{
    std::string out;
    toUtf8(wide, out);
    return out;
}

std::string WideToUtf8Strict(std::u16string_view wide)
{
    std::string out;
    // The output is already filled with replacements here, so it is dropped. An empty result can
    // also mean empty input.
    if (!toUtf8(wide, out)) {
        return {};
    }
    return out;
}

std::u16string NormalizePath(std::string_view utf8Path)
{
    std::string path(utf8Path);
    // Can run on the UTF-8 bytes, since '/' is ASCII and does not occur inside a multi-byte
    // character.
    std::replace(path.begin(), path.end(), '/', '\\');
    return Utf8ToWide(path);
}

std::u16string NormalizePath(std::string_view utf8Path, platform::PathStyle style)
{
    return style == platform::PathStyle::Posix ? Utf8ToWide(utf8Path) : NormalizePath(utf8Path);
}

std::u16string LowerWide(std::u16string_view text)
{
    std::u16string out(text);
    for (auto& c : out) {
        // Maps unit for unit, so the length stays the same; surrogate halves have no lower case,
        // which leaves letters beyond U+FFFF as they are.
        c = QChar::toLower(c);
    }
    return out;
}

} // namespace host
