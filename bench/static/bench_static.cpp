// Still-image rendering benchmark: the whole-desktop offset-and-zoom bitmap for three 3840 x 2160 monitors and
// the per-monitor layout bitmaps, from a 6000 x 4000 JPEG, against ImageMagick's convert and vipsthumbnail
// doing the same cover-resize-crop into a bitmap of the same size, measured in the same run: convert and vips
// writing BMP, and vips writing its own fast format (PPM; it writes BMP through another library). Our renders run in
// a child process of their own so that their peak memory can be told apart.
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

#include "host/host_context.h"
#include "host/platform/sim/sim_desktop.h"
#include "host/wallpaper/static_wallpaper_engine.h"

extern char** environ;

namespace {

constexpr int kMonitorWidth = 3840;
constexpr int kMonitorHeight = 2160;
constexpr int kRuns = 3;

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

    { std::ofstream("/proc/self/clear_refs") << "5"; } // restart the peak (VmHWM) from here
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
        std::vector<host::MonitorLayoutEntry> layout;
        for (int i = 0; i < 3; ++i)
            layout.push_back({.monitorIndex = i, .type = "image", .path = "C:/Pictures/source.jpg", .mode = "Fill"});
        engine.ApplyStaticMonitorLayout(layout);
        bitmaps = 3;
        if (sim.imaging().renders() != 3)
            return 3;
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6 / bitmaps;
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

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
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
            line[x] = qRgb((x * 255 / w + n) & 0xFF, (y * 255 / h + n) & 0xFF, ((x + y) * 127 / (w + h) + 64 + n) & 0xFF);
        }
    }
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == "--child")
        return runChild(args[2], args[3], args[4]);

    QTemporaryDir work;
    const QString source = work.filePath("source.jpg");
    if (!makeSource(6000, 4000).save(source, "JPEG", 90)) {
        std::fprintf(stderr, "cannot write the source picture\n");
        return 1;
    }
    // Debian's ImageMagick policy caps memory far below an 11520 x 2160 canvas; lift it for the baseline.
    QDir().mkpath(work.filePath("magick"));
    {
        QFile policy(work.filePath("magick/policy.xml"));
        policy.open(QIODevice::WriteOnly);
        policy.write("<policymap>\n"
                     "  <policy domain=\"resource\" name=\"memory\" value=\"8GiB\"/>\n"
                     "  <policy domain=\"resource\" name=\"map\" value=\"8GiB\"/>\n"
                     "  <policy domain=\"resource\" name=\"area\" value=\"4GP\"/>\n"
                     "  <policy domain=\"resource\" name=\"disk\" value=\"16GiB\"/>\n"
                     "  <policy domain=\"resource\" name=\"width\" value=\"64KP\"/>\n"
                     "  <policy domain=\"resource\" name=\"height\" value=\"64KP\"/>\n"
                     "</policymap>\n");
    }
    const std::string magickEnv = "MAGICK_CONFIGURE_PATH=" + work.filePath("magick").toStdString();

    struct Case {
        const char* name;
        const char* mode;
        int width, height;
    };
    const Case cases[] = {{"whole desktop 11520x2160", "desktop", 3 * kMonitorWidth, kMonitorHeight},
                          {"layout bitmap 3840x2160", "layout", kMonitorWidth, kMonitorHeight}};

    std::printf("source 6000x4000 JPEG; median of %d runs; times per bitmap\n", kRuns);
    std::printf("%-26s %10s %10s %10s %10s %9s %9s %9s %11s %11s\n", "case", "ours ms", "convert", "vips", "vips ppm",
                "/convert", "/vips", "/vips ppm", "peak/canvas", "convert mem");
    int status = 0;
    for (const auto& c : cases) {
        std::vector<double> ours, ourPeak, magick, magickPeak, vips, vipsPpm;
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        const std::string out = work.filePath("out.bmp").toStdString();
        for (int run = 0; run < kRuns; ++run) {
            const QString result = work.filePath("result.txt");
            const Run child = spawnAndWait({QCoreApplication::applicationFilePath().toStdString(), "--child", c.mode,
                                            source.toStdString(), result.toStdString()});
            std::ifstream in(result.toStdString());
            double ms = -1, peak = -1;
            if (child.ms >= 0 && (in >> ms >> peak)) {
                ours.push_back(ms);
                ourPeak.push_back(peak);
            }
            const Run im = spawnAndWait({"convert", source.toStdString(), "-resize", size + "^", "-gravity", "center",
                                         "-extent", size, "BMP3:" + out},
                                        {magickEnv});
            if (im.ms >= 0) {
                magick.push_back(im.ms);
                magickPeak.push_back(im.peakBytes);
            }
            const Run vt = spawnAndWait({"vipsthumbnail", source.toStdString(), "--size", size, "--smartcrop", "centre",
                                         "-o", out});
            if (vt.ms >= 0 && QImageReader(QString::fromStdString(out)).size() == QSize(c.width, c.height))
                vips.push_back(vt.ms);
            const std::string ppm = work.filePath("out.ppm").toStdString();
            const Run vp = spawnAndWait({"vipsthumbnail", source.toStdString(), "--size", size, "--smartcrop", "centre",
                                         "-o", ppm});
            if (vp.ms >= 0 && QImageReader(QString::fromStdString(ppm)).size() == QSize(c.width, c.height))
                vipsPpm.push_back(vp.ms);
        }
        const double canvas = double(c.width) * c.height * 4;
        const double o = median(ours), m = median(magick), v = median(vips), vp = median(vipsPpm);
        std::printf("%-26s %10.1f %10.1f %10.1f %10.1f %9.2f %9.2f %9.2f %11.2f %11.2f\n", c.name, o, m, v, vp,
                    (o > 0 && m > 0) ? o / m : -1, (o > 0 && v > 0) ? o / v : -1, (o > 0 && vp > 0) ? o / vp : -1,
                    median(ourPeak) / canvas, median(magickPeak) / canvas);
        if (o < 0) {
            std::fprintf(stderr, "%s: our render failed\n", c.name);
            status = 1;
        }
        if (m < 0)
            std::fprintf(stderr, "%s: convert failed\n", c.name);
        if (v < 0 || vp < 0)
            std::fprintf(stderr, "%s: vipsthumbnail failed or gave another size\n", c.name);
    }
    std::printf("goal: ours/convert <= 1.00, ours/vips ppm <= 1.00 and peak/canvas < 3.00 (canvas = W x H x 4 "
                "bytes; peak = the render's resident-memory high-water mark above the state before it)\n");
    return status;
}
