#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace host {

struct HostContext;
class EngineViewFactory;
class WallpaperEngines;

namespace platform {
struct ShellPlatform;
}

inline constexpr std::u16string_view kSingleInstanceMutexName = u"Dusklane_SingleInstanceMutex";
inline constexpr std::u16string_view kMainWindowTitle = u"dusklane";

// The start-up of the host program, from the single-instance check to the end of the message loop: the process's
// exit code. 0 after "Sair" or when another instance was activated, 1 when the main window cannot be created.
// Runs on the platform thread.
int RunHost(HostContext& context, platform::ShellPlatform& shell, EngineViewFactory& views);

// The first step of RunHost: when another instance owns the mutex, its main window is brought to the front and
// the exit code 0 is returned; otherwise nothing (the mutex handle, when there is one, is kept in mutexHandle).
std::optional<int> ActivateRunningInstance(platform::ShellPlatform& shell, std::uint64_t& mutexHandle);

// The console plan: the parent's console when there is one, an own console only under a debugger, else none.
void PrepareConsole(platform::ShellPlatform& shell, EngineViewFactory& views);

} // namespace host
