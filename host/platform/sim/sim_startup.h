#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/platform/startup_services.h"

namespace host::platform::sim {

// Named mutexes of one simulated session, shared by every simulated process in it. A name lives while a handle
// to it is open.
class SimMutexTable {
public:
    StartupServices::NamedMutex create(std::u16string_view name);
    void close(std::uint64_t handle);
    [[nodiscard]] bool exists(std::u16string_view name) const;
    void setCreateFails(bool fails) { m_createFails = fails; }

private:
    std::map<std::uint64_t, std::u16string> m_handles;
    std::map<std::u16string, int> m_openCounts;
    std::uint64_t m_nextHandle = 0x500;
    bool m_createFails = false;
};

// One simulated process's start-up services: its command line, console and debugger, program path and
// apartment, and its handles in the session's mutex table. Platform thread only.
class SimStartup final : public StartupServices {
public:
    explicit SimStartup(SimMutexTable& mutexes) : m_mutexes(mutexes) { }

    NamedMutex createMutex(std::u16string_view name, bool initialOwner) override;
    void closeHandle(std::uint64_t handle) override;
    bool attachParentConsole() override;
    bool isDebuggerPresent() override { return m_debugger; }
    bool allocConsole() override;
    std::u16string commandLine() override { return m_commandLine; }
    std::optional<std::u16string> moduleFileName() override { return m_moduleFileName; }
    bool comInitialize() override;
    void comUninitialize() override;
    void reportStartupProblem(std::string_view line) override { m_problems.emplace_back(line); }

    // ---- test API ----
    void setCommandLine(std::u16string line) { m_commandLine = std::move(line); }
    void setParentConsole(bool present) { m_parentConsole = present; }
    void setDebugger(bool present) { m_debugger = present; }
    void setAllocConsoleFails(bool fails) { m_allocFails = fails; }
    void setModuleFileName(std::optional<std::u16string> path) { m_moduleFileName = std::move(path); }

    enum class Console { None, Parent, Own };
    [[nodiscard]] Console console() const { return m_console; }
    [[nodiscard]] int openHandles() const { return m_openHandles; }
    [[nodiscard]] int apartmentDepth() const { return m_apartment; }
    [[nodiscard]] int apartmentInits() const { return m_apartmentInits; }
    [[nodiscard]] const std::vector<std::string>& problems() const { return m_problems; }

private:
    SimMutexTable& m_mutexes;
    std::u16string m_commandLine = u"\"C:\\Program Files\\Dusklane\\dusklane.exe\"";
    std::optional<std::u16string> m_moduleFileName = u"C:\\Program Files\\Dusklane\\dusklane.exe";
    bool m_parentConsole = false;
    bool m_debugger = false;
    bool m_allocFails = false;
    Console m_console = Console::None;
    int m_openHandles = 0;
    int m_apartment = 0;
    int m_apartmentInits = 0;
    std::vector<std::string> m_problems;
};

} // namespace host::platform::sim
