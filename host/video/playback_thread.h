#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "host/platform/manual_reset_event.h"

namespace host {

// A worker thread with a completion signal, so that a stopper can wait for it with a time limit.
struct TrackedThread {
    struct Completion {
        platform::ManualResetEvent finished;
        std::atomic<int> exitCode{-1};
    };
    std::thread thread;
    std::shared_ptr<Completion> completion;

    [[nodiscard]] bool started() const { return thread.joinable(); }
};

// Threads that a stop gave up on. They are joined once they have ended (reapFinished, or at destruction, which
// waits a bounded time). A thread still hung after that refers to what is about to be destroyed (the host's
// state, the platform), so the destructor then ends the process at once, with exitCodeIfHung, destroying
// nothing more.
class ThreadReaper {
public:
    explicit ThreadReaper(std::chrono::milliseconds drainLimit) : m_drainLimit(drainLimit) { }
    ~ThreadReaper();
    ThreadReaper(const ThreadReaper&) = delete;
    ThreadReaper& operator=(const ThreadReaper&) = delete;

    void adopt(TrackedThread thread);
    void reapFinished();
    [[nodiscard]] std::size_t outstanding();
    void setDrainLimit(std::chrono::milliseconds limit);
    void setExitCodeIfHung(int code) { m_exitCodeIfHung = code; }

private:
    std::mutex m_mutex;
    std::vector<TrackedThread> m_threads;
    std::chrono::milliseconds m_drainLimit;
    std::atomic<int> m_exitCodeIfHung{1};
};

// Waits for a tracked thread up to the time; joins it when it ended, else hands it to the reaper.
// True when it ended in time.
bool JoinOrGiveUp(TrackedThread& thread, std::chrono::milliseconds timeout, ThreadReaper& reaper);

} // namespace host
