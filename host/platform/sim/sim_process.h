#pragma once

#include <atomic>
#include <mutex>
#include <optional>

#include "host/platform/process_services.h"

namespace host::platform::sim {

// The host's own process: a working-set counter that trimming lowers, and thread creation that a test
// can make fail. Safe from any thread.
class SimProcess final : public ProcessServices {
public:
    std::optional<std::uint64_t> workingSetBytes() override;
    bool trimWorkingSet() override;
    void releaseFreedMemory() override { ++m_releases; }
    bool startThread(std::function<void()> body, std::thread& thread) override;

    // ---- test API ----
    void setWorkingSetBytes(std::optional<std::uint64_t> bytes); // nothing: cannot be read
    void setTrimmedBytes(std::uint64_t bytes);                   // what a trim leaves (default 32 MiB)
    [[nodiscard]] int trims() const { return m_trims.load(); }
    [[nodiscard]] int releases() const { return m_releases.load(); }
    [[nodiscard]] int workingSetReads() const { return m_reads.load(); }
    void failThreadStarts(bool fail) { m_failThreads = fail; }
    [[nodiscard]] int threadsStarted() const { return m_started.load(); }

private:
    mutable std::mutex m_mutex;
    std::optional<std::uint64_t> m_workingSet = 100ull << 20;
    std::uint64_t m_trimmed = 32ull << 20;
    std::atomic<int> m_trims{0}, m_reads{0}, m_started{0}, m_releases{0};
    std::atomic<bool> m_failThreads{false};
};

} // namespace host::platform::sim
