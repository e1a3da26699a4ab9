#pragma once

#include <chrono>

namespace host {

// Every duration the host waits for, in one place so that thread tests can shrink them.
struct HostTimings {
    std::chrono::milliseconds displayChangeDebounce{500};
    std::chrono::milliseconds resourceMonitorPeriod{1000};
    std::chrono::milliseconds playbackStopWait{5000};    // replacing or reconciling one monitor
    std::chrono::milliseconds playbackStopAllWait{6000}; // stopping everything
    std::chrono::milliseconds watcherStopWait{3000};
    std::chrono::milliseconds spawnWorkerTimeout{1000};  // message 0x052C while searching the host window
    std::chrono::milliseconds reattachSpawnTimeout{500}; // the same message when re-attaching
    std::chrono::milliseconds reattachSettle{80};
    std::chrono::milliseconds threadDrainAtExit{10000}; // given-up threads waited for at shutdown
    std::chrono::milliseconds videoProbeWait{5000};     // first frame or error of a video before it is shown
};

} // namespace host
