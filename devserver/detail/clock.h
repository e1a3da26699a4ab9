#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace dusklane::devserver {

// Wall clock in seconds with an offset that tests move forward, so expiry needs no waiting.
class Clock {
public:
    [[nodiscard]] std::int64_t now() const
    {
        using namespace std::chrono;
        return duration_cast<seconds>(system_clock::now().time_since_epoch()).count() + m_offset.load();
    }
    void advance(std::chrono::seconds by) { m_offset += by.count(); }

private:
    std::atomic<std::int64_t> m_offset{0};
};

} // namespace dusklane::devserver
