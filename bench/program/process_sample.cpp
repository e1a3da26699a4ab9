#include "process_sample.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>
#include <fstream>
#include <sstream>
#include <string>

namespace bench {

std::optional<ProcessSample> sampleProcess(pid_t pid)
{
    const std::string dir = "/proc/" + std::to_string(pid);
    std::ifstream stat(dir + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return std::nullopt;
    // The command name is in parentheses and may hold blanks: the fields are counted after its closing one.
    const auto close = line.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14)
            utime = std::stoull(field);
        else if (index == 15) {
            stime = std::stoull(field);
            break;
        }
    }
    ProcessSample sample;
    sample.cpuSeconds = static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    std::ifstream status(dir + "/status");
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            sample.rssKiB = std::stol(line.substr(6));
        else if (line.rfind("RssAnon:", 0) == 0)
            sample.anonKiB = std::stol(line.substr(8));
        else if (line.rfind("RssFile:", 0) == 0)
            sample.fileKiB = std::stol(line.substr(8));
        else if (line.rfind("RssShmem:", 0) == 0)
            sample.shmemKiB = std::stol(line.substr(9));
        else if (line.rfind("Threads:", 0) == 0)
            sample.threads = std::stoi(line.substr(8));
    }
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(dir + "/task", error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        unsigned long long onCpu = 0;
        if (!(schedstat >> onCpu))
            continue;
        sample.threadSeconds += static_cast<double>(onCpu) / 1e9;
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        sample.perThread[std::stoi(task.path().filename().string())] = {name, static_cast<double>(onCpu) / 1e9};
    }
    return sample;
}

std::string busiestThreads(const ProcessSample& before, const ProcessSample& after, int count)
{
    std::vector<std::pair<double, std::string>> taken;
    for (const auto& [tid, thread] : after.perThread) {
        const auto earlier = before.perThread.find(tid);
        const double start = earlier == before.perThread.end() ? 0 : earlier->second.second;
        taken.emplace_back(thread.second - start, thread.first);
    }
    std::sort(taken.begin(), taken.end(), std::greater<>());
    std::string out;
    for (int i = 0; i < count && i < static_cast<int>(taken.size()) && taken[i].first > 0; ++i) {
        char figure[32];
        std::snprintf(figure, sizeof figure, " %.3f s", taken[i].first);
        out += (out.empty() ? "" : ", ") + taken[i].second + figure;
    }
    return out;
}

double cpuBetween(const ProcessSample& before, const ProcessSample& after)
{
    const double coarse = after.cpuSeconds - before.cpuSeconds;
    const double fine = after.threadSeconds - before.threadSeconds;
    return coarse > fine + 0.02 || fine < 0 ? coarse : fine;
}

} // namespace bench
