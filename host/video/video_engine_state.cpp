#include "host/video/video_engine_state.h"

namespace host {

VideoEngineState::~VideoEngineState()
{
    // What still runs when the host goes: the watcher, the resource monitor and every playback thread.
    // Their threads use this object, so they end (or are given to the reaper) before its members go.
    if (watcher) {
        watcher->running = false;
        watcher->stopEvent.set();
        reaper.adopt(std::move(watcher->thread));
    }
    {
        std::lock_guard lock(resourceMonitor.wakeLock);
        resourceMonitor.running = false;
    }
    resourceMonitor.wake.notify_all();
    reaper.adopt(std::move(resourceMonitor.thread));
    std::vector<VideoPlayerContextPtr> contexts;
    {
        std::lock_guard lock(renderContextsLock);
        contexts.swap(renderContexts);
    }
    for (auto& context : contexts) {
        context->running = false;
        context->stopEvent.set();
    }
    for (auto& context : contexts) {
        reaper.adopt(std::move(context->thread));
    }
    contexts.clear();
    reaper.reapFinished();
}

} // namespace host
