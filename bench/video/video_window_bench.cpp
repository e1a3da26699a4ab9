// Video into a real window on an X display: our whole program side (the live desktop, the host's render
// window and player on monitor 0, 1920 x 1080) against the mpv program drawing into a window of the same size
// (--wid), both with libmpv's plain X11 output and no audio, each an exec'd process of its own so that every
// library it loads counts. 10 s playing (both), then 10 s paused (ours). Needs an X display:
// $DUSKLANE_X11_TEST_DISPLAY (scripts/bench starts one) or $DISPLAY.
#include <QGuiApplication>

#include <X11/Xlib.h>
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
#include "host/host_context.h"
#include "host/platform/x11/live_desktop.h"
#include "host/shell/wallpaper_engines.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Both lengths apply to our side; the mpv program runs for kPlay only.
constexpr auto kPlay = 10s;
constexpr auto kPause = 10s;

// Adds user and system time; the microseconds are summed first and may exceed one second.
double cpuSeconds(const rusage& usage)
{
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Usage since the process started, over all its threads. runOurs therefore works with differences
// between two readings.
double selfCpu()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return cpuSeconds(usage);
}

// The exec'd child: the host's own path from the channel's setVideoWallpaperForMonitor down to libmpv.
int runOurs(int argc, char** argv, const std::string& clip, const std::string& display, const std::string& folder)
{
    // Qt itself needs no screen here. The display under test is opened by the live desktop,
    // through the name given in the options.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    host::platform::x11::LiveDesktop::Options options;
    options.displayName = QString::fromStdString(display);
    // The registry, state and temporary files are placed in the bench's own folder, which main
    // removes at the end.
    options.registryFile = QString::fromStdString(folder + "/registry.json");
    options.stateFile = QString::fromStdString(folder + "/state.json");
    options.tempFolder = QString::fromStdString(folder + "/tmp");
    options.detectDesktop = false;
    options.videoOutput = "x11";
    options.audio = false;
    // Each of these three objects is built from the one before it, so the order matters; they are
    // destroyed in reverse, the engines first.
    host::platform::x11::LiveDesktop desktop(options);
    host::HostContext context(desktop.platform());
    host::WallpaperEngines engines(context);
    // An empty string means the window started. Otherwise the text is the reason, and the child
    // ends without printing figures, which main notices when parsing fails.
    const std::string error = engines.video().StartRenderWindowForMonitor(0, clip, "Fill", "video");
    if (!error.empty()) {
        std::fprintf(stderr, "ours: %s\n", error.c_str());
        return 1;
    }
    // Taken after the window has started, so the CPU time of setting up Qt and the desktop is
    // outside the playing figure. The peak memory below does cover the set-up.
    const double start = selfCpu();
    std::this_thread::sleep_for(kPlay);
    const double playCpu = selfCpu() - start;
    engines.video().PauseAllVideos();
    std::this_thread::sleep_for(1s); // the pause settles
    const double pauseStart = selfCpu();
    std::this_thread::sleep_for(kPause);
    const double pauseCpu = selfCpu() - pauseStart;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // main parses this line from the start of the captured output, so nothing may be printed to
    // standard output before it. It is flushed before the windows are stopped, so the figures do
    // not depend on the shutdown.
    std::printf("%f %f %ld\n", playCpu, pauseCpu, usage.ru_maxrss);
    std::fflush(stdout);
    engines.video().StopAllRenderWindows();
    return 0;
}

