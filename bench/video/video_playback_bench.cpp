// One libmpv-backed player on a 1920 x 1080 H.264 clip, headless: 10 s playing, then 10 s paused. Prints
// its CPU time and peak RSS against the mpv program playing the same file with the same options in the
// same run, five runs of each alternating. Each side runs in a child process so that the figures are its own.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <vector>

#include "bench/common/bench_summary.h"
#include "host/platform/mpv/mpv_media_platform.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// User and system time together. With 1.6 s user and 0.7 s system the whole seconds give 1 and the
// microseconds 1,300,000, so 2.3; the microsecond sum may pass one second without harm.
double cpuSeconds(const rusage& usage)
{
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Counts all threads of the process, so decoding done on the player's own threads is included.
double selfCpu()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return cpuSeconds(usage);
}

// Child: plays, then pauses; writes "play_cpu pause_cpu peak_rss_kib" to the pipe.
int runPlayer(const std::string& file, int out)
{
    host::platform::mpv::MpvMediaPlatform platform;
    host::platform::MediaEngineParams params;
    params.sink = [](std::uint32_t, std::uint64_t, std::uint32_t) {};
    auto engine = platform.createEngine(params);
    if (!engine)
        return 1;
    engine->setSource("file://" + file);
    // The clip lasts 5 s, so it has to loop to fill the 10 s of playing.
    engine->setLoop(true);
    engine->load();
    engine->play();
    std::this_thread::sleep_for(10s);
    // Measured from the start of the child, so creating the engine and loading the clip are
    // included, as start-up is in the figure wait4 gives for mpv.
    const double playCpu = selfCpu();
    engine->pause();
    std::this_thread::sleep_for(10s);
    const double pauseCpu = selfCpu() - playCpu;
    // The peak is read before shutdown. On Linux ru_maxrss is in KiB and covers the whole life of
    // the process.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    engine->shutdown();
    const std::string line =
        std::to_string(playCpu) + " " + std::to_string(pauseCpu) + " " + std::to_string(usage.ru_maxrss) + "\n";
    // A partial write counts as a failure, since the parent reads just once.
    return write(out, line.data(), line.size()) == static_cast<ssize_t>(line.size()) ? 0 : 1;
}

} // namespace

int main()
{
    // The process id in the name keeps benches running at the same time apart.
    const fs::path dir = fs::temp_directory_path() / ("dusklane-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string clip = (dir / "clip.mp4").string();
    const std::string make = "ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=30:"
                             "duration=5 -c:v libx264 -pix_fmt yuv420p '" +
        clip + "'";
    if (std::system(make.c_str()) != 0) {
        std::fprintf(stderr, "ffmpeg failed\n");
        return 1;
    }

    constexpr int kRuns = 5;
    std::vector<double> ourCpu, ourRss, pausedShare, mpvCpu, mpvRss;
    for (int run = 0; run < kRuns; ++run) {
        // Ours.
        int pipeFds[2];
        if (pipe(pipeFds) != 0)
            return 1;
        const pid_t ours = fork();
        if (ours == 0) {
            close(pipeFds[0]);
            // _exit leaves without running the exit handlers or flushing the stdio buffers that
            // fork copied from the parent.
            _exit(runPlayer(clip, pipeFds[1]));
        }
        // The parent must give up its write end. Otherwise the read below would wait forever if
        // the child died without writing, as the pipe would still have a writer.
        close(pipeFds[1]);
        char buffer[256] = {};
        // Blocks for the 20 s or so the child needs. One byte is held back so that the zeroed
        // buffer stays terminated for sscanf.
        const auto got = read(pipeFds[0], buffer, sizeof buffer - 1);
        close(pipeFds[0]);
        int status = 0;
        waitpid(ours, &status, 0);
        double playCpu = 0, pauseCpu = 0;
        long rss = 0;
        if (got <= 0 || std::sscanf(buffer, "%lf %lf %ld", &playCpu, &pauseCpu, &rss) != 3) {
            std::fprintf(stderr, "player child failed\n");
            return 1;
        }
        ourCpu.push_back(playCpu);
        ourRss.push_back(double(rss) / 1024.0);
        // CPU seconds over the 10 s pause as a share of one core: 0.05 s gives 0.5 %.
        pausedShare.push_back(pauseCpu / 10.0 * 100);

        // The mpv program, same file and options, playing for the same 10 s.
        const pid_t baseline = fork();
        if (baseline == 0) {
            execlp("mpv", "mpv", "--no-config", "--really-quiet", "--vo=null", "--ao=null", "--hwdec=no", "--loop",
                   clip.c_str(), static_cast<char*>(nullptr));
            // Reached only when execlp fails; 127 is the code the parent checks for below.
            _exit(127);
        }
        std::this_thread::sleep_for(10s);
        kill(baseline, SIGTERM);
        rusage mpvUsage{};
        // Collects the child and gives the usage of this one process, so earlier runs do not add
        // to it.
        wait4(baseline, &status, 0, &mpvUsage);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
            std::fprintf(stderr, "mpv not found (package mpv)\n");
            fs::remove_all(dir);
            return 1;
        }
        mpvCpu.push_back(cpuSeconds(mpvUsage));
        mpvRss.push_back(double(mpvUsage.ru_maxrss) / 1024.0);
    }
    fs::remove_all(dir);

    using dusklane::bench::reportLimit;
    using dusklane::bench::reportRatio;
    const bool cpu = reportRatio("playing 10 s, cpu", ourCpu, "mpv", mpvCpu, "s", 1.0);
    const bool memory = reportRatio("playing 10 s, peak rss", ourRss, "mpv", mpvRss, "MiB", 1.1);
    const bool paused = reportLimit("paused 10 s, cpu", pausedShare, "% of a core", 1.0, true);
    // Exit code 0 needs all three checks. They are evaluated beforehand, so each one reports even
    // if an earlier one fails.
    return cpu && memory && paused ? 0 : 1;
}
