#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>
#include <string_view>

namespace host::platform {

// The debugger output (OutputDebugStringA): diagnostic lines, never a file. Safe from any thread.
class DebugOutput {
public:
    virtual ~DebugOutput() = default;
    virtual void write(std::string_view text) = 0;
};

// printf into the debugger output; the text is written whole, however long.
[[gnu::format(printf, 2, 3)]] inline void debugPrintf(DebugOutput& out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (size > 0) {
        std::string text(static_cast<std::size_t>(size) + 1, '\0');
        std::vsnprintf(text.data(), text.size(), format, args);
        text.resize(static_cast<std::size_t>(size));
        out.write(text);
    }
    va_end(args);
}

} // namespace host::platform
