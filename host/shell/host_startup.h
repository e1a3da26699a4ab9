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
// exit code. 0 after "Sair" or when another instance was activated, 1 when the main window cannot be created,
// kExitFirstInstanceUnreachable when another instance holds the mutex but its window cannot be reached.
// Runs on the platform thread.
int RunHost(HostContext& context, platform::ShellPlatform& shell, EngineViewFactory& views);

// The exit code of a second start that finds the first instance but cannot reach its window (still starting,
// stopped, or hung): it says so instead of ending as if it had shown it.
inline constexpr int kExitFirstInstanceUnreachable = 2;

// The first step of RunHost: when another instance owns the mutex, its main window is brought to the front and
// the exit code 0 is returned, or kExitFirstInstanceUnreachable with a line for the user when that window cannot
// be found; otherwise nothing (the mutex handle, when there is one, is kept in mutexHandle).
std::optional<int> ActivateRunningInstance(platform::ShellPlatform& shell, std::uint64_t& mutexHandle);

// The console plan: the parent's console when there is one, an own console only under a debugger, else none.
void PrepareConsole(platform::ShellPlatform& shell, EngineViewFactory& views);

} // namespace host
