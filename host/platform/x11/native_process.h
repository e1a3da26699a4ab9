#pragma once

#include "host/platform/process_services.h"

namespace host::platform::x11 {

// The program's own process on Linux: the working set is the resident size; trimming hands freed heap back
// to the system (malloc_trim) and drops the pages of mapped files that only this process holds.
class NativeProcess final : public ProcessServices {
public:
    NativeProcess();

    std::optional<std::uint64_t> workingSetBytes() override;
    bool trimWorkingSet() override;
    void releaseFreedMemory() override;
    bool startThread(std::function<void()> body, std::thread& thread) override;
};

} // namespace host::platform::x11