// Runs a shell command and returns its standard output; a line longer than the buffer arrives in
// pieces and is joined again. If the command cannot be started the result is empty, and the exit
// status is not passed on.
std::string capture(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    // The child form: clip, display and folder, in the order of the command line built below. An
    // argc of 1 is passed on, so Qt does not see these arguments as its own.
    if (argc == 5 && std::string(argv[1]) == "--ours")
        return runOurs(1, argv, argv[2], argv[3], argv[4]);

    const char* env = std::getenv("DUSKLANE_X11_TEST_DISPLAY");
    // A variable that is set but empty counts as not set.
    if (!env || !*env)
        env = std::getenv("DISPLAY");
    if (!env || !*env) {
        std::fprintf(stderr, "no X display (DUSKLANE_X11_TEST_DISPLAY or DISPLAY); skipped\n");
        // Without a display the bench ends with 0, so a machine without X does not count as a
        // failure.
        return 0;
    }
    const std::string display = env;
    const fs::path dir = fs::temp_directory_path() / ("dusklane-window-bench-" + std::to_string(getpid()));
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
    // This connection is used only for the windows mpv draws into; our side opens its own in its
    // child process.
    Display* x = XOpenDisplay(display.c_str());
    if (!x)
        return 1;
    for (int run = 0; run < kRuns; ++run) {
        // Ours, exec'd.
        const std::string self = fs::read_symlink("/proc/self/exe").string();
        const std::string oursLine =
            capture("'" + self + "' --ours '" + clip + "' '" + display + "' '" + dir.string() + "' 2>/dev/null");
        double playCpu = 0, pauseCpu = 0;
        long rss = 0;
        if (std::sscanf(oursLine.c_str(), "%lf %lf %ld", &playCpu, &pauseCpu, &rss) != 3) {
            std::fprintf(stderr, "our side failed: %s\n", oursLine.c_str());
            return 1;
        }
        ourCpu.push_back(playCpu);
        ourRss.push_back(double(rss) / 1024.0);
        // The duration is converted to seconds as a double, so the share follows kPause if that is
        // changed: 0.02 s of CPU in 10 s is 0.2 %.
        pausedShare.push_back(pauseCpu / std::chrono::duration<double>(kPause).count() * 100);

        // mpv into a window of the same size, same output, same options where they matter.
        XSetWindowAttributes attributes{};
        attributes.background_pixel = BlackPixel(x, DefaultScreen(x));
        const Window window = XCreateWindow(x, DefaultRootWindow(x), 0, 0, 1920, 1080, 0, CopyFromParent, InputOutput,
                                            CopyFromParent, CWBackPixel, &attributes);
        XMapWindow(x, window);
        // Xlib buffers requests. Without this round trip mpv, on a connection of its own, could be
        // handed the id of a window the server does not know yet.
        XSync(x, False);
        const pid_t baseline = fork();
        if (baseline == 0) {
            // A window id is valid only on its own X server, so mpv is pointed at the same
            // display.
            setenv("DISPLAY", display.c_str(), 1);
            const std::string wid = "--wid=" + std::to_string(window);
            execlp("mpv", "mpv", "--no-config", "--really-quiet", "--vo=x11", "--ao=null", "--hwdec=no", "--loop",
                   "--keepaspect=no", wid.c_str(), clip.c_str(), static_cast<char*>(nullptr));
            // Runs only if mpv could not be started.
            _exit(127);
        }
        std::this_thread::sleep_for(kPlay);
        kill(baseline, SIGTERM);
        int status = 0;
        rusage mpvUsage{};
        wait4(baseline, &status, 0, &mpvUsage);
        // The window is destroyed only after mpv has been collected, so it exists for as long as
        // mpv draws into it.
        XDestroyWindow(x, window);
        XSync(x, False);
        // An mpv ended by the signal, or one that exits with a code of its own, passes this check;
        // only the code set after a failed exec stops the bench.
        if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
            std::fprintf(stderr, "mpv not found (package mpv)\n");
            return 1;
        }
        mpvCpu.push_back(cpuSeconds(mpvUsage));
        mpvRss.push_back(double(mpvUsage.ru_maxrss) / 1024.0);
    }
    XCloseDisplay(x);
    fs::remove_all(dir);

    using dusklane::bench::reportLimit;
    using dusklane::bench::reportRatio;
    const bool cpu = reportRatio("window playing 10 s, cpu", ourCpu, "mpv --wid", mpvCpu, "s", 1.0);
    const bool memory = reportRatio("window playing 10 s, peak rss", ourRss, "mpv --wid", mpvRss, "MiB", 1.1);
    const bool paused = reportLimit("window paused 10 s, cpu", pausedShare, "% of a core", 1.0, true);
    // All three checks have reported by now; the exit code is 0 only if each of them holds.
    return cpu && memory && paused ? 0 : 1;
}
