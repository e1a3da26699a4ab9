// Applying a still on the live desktop, timed on the calling thread as the channel runs it (the UI thread): a
// 3840 x 2160 JPEG set for the whole desktop in its mode, as "setWallpaper" does, and the same picture
// on every monitor of a static layout. The anchor, measured in the same run and alternating: one decode of the
// picture with Qt's reader. Target: the whole-desktop apply costs less than two decodes (its check shares the
// decode of the drawing). Needs an X display: $DUSKLANE_X11_TEST_DISPLAY (scripts/bench starts one) or $DISPLAY.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/common/bench_summary.h"
#include "host/host_context.h"
#include "host/platform/x11/live_desktop.h"
#include "host/shell/wallpaper_engines.h"
#include "host/wallpaper/static_wallpaper_engine.h"

namespace {

constexpr int kRuns = 7;
constexpr double kGoalRatio = 2.0;

QImage photo(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] =
                qRgb((x * 255 / w + (x * y) % 23) & 0xFF, (y * 255 / h + (x + y) % 17) & 0xFF, ((x ^ y) & 0x7F) + 64);
    }
    return image;
}

double msOf(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    const char* env = std::getenv("DUSKLANE_X11_TEST_DISPLAY");
    if (!env || !*env)
        env = std::getenv("DISPLAY");
    if (!env || !*env) {
        std::fprintf(stderr, "no X display (DUSKLANE_X11_TEST_DISPLAY or DISPLAY); skipped\n");
        return 0;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir folder;
    const QString picture = folder.filePath("photo.jpg");
    if (!photo(3840, 2160).save(picture, "JPEG", 90)) {
        std::fprintf(stderr, "cannot write the picture\n");
        return 1;
    }
    host::platform::x11::LiveDesktop::Options options;
    options.displayName = QString::fromLocal8Bit(env);
    options.registryFile = folder.filePath("registry.json");
    options.stateFile = folder.filePath("state.json");
    options.tempFolder = folder.filePath("tmp");
    options.detectDesktop = false;
    options.videoOutput = "x11";
    options.audio = false;
    host::platform::x11::LiveDesktop desktop(options);
    host::HostContext context(desktop.platform());
    host::WallpaperEngines engines(context);
    const std::string path = picture.toStdString();
    const int monitors = int(engines.still().ListMonitors().size());

    std::vector<double> decode, whole, layout;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        QImageReader reader(picture);
        if (reader.read().isNull())
            return 1;
        decode.push_back(msOf(timer));
        QCoreApplication::processEvents();

        timer.restart();
        if (!engines.still().SetWallpaperInMode(path, "Fill"))
            return 1;
        whole.push_back(msOf(timer));
        QCoreApplication::processEvents();

        std::vector<host::MonitorLayoutEntry> entries;
        for (int m = 0; m < monitors; ++m)
            entries.push_back({.monitorIndex = m, .type = "image", .path = path, .mode = "Fill"});
        timer.restart();
        engines.still().ApplyStaticMonitorLayout(entries);
        layout.push_back(msOf(timer));
        QCoreApplication::processEvents();
    }
    std::printf("%d monitors, a 3840x2160 JPEG, %d runs alternating\n", monitors, kRuns);
    const bool met = dusklane::bench::reportRatio("whole-desktop apply (the picture in its mode)", whole, "one decode",
                                                  decode, "ms", kGoalRatio);
    const auto l = dusklane::bench::spreadOf(layout), d = dusklane::bench::spreadOf(decode);
    std::printf("static layout of it on every monitor: %s, %.2f decodes (no target)\n",
                dusklane::bench::format(l, "ms").c_str(), d.median > 0 ? l.median / d.median : -1);
    return met ? 0 : 1;
}
