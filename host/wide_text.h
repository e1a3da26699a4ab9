#pragma once

#include "host/platform/platform.h"

#include <string>
#include <string_view>

// Wide text is UTF-16 in std::u16string on every platform (wchar_t is 32 bits on Linux).
namespace host {

// UTF-8 to UTF-16 (MultiByteToWideChar, CP_UTF8): an invalid sequence becomes U+FFFD; "" gives "".
[[nodiscard]] std::u16string Utf8ToWide(std::string_view utf8);
// UTF-16 to UTF-8 (WideCharToMultiByte, CP_UTF8): a lone surrogate becomes U+FFFD.
[[nodiscard]] std::string WideToUtf8(std::u16string_view wide);
// As WideToUtf8, but any text that does not convert (a lone surrogate) gives the empty string.
[[nodiscard]] std::string WideToUtf8Strict(std::u16string_view wide);

// A path from the UI module made ready for Windows: every '/' replaced by '\', then UTF-16.
[[nodiscard]] std::u16string NormalizePath(std::string_view utf8Path);
// The same for the backend's path style: POSIX paths are only converted, a '\\' being a name character there.
[[nodiscard]] std::u16string NormalizePath(std::string_view utf8Path, platform::PathStyle style);

// Lower case, one UTF-16 unit at a time (CharLowerW on each character).
[[nodiscard]] std::u16string LowerWide(std::u16string_view text);

} // namespace host
