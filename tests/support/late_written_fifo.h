#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace test_support {

// A FIFO at a path, for code that must never wait on one. Writers come and go on it only after three seconds
// (until it goes), so code that blocks in open() or read() on it answers late rather than never, and a test can
// tell the two apart by the time the answer took.
class LateWrittenFifo {
public:
    explicit LateWrittenFifo(std::string path) : m_path(std::move(path))
    {
        m_made = ::mkfifo(m_path.c_str(), 0600) == 0;
        m_writers = std::thread([this] {
            using namespace std::chrono_literals;
            for (int i = 0; i < 300 && !m_done; ++i)
                std::this_thread::sleep_for(10ms);
            while (!m_done) {
                if (const int fd = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0)
                    ::close(fd);
                std::this_thread::sleep_for(20ms);
            }
        });
    }
    ~LateWrittenFifo()
    {
        m_done = true;
        m_writers.join();
        ::unlink(m_path.c_str());
    }
    LateWrittenFifo(const LateWrittenFifo&) = delete;
    LateWrittenFifo& operator=(const LateWrittenFifo&) = delete;

    [[nodiscard]] bool made() const { return m_made; }
    // Less than this, and nothing waited for the writers.
    static constexpr int kWritersAfterMs = 3000;

private:
    std::string m_path;
    bool m_made = false;
    std::atomic<bool> m_done{false};
    std::thread m_writers;
};

} // namespace test_support
