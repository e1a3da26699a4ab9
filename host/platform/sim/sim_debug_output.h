#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "host/platform/debug_output.h"

namespace host::platform::sim {

// Captures the debugger output; each write is one entry, as written (with its own line ends).
class SimDebugOutput final : public DebugOutput {
public:
    void write(std::string_view text) override;

    [[nodiscard]] std::vector<std::string> lines() const;
    [[nodiscard]] bool contains(std::string_view text) const; // some entry equals text
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

} // namespace host::platform::sim
