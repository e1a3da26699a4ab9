#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <thread>

namespace host::platform {

// What the host asks of its own process.
class ProcessServices {
public:
    virtual ~ProcessServices() = default;

    // GetProcessMemoryInfo: the working set in bytes; nothing when it cannot be read.
    [[nodiscard]] virtual std::optional<std::uint64_t> workingSetBytes() = 0;
    // SetProcessWorkingSetSize(current process, -1, -1).
    virtual bool trimWorkingSet() = 0;
    // Hands heap memory that was freed back to the system, after something large (a player) has gone. A no-op
    // where the allocator does that by itself.
    virtual void releaseFreedMemory() = 0;
    // CreateThread: runs body on a new thread stored in thread; false (thread untouched) when none can be made.
    virtual bool startThread(std::function<void()> body, std::thread& thread) = 0;
};

} // namespace host::platform
