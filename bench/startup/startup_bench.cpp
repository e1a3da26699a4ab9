// Cold start of the real program to its first styled frame: from exec to the moment the screen shows, at a point
// inside the centred window, the splash background (#0A0A0A) or the sign-in screen that follows it (the same
// colour under a faint grid; when the start-up is done before the first frame the splash is never drawn), with a
// fresh home (no settings, no session) each run.
// Baseline in the same run: a bare Qt Widgets program that shows a frameless 1280 x 720 window of that colour,
// measured the same way. Needs an X display: $DUSKLANE_X11_TEST_DISPLAY (scripts/bench starts one) or $DISPLAY.
#include <QApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/common/bench_summary.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr unsigned long kSplash = 0x0A0A0A;
constexpr unsigned long kRoot = 0xFFFFFF;
constexpr int kRuns = 7;
constexpr auto kGiveUp = 30s;
constexpr double kGoalRatio = 1.3; // at most this many times the bare window's start

// The exec'd baseline: as little as a Qt Widgets program can do to show such a window.
int runBaseline(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowFlag(Qt::FramelessWindowHint);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor::fromRgb(static_cast<QRgb>(kSplash)));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.resize(1280, 720);
    window.move(QGuiApplication::primaryScreen()->geometry().center() - window.rect().center());
    window.show();
    return app.exec();
}

struct WatchedPoint {
    Display* display = nullptr;
    Window root = 0;
    int x = 0, y = 0; // the point watched: inside a centred 1280 x 720 window, off its centre

    [[nodiscard]] unsigned long pixel() const
    {
        XImage* image = XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return kRoot;
        const unsigned long value = XGetPixel(image, 0, 0) & 0xFFFFFF;
        XDestroyImage(image);
        return value;
    }
};

// The window's background, as the splash and the sign-in screen draw it at the point.
bool styled(unsigned long colour)
{
    const auto near = [](unsigned long channel) {
        return channel + 2 >= (kSplash & 0xFF) && channel <= (kSplash & 0xFF) + 2;
    };
    return near(colour >> 16 & 0xFF) && near(colour >> 8 & 0xFF) && near(colour & 0xFF);
}

// One run: exec, then watch the point until it shows the background; the time in milliseconds, or nothing.
// The first colour other than the root's and the background's that the point showed, if any (an unstyled frame).
std::optional<unsigned long> firstOther;
// What the point showed when a run gave up.
unsigned long lastSeen = kRoot;

std::optional<double> measure(const WatchedPoint& screen, const std::vector<std::string>& command, const fs::path& home,
                              const std::string& display)
{
    fs::remove_all(home);
    fs::create_directories(home / "run");
    fs::permissions(home / "run", fs::perms::owner_all);
    XClearWindow(screen.display, screen.root);
    XSync(screen.display, False);
    while (screen.pixel() != kRoot)
        std::this_thread::sleep_for(1ms);

    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
        setenv("XDG_STATE_HOME", (home / "state").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (home / "run").c_str(), 1);
        setenv("DISPLAY", display.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        std::vector<char*> argv;
        for (const std::string& part : command)
            argv.push_back(const_cast<char*>(part.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    std::optional<double> elapsed;
    while (Clock::now() - start < kGiveUp) {
        const unsigned long now = lastSeen = screen.pixel();
        if (now != kRoot && !styled(now) && !firstOther)
            firstOther = now;
        if (styled(now)) {
            elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            break;
        }
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            std::fprintf(stderr, "%s ended before its first frame\n", command[0].c_str());
            return std::nullopt;
        }
        std::this_thread::sleep_for(500us);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return elapsed;
}

QRect primaryMonitor(Display* display, Window root)
{
    QRect rect(0, 0, DisplayWidth(display, DefaultScreen(display)), DisplayHeight(display, DefaultScreen(display)));
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    const RROutput output = XRRGetOutputPrimary(display, root);
    if (resources && output) {
        if (XRROutputInfo* info = XRRGetOutputInfo(display, resources, output)) {
            if (info->crtc) {
                if (XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, info->crtc)) {
                    rect = QRect(crtc->x, crtc->y, static_cast<int>(crtc->width), static_cast<int>(crtc->height));
                    XRRFreeCrtcInfo(crtc);
                }
            }
            XRRFreeOutputInfo(info);
        }
    }
    if (resources)
        XRRFreeScreenResources(resources);
    return rect;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::string(argv[1]) == "--baseline")
        return runBaseline(argc, argv);

    const char* env = std::getenv("DUSKLANE_X11_TEST_DISPLAY");
    if (!env || !*env)
        env = std::getenv("DISPLAY");
    if (!env || !*env) {
        std::fprintf(stderr, "no X display (DUSKLANE_X11_TEST_DISPLAY or DISPLAY); skipped\n");
        return 0;
    }
    const std::string display = env;
    WatchedPoint screen;
    screen.display = XOpenDisplay(display.c_str());
    if (!screen.display) {
        std::fprintf(stderr, "cannot open %s\n", display.c_str());
        return 1;
    }
    screen.root = DefaultRootWindow(screen.display);
    // 400 px left of the primary monitor's centre (the windows centre on that monitor).
    const QRect primary = primaryMonitor(screen.display, screen.root);
    screen.x = primary.center().x() - 400;
    screen.y = primary.center().y();
    // A plain white root, so that nothing else there has the splash colour.
    XSetWindowBackground(screen.display, screen.root, WhitePixel(screen.display, DefaultScreen(screen.display)));

    const fs::path dir = fs::temp_directory_path() / ("dusklane-startup-bench-" + std::to_string(getpid()));
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::vector<std::string> ours{DUSKLANE_PROGRAM};
    const std::vector<std::string> baseline{self, "--baseline"};

    // One run of each first, so that both start from a warm file cache.
    measure(screen, ours, dir / "ours", display);
    measure(screen, baseline, dir / "baseline", display);
    firstOther.reset();

    std::vector<double> oursMs, baselineMs;
    for (int run = 0; run < kRuns; ++run) {
        // Alternating, so that a change of the machine's load falls on both.
        const auto a = measure(screen, ours, dir / "ours", display);
        const auto b = measure(screen, baseline, dir / "baseline", display);
        if (!a || !b) {
            std::fprintf(stderr, "run %d: no first frame within %lld s (the point showed #%06lx)\n", run,
                         static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(kGiveUp).count()),
                         lastSeen);
            fs::remove_all(dir);
            return 1;
        }
        oursMs.push_back(*a);
        baselineMs.push_back(*b);
    }
    fs::remove_all(dir);
    XCloseDisplay(screen.display);

    const bool met = dusklane::bench::reportRatio("cold start to the first styled frame", oursMs, "bare Qt window",
                                                  baselineMs, "ms", kGoalRatio);
    if (firstOther)
        std::printf("before the splash the point showed #%06lx once\n", *firstOther);
    return met ? 0 : 1;
}
