#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host::platform {
class StartupServices;
}

namespace host {

// Splits a command line the way CommandLineToArgvW does: the program path (first word) ends at the first blank
// or, when it starts with a quote, at the next quote; in the other words blanks separate, quotes group,
// 2n backslashes before a quote give n backslashes and a quote that groups, 2n+1 give n backslashes and a
// literal quote, and "" inside a quoted part gives a quote and ends the quoted part.
[[nodiscard]] std::vector<std::u16string> SplitCommandLine(std::u16string_view commandLine);

// The program's arguments for the UI module: every word of the command line but the program path, each through
// WideToUtf8Strict, in order.
[[nodiscard]] std::vector<std::string> CollectCommandLineArguments(platform::StartupServices& startup);

// The inverse of SplitCommandLine for one argument: quoted when it holds a blank, a tab or a quote, or is empty.
[[nodiscard]] std::u16string QuoteCommandLineArgument(std::u16string_view argument);

// The program path as the first word of a command line, by the splitter's own rule for that word (no escapes:
// quoted up to the next quote, or bare up to the first blank). A path that holds a quote and a blank, or starts
// with a quote, has no such form: it loses its quotes, so that it still ends where the arguments begin.
[[nodiscard]] std::u16string QuoteProgramPath(std::u16string_view path);

} // namespace host
