#include "host/video/playback_thread.h"

namespace host {

ThreadReaper::~ThreadReaper()
{
    const auto deadline = std::chrono::steady_clock::now() + m_drainLimit;
    std::lock_guard lock(m_mutex);
    for (auto& t : m_threads) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (t.completion && t.completion->finished.waitFor(std::max(left, std::chrono::milliseconds(0))))
            t.thread.join();
        else
            t.thread.detach(); // still hung at exit: the process ends it
    }
}

void ThreadReaper::adopt(TrackedThread thread)
{
    if (!thread.started())
        return;
    std::lock_guard lock(m_mutex);
    m_threads.push_back(std::move(thread));
}

void ThreadReaper::reapFinished()
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_threads, [](TrackedThread& t) {
        if (!t.completion || !t.completion->finished.isSet())
            return false;
        t.thread.join();
        return true;
    });
}

std::size_t ThreadReaper::outstanding()
{
    reapFinished();
    std::lock_guard lock(m_mutex);
    return m_threads.size();
}

void ThreadReaper::setDrainLimit(std::chrono::milliseconds limit)
{
    std::lock_guard lock(m_mutex);
    m_drainLimit = limit;
}

bool JoinOrGiveUp(TrackedThread& thread, std::chrono::milliseconds timeout, ThreadReaper& reaper)
{
    if (!thread.started())
        return true;
    if (thread.completion && thread.completion->finished.waitFor(timeout)) {
        thread.thread.join();
        thread = {};
        return true;
    }
    reaper.adopt(std::move(thread));
    thread = {};
    return false;
}

} // namespace host
