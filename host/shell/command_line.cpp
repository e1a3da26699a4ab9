/*
 * Splits a command line into words and, in the other direction, builds words that the splitter can
 * read. SplitCommandLine takes the program path first, then scans the rest, with CountQuoteRun
 * deciding after each run of quotes whether the word is still quoted. The two quoting functions
 * must stay in step with the splitter: backslash escapes apply to arguments but not to the program
 * path.
 */
#include "host/shell/command_line.h"

#include "host/platform/startup_services.h"
#include "host/wide_text.h"

namespace host {
namespace {

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

// The quotes that follow a quote: every third one of the run is a literal quote; a run that ends on two leaves
// the quoted part.
int CountQuoteRun(std::u16string_view line, std::size_t& i, int quotes, std::u16string& word)
{
    // For "a""b" the second run enters with quotes at 2; its next quote makes 3, which adds a
    // literal quote and resets to 0, so the word is a"b.
    while (i < line.size() && line[i] == u'"') {
        if (++quotes == 3) {
            word += u'"';
            quotes = 0;
        }
        ++i;
    }
    return quotes == 2 ? 0 : quotes;
}

} // namespace

std::vector<std::u16string> SplitCommandLine(std::u16string_view line)
{
    std::vector<std::u16string> words;
    std::size_t i = 0;

    // The program path follows simpler rules: no backslash escapes.
    std::u16string program;
    if (i < line.size() && line[i] == u'"') {
        ++i;
        while (i < line.size() && line[i] != u'"') {
            program += line[i++];
        }
        if (i < line.size()) {
            ++i;
        }
    } else {
        while (i < line.size() && !IsBlank(line[i])) {
            program += line[i++];
        }
    }
    // Pushed even when empty, so the result has at least one word and index 0 is the program path.
    words.push_back(std::move(program));

    // quotes counts the quotes of the current run: odd inside a quoted part. A third quote in a row gives a
    // literal quote and ends the quoted part, so "" inside quotes is a quote that also closes them.
    for (;;) {
        while (i < line.size() && IsBlank(line[i])) {
            ++i;
        }
        if (i >= line.size()) {
            break;
        }
        std::u16string word;
        int quotes = 0;
        // Inside quotes blanks do not end the word, so an unclosed quote takes everything up to
        // the end of the line.
        while (i < line.size()) {
            const char16_t c = line[i];
            if (IsBlank(c) && quotes == 0) {
                break;
            }
            if (c == u'\\') {
                std::size_t slashes = 0;
                while (i < line.size() && line[i] == u'\\') {
                    ++slashes;
                    ++i;
                }
                if (i < line.size() && line[i] == u'"') {
                    // Three backslashes and a quote give one backslash and a literal quote. After
                    // an even count the quote stays unread, and the next round treats it as a
                    // grouping quote.
                    word.append(slashes / 2, u'\\');
                    if (slashes % 2 == 1) {
                        word += u'"';
                        ++i;
                        quotes = CountQuoteRun(line, i, quotes, word);
                    }
                } else {
                    word.append(slashes, u'\\');
                }
                continue;
            }
            if (c == u'"') {
                ++i;
                quotes = CountQuoteRun(line, i, quotes + 1, word);
                continue;
            }
            word += c;
            ++i;
        }
        words.push_back(std::move(word));
    }
    return words;
}

std::vector<std::string> CollectCommandLineArguments(platform::StartupServices& startup)
{
    const auto words = SplitCommandLine(startup.commandLine());
    std::vector<std::string> arguments;
    for (std::size_t i = 1; i < words.size(); ++i) {
        arguments.push_back(WideToUtf8Strict(words[i]));
    }
    return arguments;
}

std::u16string QuoteCommandLineArgument(std::u16string_view argument)
{
    // Backslashes alone need no quoting, because the splitter halves them only before a quote.
    if (!argument.empty() && argument.find_first_of(u" \t\"") == std::u16string_view::npos) {
        return std::u16string(argument);
    }
    std::u16string quoted = u"\"";
    std::size_t slashes = 0;
    for (const char16_t c : argument) {
        if (c == u'\\') {
            ++slashes;
            continue;
        }
        if (c == u'"') {
            quoted.append(slashes * 2 + 1, u'\\');
        } else {
            quoted.append(slashes, u'\\');
        }
        slashes = 0;
        quoted += c;
    }
    quoted.append(slashes * 2, u'\\');
    quoted += u'"';
    return quoted;
}

std::u16string QuoteProgramPath(std::u16string_view path)
{
    const bool hasQuote = path.find(u'"') != std::u16string_view::npos;
    const bool hasBlank = path.find_first_of(u" \t") != std::u16string_view::npos;
    if (!hasQuote) {
        return u"\"" + std::u16string(path) + u"\"";
    }
    // A quote was found, so the path is not empty and front() is valid.
    if (!hasBlank && path.front() != u'"') {
        return std::u16string(path);
    }
    std::u16string quoted = u"\"";
    for (const char16_t c : path) {
        if (c != u'"') {
            quoted += c;
        }
    }
    return quoted + u"\"";
}

} // namespace host
