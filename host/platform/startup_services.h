#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host::platform {

// What the start-up asks of its process: the named mutex, the console, the command line, the program's path
// and the threading apartment. Platform thread only.
class StartupServices {
public:
    virtual ~StartupServices() = default;

    struct NamedMutex {
        bool valid = false;          // a handle was returned
        bool alreadyExisted = false; // GetLastError() == ERROR_ALREADY_EXISTS
        std::uint64_t handle = 0;
    };
    // CreateMutexW(no security attributes, initialOwner, name).
    virtual NamedMutex createMutex(std::u16string_view name, bool initialOwner) = 0;
    virtual void closeHandle(std::uint64_t handle) = 0;

    virtual bool attachParentConsole() = 0; // AttachConsole(ATTACH_PARENT_PROCESS)
    [[nodiscard]] virtual bool isDebuggerPresent() = 0;
    // AllocConsole; on success standard output and error are reopened on it. False when none was made.
    virtual bool allocConsole() = 0;

    [[nodiscard]] virtual std::u16string commandLine() = 0; // GetCommandLineW
    // The program's full path (GetModuleFileNameW, without a length limit); nothing when it cannot be read.
    [[nodiscard]] virtual std::optional<std::u16string> moduleFileName() = 0;

    virtual bool comInitialize() = 0; // CoInitializeEx(COINIT_APARTMENTTHREADED)
    virtual void comUninitialize() = 0;

    // Tells the user, in one line, why the program ends without a window (standard error on Linux).
    virtual void reportStartupProblem(std::string_view line) = 0;
};

} // namespace host::platform
