#pragma once

#include <mutex>

#include "host/platform/debug_output.h"

namespace host::platform::x11 {

// The debugger output of the Linux program: standard error when DUSKLANE_DEBUG_OUTPUT is set, else nowhere
// (as OutputDebugStringA without a debugger).
class StderrDebugOutput final : public DebugOutput {
public:
    StderrDebugOutput();
    void write(std::string_view text) override;

private:
    bool m_enabled = false;
    std::mutex m_mutex;
};

} // namespace host::platform::x11
