// Still-image rendering benchmark: the whole-desktop offset-and-zoom bitmap for three 3840 x 2160 monitors, one
// per-monitor layout bitmap and a layout of one picture on three monitors, from a 6000 x 4000 JPEG, against
// vipsthumbnail doing the same cover-resize-crop into a picture of the same size, measured in the same run, runs
// alternating: whole processes on both sides (ours: a process that renders as the host does), vips writing its own
// fast format (PPM; it writes BMP through another library), and BMP for reference. Our process also reports the
// peak of its render.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>
#include <sys/wait.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/common/bench_summary.h"
#include "host/host_context.h"
#include "host/platform/sim/sim_desktop.h"
#include "host/wallpaper/static_wallpaper_engine.h"

extern char** environ;

namespace {

constexpr int kMonitorWidth = 3840;
constexpr int kMonitorHeight = 2160;
constexpr int kRuns = 5;
constexpr double kGoalRatio = 0.5; // of vips writing PPM
constexpr double kGoalPeak = 3.0;  // times the canvas

long procStatusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::string(field).size()));
    return -1;
}

// The child: render in-process and report time per bitmap and the peak memory above the state before.
int runChild(const QString& mode, const QString& source, const QString& resultFile)
{
    host::platform::sim::SimDesktop sim;
    for (int i = 0; i < 3; ++i)
        sim.displays().addMonitor({i * kMonitorWidth, 0, (i + 1) * kMonitorWidth, kMonitorHeight}, i == 0);
    const QString local = QString::fromStdString(sim.files().localPath(u"C:\\Pictures\\source.jpg"));
    QDir().mkpath(QFileInfo(local).path());
    if (!QFile::link(source, local))
        return 2;
    host::HostContext context(sim.platform());
    host::StaticWallpaperEngine engine(context);

    {
        std::ofstream("/proc/self/clear_refs") << "5";
    } // restart the peak (VmHWM) from here
    const long before = procStatusKb("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    int bitmaps = 0;
    if (mode == "desktop") {
        // A one-pixel offset makes it render rather than hand the file to Windows.
        if (!engine.ApplyOffsetZoomWallpaper("C:/Pictures/source.jpg", "Fill", 1.0, 0, 1))
            return 3;
        bitmaps = 1;
    } else {
        bitmaps = mode == "layout3" ? 3 : 1;
        std::vector<host::MonitorLayoutEntry> layout;
        for (int i = 0; i < bitmaps; ++i)
            layout.push_back({.monitorIndex = i, .type = "image", .path = "C:/Pictures/source.jpg", .mode = "Fill"});
        engine.ApplyStaticMonitorLayout(layout);
        if (sim.imaging().renders() != bitmaps)
            return 3;
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    const long peak = procStatusKb("VmHWM:");
    std::ofstream(resultFile.toStdString()) << ms << " " << (peak - before) * 1024.0 << "\n";
    return 0;
}

struct Run {
    double ms = -1;
    double peakBytes = -1;
};

// Runs a program, waits for it, and gives its wall time and its peak resident memory.
Run spawnAndWait(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {})
{
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e)
        envStore.emplace_back(*e);
    envStore.insert(envStore.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    for (auto& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
        return {};
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    return {double(timer.nsecsElapsed()) / 1e6, double(usage.ru_maxrss) * 1024.0};
}

QImage makeSource(int w, int h)
{
    // A photograph-like picture: smooth gradients with some noise, so the JPEG is not trivially small.
    QImage image(w, h, QImage::Format_RGB32);
    auto* rng = QRandomGenerator::global();
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int n = int(rng->bounded(24));
            line[x] =
                qRgb((x * 255 / w + n) & 0xFF, (y * 255 / h + n) & 0xFF, ((x + y) * 127 / (w + h) + 64 + n) & 0xFF);
        }
    }
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::string(argv[1]) == "--child") {
        // What rendering stills needs of Qt, and no more.
        QCoreApplication app(argc, argv);
        return runChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                        QString::fromLocal8Bit(argv[4]));
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QTemporaryDir work;
    const QString source = work.filePath("source.jpg");
    if (!makeSource(6000, 4000).save(source, "JPEG", 90)) {
        std::fprintf(stderr, "cannot write the source picture\n");
        return 1;
    }
    struct Case {
        const char* name;
        const char* mode;
        int width, height;
        int bitmaps;
    };
    const Case cases[] = {{"whole desktop 11520x2160", "desktop", 3 * kMonitorWidth, kMonitorHeight, 1},
                          {"layout bitmap 3840x2160", "layout1", kMonitorWidth, kMonitorHeight, 1},
                          {"layout 3 x 3840x2160, one picture", "layout3", kMonitorWidth, kMonitorHeight, 3}};

    std::printf("source 6000x4000 JPEG; %d runs alternating; whole processes (vips: one process a bitmap)\n", kRuns);
    int status = 0;
    for (const auto& c : cases) {
        std::vector<double> ours, ourRender, ourPeak, vips, vipsPpm;
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        const std::string out = work.filePath("out.bmp").toStdString();
        const std::string ppm = work.filePath("out.ppm").toStdString();
        const auto vipsRuns = [&](const std::string& target) {
            double total = 0;
            for (int b = 0; b < c.bitmaps; ++b) {
                const Run run = spawnAndWait(
                    {"vipsthumbnail", source.toStdString(), "--size", size, "--smartcrop", "centre", "-o", target});
                if (run.ms < 0 || QImageReader(QString::fromStdString(target)).size() != QSize(c.width, c.height))
                    return -1.0;
                total += run.ms;
            }
            return total;
        };
        for (int run = 0; run < kRuns; ++run) {
            const QString result = work.filePath("result.txt");
            QFile::remove(result);
            const Run child = spawnAndWait({QCoreApplication::applicationFilePath().toStdString(), "--child", c.mode,
                                            source.toStdString(), result.toStdString()});
            std::ifstream in(result.toStdString());
            double ms = -1, peak = -1;
            if (child.ms >= 0 && (in >> ms >> peak)) {
                ours.push_back(child.ms);
                ourRender.push_back(ms);
                ourPeak.push_back(peak / (double(c.width) * c.height * 4 * c.bitmaps));
            }
            if (const double v = vipsRuns(ppm); v >= 0)
                vipsPpm.push_back(v);
            if (const double v = vipsRuns(out); v >= 0)
                vips.push_back(v);
        }
        std::printf("== %s\n", c.name);
        if (!dusklane::bench::reportRatio("  time", ours, "vips ppm", vipsPpm, "ms", kGoalRatio))
            status = 1;
        std::printf("  (vips bmp %s; our render alone %s)\n",
                    dusklane::bench::format(dusklane::bench::spreadOf(vips), "ms").c_str(),
                    dusklane::bench::format(dusklane::bench::spreadOf(ourRender), "ms").c_str());
        if (!dusklane::bench::reportLimit("  peak / canvas", ourPeak, "x", kGoalPeak, true))
            status = 1;
        if (ours.empty())
            std::fprintf(stderr, "%s: our render failed\n", c.name);
        if (vipsPpm.empty())
            std::fprintf(stderr, "%s: vipsthumbnail failed or gave another size\n", c.name);
    }
    std::printf("(canvas = W x H x 4 bytes a bitmap; peak = the render's resident-memory high-water mark above the "
                "state before it)\n");
    return status;
}
