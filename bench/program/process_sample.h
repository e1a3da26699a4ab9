#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>

namespace bench {

// What /proc tells of one running process: its CPU time so far (user and system, all threads), its resident
// size and its thread count.
struct ProcessSample {
    double cpuSeconds = 0;    // in clock ticks (10 ms), threads that ended included
    double threadSeconds = 0; // in nanoseconds, the threads that run now only
    long rssKiB = 0;
    long anonKiB = 0, fileKiB = 0, shmemKiB = 0; // what the resident size is made of
    int threads = 0;
    // Per running thread: its name and its CPU seconds so far.
    std::map<int, std::pair<std::string, double>> perThread;
};

std::optional<ProcessSample> sampleProcess(pid_t pid);

// CPU seconds between two samples: the fine count unless threads that ended in between took more than a tick.
double cpuBetween(const ProcessSample& before, const ProcessSample& after);

// The threads that took most between two samples, as "name 0.012 s, ..." (at most `count`).
std::string busiestThreads(const ProcessSample& before, const ProcessSample& after, int count);

} // namespace bench
