/*
 * Runs connection tasks on threads started on demand. enqueue queues a task and wakes a worker,
 * or, when full or stopping, runs it on the caller's thread with the thread-local flag set.
 * Workers take the oldest task first and drain the queue before ending.
 */
#include "devserver/detail/worker_pool.h"

namespace dusklane::devserver {

namespace {
thread_local bool t_refusing = false;
} // namespace

WorkerPool::WorkerPool(std::size_t maxWorkers, std::size_t maxWaiting)
    : m_maxWorkers(maxWorkers), m_maxWaiting(maxWaiting)
{ }

WorkerPool::~WorkerPool()
{
    shutdown();
}

bool WorkerPool::refusing()
{
    return t_refusing;
}

std::size_t WorkerPool::waitingCount()
{
    std::lock_guard lock(m_mutex);
    return m_waiting.size();
}

void WorkerPool::enqueue(std::function<void()> fn)
{
    {
        std::unique_lock lock(m_mutex);
        // With 4 workers and 2 waiting places, a seventh task is refused. The mutex is released
        // first because the task runs right here.
        if (m_stopping || m_running + m_waiting.size() >= m_maxWorkers + m_maxWaiting) {
            lock.unlock();
            t_refusing = true;
            fn();
            t_refusing = false;
            return;
        }
        m_waiting.push_back(std::move(fn));
        // Threads not running a task are free (or just starting): another one only when they are too few.
        if (m_threads.size() < m_maxWorkers && m_threads.size() - m_running < m_waiting.size())
            m_threads.emplace_back([this] { work(); });
    }
    m_wake.notify_one();
}

void WorkerPool::shutdown()
{
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        // Joining happens outside the mutex, which workers need to finish. A second call finds no
        // threads left, so the destructor may follow an explicit shutdown.
        threads.swap(m_threads);
    }
    m_wake.notify_all();
    for (auto& t : threads)
        t.join();
}

void WorkerPool::work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_waiting.empty(); });
        if (m_waiting.empty())
            return; // stopping, nothing left
        auto fn = std::move(m_waiting.front());
        m_waiting.pop_front();
        ++m_running;
        // Tasks run unlocked, so others can be queued or taken meanwhile.
        lock.unlock();
        fn();
        lock.lock();
        --m_running;
    }
}

} // namespace dusklane::devserver
