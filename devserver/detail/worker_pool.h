#pragma once

#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace dusklane::devserver {

// The listener's workers: a thread per connection up to `maxWorkers` (started as connections come, so a quiet
// server keeps few threads), then at most `maxWaiting` connections queued for the next free worker. A connection
// beyond that is handed back at once on the accepting thread with refusing() true, to be answered "busy".
class WorkerPool final : public httplib::TaskQueue {
public:
    WorkerPool(std::size_t maxWorkers, std::size_t maxWaiting);
    ~WorkerPool() override;

    void enqueue(std::function<void()> fn) override;
    void shutdown() override;

    // Connections queued for a worker now.
    [[nodiscard]] std::size_t waitingCount();

    // True while a refused connection's task runs on the calling thread.
    [[nodiscard]] static bool refusing();

private:
    void work();

    const std::size_t m_maxWorkers;
    const std::size_t m_maxWaiting;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_waiting;
    std::vector<std::thread> m_threads;
    std::size_t m_running = 0;
    bool m_stopping = false;
};

} // namespace dusklane::devserver
