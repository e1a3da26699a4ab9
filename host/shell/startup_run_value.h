#pragma once

#include <string_view>

namespace host::platform {
class Registry;
class StartupServices;
} // namespace host::platform

namespace host {

inline constexpr std::u16string_view kRunKey = u"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr std::u16string_view kRunValueName = u"Dusklane";

// Launch on start-up: the value "Dusklane" under the current user's Run key. Enabling writes the program's full
// path in quotes (a path with blanks must not be read as a shorter program and its arguments); disabling deletes
// the value. True only when the value is as asked afterwards: written, or deleted or already absent.
bool WriteStartupRunValue(platform::Registry& registry, platform::StartupServices& startup, bool enable);

} // namespace host
