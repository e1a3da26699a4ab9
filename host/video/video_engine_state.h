#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "host/host_timings.h"
#include "host/platform/manual_reset_event.h"
#include "host/platform/window_id.h"
#include "host/video/playback_thread.h"
#include "host/video/video_player_context.h"

namespace host {

// One run of the foreground watcher: its own stop event, loop flag and thread identifier, shared with its
// thread, so that a run given up on can never stop or confuse a later one.
struct ForegroundWatcherRun {
    platform::ManualResetEvent stopEvent;
    std::atomic<bool> running{true};
    std::atomic<std::uint64_t> threadId{0};
    TrackedThread thread;
};

struct ResourceMonitorState {
    std::atomic<bool> running{false};
    std::mutex wakeLock;
    std::condition_variable wake; // ends the period's wait early on stop
    TrackedThread thread;
};

// The devices every playback thread shares, made once per process (a failed attempt is retried).
struct SharedVideoDevices {
    std::mutex lock;
    bool created = false;
    std::mutex commitLock; // the composition device is committed from several threads
};

// What the video engine keeps per process. Lives in HostContext; its destructor stops what still runs.
struct VideoEngineState {
    explicit VideoEngineState(const HostTimings& timings) : reaper(timings.threadDrainAtExit) { }
    ~VideoEngineState();
    VideoEngineState(const VideoEngineState&) = delete;
    VideoEngineState& operator=(const VideoEngineState&) = delete;

    std::mutex renderContextsLock; // RenderContextsLock: guards renderContexts
    std::vector<VideoPlayerContextPtr> renderContexts;

    // Platform thread only.
    platform::WindowId wallpaperHostWindow = 0;
    bool progmanFallbackActive = false;

    std::atomic<bool> globalVideoMuted{true};
    std::atomic<double> globalVideoVolume{1.0};

    std::atomic<bool> videosPausedFlag{false};
    std::atomic<bool> watcherPausedFlag{false};
    std::shared_ptr<ForegroundWatcherRun> watcher; // the current run; platform thread only
    std::atomic<std::int32_t> memoryLimitMb{0};
    ResourceMonitorState resourceMonitor;

    SharedVideoDevices devices;
    ThreadReaper reaper; // last member: joins given-up threads before the rest goes
};

} // namespace host
