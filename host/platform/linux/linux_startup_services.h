#pragma once

#include <QString>

#include <string>
#include <vector>

#include "host/platform/startup_services.h"

namespace host::platform::linux_desktop {

class InstanceLink;

// The start-up services of a Linux process: the named mutex is the per-user instance lock, the console is the
// standard streams inherited from the parent (a Linux program always shares them), the command line is made
// from argv with Windows quoting so that it splits back into the same words, and there is no apartment to set
// up.
class LinuxStartupServices final : public StartupServices {
public:
    // argv as the process got it (before Qt removed its own options); programPath: the program's file.
    LinuxStartupServices(InstanceLink& link, std::vector<std::string> argv, QString programPath);

    NamedMutex createMutex(std::u16string_view name, bool initialOwner) override;
    void closeHandle(std::uint64_t handle) override;
    bool attachParentConsole() override { return true; }
    bool isDebuggerPresent() override;
    bool allocConsole() override { return false; }
    std::u16string commandLine() override;
    std::optional<std::u16string> moduleFileName() override;
    bool comInitialize() override { return true; }
    void comUninitialize() override { }
    void reportStartupProblem(std::string_view line) override;

private:
    static constexpr std::uint64_t kOwnedHandle = 1;
    static constexpr std::uint64_t kForeignHandle = 2;

    InstanceLink& m_link;
    std::vector<std::string> m_argv;
    QString m_programPath;
};

} // namespace host::platform::linux_desktop
