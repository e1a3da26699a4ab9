/*
 * Ends worker threads without letting one that hangs block its stopper. JoinOrGiveUp waits for the
 * completion signal up to a limit and either joins the thread or moves it to a ThreadReaper, which
 * owns it from then on. The reaper joins such threads once their signal is set, and its destructor
 * gives the rest one last bounded wait.
 */
#include "host/video/playback_thread.h"

#include <cstdio>
#include <cstdlib>

namespace host {

ThreadReaper::~ThreadReaper()
{
    // One deadline serves all threads: with a limit of 3 s, a first thread that takes 2 s leaves 1
    // s for the second. Once it has passed, the wait is 0 ms and only finished threads are joined.
    const auto deadline = std::chrono::steady_clock::now() + m_drainLimit;
    std::lock_guard lock(m_mutex);
    std::size_t hung = 0;
    for (auto& t : m_threads) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (t.completion && t.completion->finished.waitFor(std::max(left, std::chrono::milliseconds(0)))) {
            t.thread.join();
        } else {
            ++hung;
        }
    }
    if (hung == 0) {
        return;
    }
    // Detaching would let the thread run on into freed memory; nothing may be destroyed under it.
    std::fprintf(stderr, "dusklane: %zu worker thread(s) still running at exit; ending without clean-up\n", hung);
    std::fflush(nullptr);
    std::_Exit(m_exitCodeIfHung.load());
}

void ThreadReaper::adopt(TrackedThread thread)
{
    if (!thread.started()) {
        return;
    }
    std::lock_guard lock(m_mutex);
    m_threads.push_back(std::move(thread));
}

void ThreadReaper::reapFinished()
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_threads, [](TrackedThread& t) {
        // Without a completion there is no way to tell that join would not block, so the thread
        // stays.
        if (!t.completion || !t.completion->finished.isSet()) {
            return false;
        }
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
    if (!thread.started()) {
        return true;
    }
    if (thread.completion && thread.completion->finished.waitFor(timeout)) {
        thread.thread.join();
        thread = {};
        return true;
    }
    reaper.adopt(std::move(thread));
    // Leaves the caller's slot empty, ready for a new start.
    thread = {};
    return false;
}

} // namespace host
