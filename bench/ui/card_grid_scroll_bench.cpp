// Scrolling benchmark of the shared wallpaper card grid: a 1280 x 800 window (offscreen) whose scrolling body holds
// a grid of catalogue cards with real JPEG thumbnails served over HTTP by the dev back end, scrolled from top to
// bottom one step per 60 Hz frame, once the page is open (first paint and the first screen's pictures, timed apart).
// Every step is timed as the UI thread's whole work for that frame (the events
// waiting since the last frame, such as pictures that arrived, then the scroll and a full repaint of the window);
// between frames the UI thread sleeps, so no work is left uncounted. The UI thread's CPU time per frame is shown
// too, since on a busy machine the wall time also holds the waits for a core. Memory: each run is a child process of its
// own and reports its resident memory above the state before the grid was made; 1,000 cards are compared with 100
// cards in the same run, with the image cache at its default cap and at a small one.
//   card_grid_scroll_bench [--step px]     (CARD_BENCH_SLOW_FRAMES=1 lists the frames of 16.7 ms or more)
#include "catalogue/cards/wallpaper_card.h"
#include "catalogue/cards/wallpaper_card_grid.h"
#include "devserver/dev_server.h"
#include "kit/core/standard_folders.h"
#include "kit/images/image_loader.h"
#include "kit/style/theme.h"
#include "services/settings/settings_controller.h"
#include "ui/page_scroll_body.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <time.h>

namespace {

using namespace std::chrono_literals;

// Window size in pixels. It sets how many cards are on screen at once, and with them the repaint
// cost of each frame and the number of live cells.
constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 800;
// One 60 Hz frame, 1/60 s rounded to whole microseconds. The scroll loop adds it to a frame's
// start time to find when the next frame may begin.
constexpr auto kFrame = std::chrono::microseconds(16667);

// Finds the line that starts with `field` and reads the number after it. For "VmRSS:   20480 kB"
// and the field "VmRSS:" the rest is "   20480 kB"; stol skips the blanks and stops at the unit,
// giving 20480. The field has to include its colon, or stol would meet the colon first. Returns -1
// when no line matches or the file cannot be opened.
long procStatusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::stol(line.substr(std::string(field).size()));
        }
    }
    return -1;
}

// CPU time of the calling thread, in ms: on a shared machine the wall time of a frame also holds the time the
// thread waited for a core.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    // Seconds and nanoseconds are joined as milliseconds: 2 s and 500,000,000 ns give 2000 + 500 =
    // 2500. Only differences between two readings taken on the same thread mean anything here.
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Takes its own copy of the values because it sorts them, while the caller still needs the frames
// in time order for the index of the slowest one.
double percentile(std::vector<double> v, double p)
{
    // This check must come first: size() - 1 would wrap around for an empty vector.
    if (v.empty()) {
        return -1;
    }
    std::sort(v.begin(), v.end());
    // Nearest rank, with 0.5 added so that the cast rounds instead of cutting off. With 100 values
    // and p = 0.99 the position is 0.99 * 99 + 0.5 = 98.51, so index 98; with p = 1 it is 99.5, so
    // 99. The min keeps the index inside the vector.
    const auto index = static_cast<std::size_t>(std::min<double>(v.size() - 1, p * (v.size() - 1) + 0.5));
    return v[index];
}

// A photograph-like thumbnail (gradients, noise and shapes), so each JPEG decodes like a real one.
QImage makeThumbnail(int index, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // The generator is seeded from the index alone, so a given index and size produce the same
    // picture in every run and the figures of two runs stay comparable.
    QRandomGenerator rng(static_cast<quint32>(index * 7919 + 17));
    // Neighbouring cards get clearly different colours: index 9 has hue 333, index 10 has 370 %
    // 360 = 10. The second colour lies 140 degrees further round the circle.
    const int hue = (index * 37) % 360;
    const QColor a = QColor::fromHsv(hue, 160, 200);
    const QColor b = QColor::fromHsv((hue + 140) % 360, 200, 90);
    for (int y = 0; y < height; ++y) {
        // Format_RGB32 stores one 32-bit value per pixel, which is what allows a row to be written
        // as QRgb. The row is fetched through scanLine because rows are addressed by their own
        // start, not by x and y in one flat array.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Position along the diagonal, from 0 at the top left to just under 1 at the bottom
            // right, as each of the two fractions stays below 1. It blends the first colour into
            // the second.
            const double t = (static_cast<double>(x) / width + static_cast<double>(y) / height) / 2.0;
            // Noise from -10 to 9, added equally to the three channels, so it changes brightness
            // and not hue. Each channel is then clamped to 0..255.
            const int n = static_cast<int>(rng.bounded(20)) - 10;
            line[x] = qRgb(std::clamp(static_cast<int>(a.red() * (1 - t) + b.red() * t) + n, 0, 255),
                           std::clamp(static_cast<int>(a.green() * (1 - t) + b.green() * t) + n, 0, 255),
                           std::clamp(static_cast<int>(a.blue() * (1 - t) + b.blue() * t) + n, 0, 255));
        }
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 6; ++i) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromHsv(static_cast<int>(rng.bounded(360)), 180, 230, 110));
        // The radius follows the height: for 270 rows it is 10 to 144. Centres may lie near an
        // edge, in which case the painter clips the circle.
        const int r = static_cast<int>(rng.bounded(height / 2)) + 10;
        painter.drawEllipse(QPoint(static_cast<int>(rng.bounded(width)), static_cast<int>(rng.bounded(height))), r, r);
    }
    return image;
}

// Builds the catalogue entries without asking the server for them. The ids and URLs must match the
// file names main writes into the media folder, so `count` may not exceed the number of thumbnails
// made there.
std::vector<app::services::WallpaperModel> makeItems(const QString& baseUrl, int count)
{
    std::vector<app::services::WallpaperModel> items;
    items.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        app::services::WallpaperModel w;
        // Padded to four digits: item 7 becomes bench-0007 and its picture /media/bench-0007.jpg.
        w.id = QStringLiteral("bench-%1").arg(i, 4, 10, QLatin1Char('0'));
        w.title = QStringLiteral("Wallpaper number %1 of the scrolling bench").arg(i + 1);
        w.thumbnailUrl = QStringLiteral("%1/media/%2.jpg").arg(baseUrl, w.id);
        // Items 9, 19, 29 and so on are videos, one in ten.
        w.type = i % 10 == 9 ? app::services::WallpaperTypeEnum::video : app::services::WallpaperTypeEnum::imagem;
        // One to four tags, so that cards differ in their tag content. Item 22 has 1 + 22 % 4 = 3
        // tags, named Tag 22, Tag 0 and Tag 1, because the names wrap at 23.
        for (int t = 0; t < 1 + i % 4; ++t) {
            w.tags.push_back(app::services::TagModel{QString::number(t), QStringLiteral("Tag %1").arg((i + t) % 23)});
        }
        items.push_back(std::move(w));
    }
    return items;
}

// One run in this process: build the window, scroll it through, write "key value" lines to `resultFile`.
int runChild(int count, const QString& baseUrl, qint64 cacheBytes, int step, const QString& resultFile)
{
    QTemporaryDir folders;
    auto& standard = app::kit::StandardFolders::instance();
    // The folders are redirected before the settings, the theme and the image loader are first
    // touched below, so a run starts with empty folders of its own. `folders` is declared first
    // and therefore outlives the widgets, and removes the directory on return.
    standard.setApplicationSupport(folders.filePath(QStringLiteral("support")));
    standard.setCache(folders.filePath(QStringLiteral("cache")));
    standard.setTemporary(folders.filePath(QStringLiteral("tmp")));
    // Settings and theme are called up here only to have them in place before the baseline memory
    // is read; their cost would otherwise be charged to the grid.
    app::services::SettingsController::instance();
    static_cast<void>(app::kit::theme());
    app::kit::ImageLoader::instance().setCacheLimit(cacheBytes);
    // This list is also built before the baseline, so the memory of the vector itself stays out of
    // rssMiB.
    const auto items = makeItems(baseUrl, count);

    QWidget window;
    window.resize(kWindowWidth, kWindowHeight);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor::fromRgb(0x0A0A0A));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.show();
    // Lets the window handle its show events while it is still empty, so that this work falls
    // before the baseline too.
    QCoreApplication::processEvents();

    {
        // The temporary stream is destroyed at the end of the statement, which flushes the value
        // to the kernel before the memory is read below.
        std::ofstream("/proc/self/clear_refs") << "5";
    } // the peak (VmHWM) restarts from here
    // Baseline in KiB for both rssMiB and peakMiB. Anything created before this line is left out
    // of the two figures, and anything moved below it is added to them.
    const long before = procStatusKb("VmRSS:");

    auto* grid = new app::catalogue::WallpaperCardGrid(app::catalogue::WallpaperCardOptions::catalogue(),
                                                       QMargins(40, 0, 40, 0));
    grid->setOnTap([](const app::services::WallpaperModel&, app::catalogue::WallpaperCard&) {});
    grid->setItems(items);
    auto* body = new app::frame::PageScrollBody(grid, QMargins(0, 16, 0, 40));
    // Cards on screen and how many of them show their picture (real, decoded thumbnails).
    auto shownPictures = [&] {
        int shown = 0;
        int onScreen = 0;
        for (int index : grid->shownIndexes()) {
            if (grid->visibleFraction(index) <= 0.0) {
                continue;
            }
            ++onScreen;
            if (grid->cardAt(index)->pictureState() == app::catalogue::WallpaperCard::PictureState::Image) {
                ++shown;
            }
        }
        return std::pair{shown, onScreen};
    };
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding the body to the layout makes the window its parent, so the window deletes it at the
    // end of the function.
    layout->addWidget(body);

    // The page opens: its first paint, then the pictures of the first screen. Timed apart from the scroll.
    QElapsedTimer opening;
    opening.start();
    // Pending layout and show events are handled first; repaint() then paints at once instead of
    // queueing an update, so the paint is finished when the timer is read.
    QCoreApplication::processEvents();
    window.repaint();
    const double firstPaintMs = static_cast<double>(opening.nsecsElapsed()) / 1e6;
    QElapsedTimer waiting;
    waiting.start();
    // No card on screen counts as still waiting. Otherwise a grid that has not been laid out yet
    // would give 0 of 0 and pass as complete.
    auto waitingForPictures = [&] {
        const auto [shown, onScreen] = shownPictures();
        return onScreen == 0 || shown < onScreen;
    };
    // The wait is limited to 10,000 ms, after which the scroll starts with the pictures that have
    // arrived. Handling events here is what lets arriving pictures reach their cards.
    while (waiting.elapsed() < 10000 && waitingForPictures()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    window.repaint();
    // Read from `opening`, not from `waiting`, so this figure contains the first paint as well.
    const double firstScreenMs = static_cast<double>(opening.nsecsElapsed()) / 1e6;

    std::vector<double> frames;
    std::vector<double> cpu;
    std::vector<double> eventsCpu;
    std::vector<double> scrollCpu;
    std::vector<double> paintCpu;
    int offset = 0;
    bool last = false;
    // One pass is one frame, and the first one stays at offset 0. With a largest offset of 150 and
    // a step of 60 the targets are 0, 60, 120 and 150, so the bottom is measured as a frame too.
    // At least one pass runs even if nothing can scroll, so the vectors are not empty when their
    // maximum is taken below.
    while (!last) {
        const auto start = std::chrono::steady_clock::now();
        QElapsedTimer timer;
        timer.start();
        // The four readings c0 to c3 share their borders, so the events, scroll and paint parts
        // add up exactly to the frame's CPU time.
        const double c0 = threadCpuMs();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        const double c1 = threadCpuMs();
        // The largest offset is asked for again in each frame, after the events, because those may
        // have changed the layout.
        const int target = std::min(offset, body->maxOffset());
        last = target >= body->maxOffset();
        body->scrollTo(target);
        const double c2 = threadCpuMs();
        // A synchronous repaint keeps the painting inside this frame's timing. A queued update
        // would be carried out by the next frame's event step and be counted there.
        window.repaint();
        const double c3 = threadCpuMs();
        frames.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        cpu.push_back(c3 - c0);
        eventsCpu.push_back(c1 - c0);
        scrollCpu.push_back(c2 - c1);
        paintCpu.push_back(c3 - c2);
        offset += step;
        // Sleeps for what is left of the frame. A frame that overran goes straight on, and the
        // next start is read afresh, so lost time is not made up with shorter frames.
        std::this_thread::sleep_until(start + kFrame);
    }
    // Nominal duration from the frame count, not a measured one: 600 frames give about 10 s, even
    // if some of them overran.
    const double scrollMs = frames.size() * 16.667;
    if (qEnvironmentVariableIsSet("CARD_BENCH_SLOW_FRAMES")) {
        for (std::size_t i = 0; i < frames.size(); ++i) {
            if (frames[i] >= 16.7) {
                std::fprintf(stderr, "slow frame %zu: wall %.2f cpu %.2f (events %.2f scroll %.2f paint %.2f)\n", i,
                             frames[i], cpu[i], eventsCpu[i], scrollCpu[i], paintCpu[i]);
            }
        }
    }

    // At the bottom: the cards on screen show their pictures.
    QElapsedTimer settle;
    settle.start();
    // The same limited wait as for the first screen. It comes after the frame loop, so late
    // pictures at the bottom do not add to the frame times.
    while (settle.elapsed() < 10000 && waitingForPictures()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    const auto [shown, onScreen] = shownPictures();

    // Memory is read while the window, the grid and the image cache are still alive, since the
    // growth they cause is what is being measured.
    const long after = procStatusKb("VmRSS:");
    const long peak = procStatusKb("VmHWM:");
    const auto over = std::count_if(frames.begin(), frames.end(), [](double ms) { return ms >= 16.7; });
    // readResult in the parent splits this file at white space, so a key has to be a single word
    // followed by one number. A renamed key must be renamed in main as well.
    std::ofstream out(resultFile.toStdString());
    out << "frames " << frames.size() << "\n"
        << "median " << percentile(frames, 0.5) << "\n"
        << "p95 " << percentile(frames, 0.95) << "\n"
        << "p99 " << percentile(frames, 0.99) << "\n"
        << "max " << *std::max_element(frames.begin(), frames.end()) << "\n"
        << "maxAt " << (std::max_element(frames.begin(), frames.end()) - frames.begin()) << "\n"
        << "over " << over << "\n"
        << "cpuMedian " << percentile(cpu, 0.5) << "\n"
        << "cpuP99 " << percentile(cpu, 0.99) << "\n"
        << "cpuMax " << *std::max_element(cpu.begin(), cpu.end()) << "\n"
        << "cpuOver " << std::count_if(cpu.begin(), cpu.end(), [](double ms) { return ms >= 16.7; }) << "\n"
        << "eventsMedian " << percentile(eventsCpu, 0.5) << "\n"
        << "eventsMax " << *std::max_element(eventsCpu.begin(), eventsCpu.end()) << "\n"
        << "scrollMedian " << percentile(scrollCpu, 0.5) << "\n"
        << "scrollMax " << *std::max_element(scrollCpu.begin(), scrollCpu.end()) << "\n"
        << "paintMedian " << percentile(paintCpu, 0.5) << "\n"
        << "paintMax " << *std::max_element(paintCpu.begin(), paintCpu.end()) << "\n"
        << "scrollS " << scrollMs / 1000.0 << "\n"
        << "firstPaint " << firstPaintMs << "\n"
        << "firstScreen " << firstScreenMs << "\n"
        << "rssMiB " << (after - before) / 1024.0 << "\n"
        << "peakMiB " << (peak - before) / 1024.0 << "\n"
        << "cacheMiB " << static_cast<double>(app::kit::ImageLoader::instance().cachedBytes()) / (1024.0 * 1024.0)
        << "\n"
        << "cached " << app::kit::ImageLoader::instance().cachedCount() << "\n"
        << "fetches " << app::kit::ImageLoader::instance().fetchCount() << "\n"
        << "cells " << grid->createdCells() << "\n"
        << "shown " << shown << "\n"
        << "onScreen " << onScreen << "\n";
    // Code 3 means that cards at the bottom lack their pictures or that no card is on screen. The
    // figures are written by then, so the parent can still print the row while it marks the whole
    // bench as failed.
    return shown == onScreen && onScreen > 0 ? 0 : 3;
}

// Reads pairs until one does not parse. A missing or empty file gives an empty map, which main
// takes as a run without figures.
std::map<std::string, double> readResult(const QString& file)
{
    std::map<std::string, double> values;
    std::ifstream in(file.toStdString());
    std::string key;
    double value = 0;
    while (in >> key >> value) {
        values[key] = value;
    }
    return values;
}

} // namespace

int main(int argc, char** argv)
{
    // Has to be set before the QApplication is made, because Qt picks its platform plugin in that
    // constructor.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The child form takes count, base URL, cache bytes, step and result file, in the order main
    // passes them further down. It branches off before the server is set up, so a child uses the
    // parent's server and starts none.
    if (args.size() == 7 && args[1] == QLatin1String("--child")) {
        return runChild(args[2].toInt(), args[3], args[4].toLongLong(), args[5].toInt(), args[6]);
    }
    int step = 60; // px per frame: 3,600 px/s, a brisk fling
    // `at > 0` rules out both "not found" (-1) and the program name, and a value must follow. Text
    // that is no number converts to 0 and is raised to 1, so the scroll loop still moves forward.
    if (const auto at = args.indexOf(QStringLiteral("--step")); at > 0 && at + 1 < args.size()) {
        step = std::max(1, args[at + 1].toInt());
    }

    constexpr int kCards = 1000;
    constexpr double kGoalCpuP99Ms = 8.3; // half a 60 Hz frame
    QTemporaryDir work;
    dusklane::devserver::DevServerOptions options;
    // Port 0 lets the system choose a free port. The real number is therefore asked for only after
    // start().
    options.port = 0;
    options.dataDir = work.filePath(QStringLiteral("server")).toStdString();
    options.userPassword = options.creatorPassword = options.adminPassword = "bench-only-password";
    options.passwordIterations = 1000;
    options.seedWallpapers = 1;
    options.seedVideos = 0;
    options.compactMedia = true;
    options.logSink = [](const std::string&) {};
    // The thumbnails, as the catalogue's are: 480 x 270 JPEGs, a tenth of them 640 x 360.
    const QString media = work.filePath(QStringLiteral("server/media"));
    // This folder lies inside the server's data folder, and the pictures are written before the
    // server starts, so no run can ask for one that is not there yet.
    QDir().mkpath(media);
    for (int i = 0; i < kCards; ++i) {
        const bool large = i % 10 == 0;
        const QString name = QStringLiteral("%1/bench-%2.jpg").arg(media).arg(i, 4, 10, QLatin1Char('0'));
        if (!makeThumbnail(i, large ? 640 : 480, large ? 360 : 270).save(name, "JPEG", 85)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
            return 1;
        }
    }
    dusklane::devserver::DevServer server(options);
    server.start();
    const QString baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(server.port());

    struct Case {
        int cards;
        qint64 cacheBytes;
    };
    const qint64 smallCap = 8LL * 1024 * 1024;
    // Each cap appears with both 100 and 1,000 cards, because the comparison at the end pairs runs
    // of the same cap. A cap added here needs both rows and a place in that loop.
    const Case cases[] = {{100, app::kit::ImageLoader::kDefaultCacheBytes},
                          {kCards, app::kit::ImageLoader::kDefaultCacheBytes},
                          {100, smallCap},
                          {kCards, smallCap}};
    std::printf("window %dx%d offscreen, catalogue cards, %d px per 60 Hz frame, thumbnails over HTTP from the dev "
                "back end\n",
                kWindowWidth, kWindowHeight, step);
    {
        QFile load(QStringLiteral("/proc/loadavg"));
        if (load.open(QIODevice::ReadOnly)) {
            // The line read from the file brings its own line break, so the format has none.
            std::printf("machine: %d cores, load average %s", QThread::idealThreadCount(), load.readLine().constData());
        }
    }
    std::printf("%-6s %8s %7s %8s %7s %7s %7s %8s %6s %9s %9s %9s %7s %6s %8s\n", "cards", "cap MiB", "frames",
                "median", "p95", "p99", "max", ">=16.7", "cells", "rss MiB", "peak MiB", "cache MiB", "cached", "fetch",
                "pictures");
    int status = 0;
    std::map<std::pair<int, qint64>, std::map<std::string, double>> results;
    for (const auto& c : cases) {
        // The name holds the card count and the cap, so a failed run cannot pick up the figures of
        // an earlier case.
        const QString resultFile = work.filePath(QStringLiteral("result-%1-%2.txt").arg(c.cards).arg(c.cacheBytes));
        // Blocks until the child ends, so the cases run one after another and do not compete for
        // the processor. The server has to answer meanwhile without the help of this thread.
        const int code = QProcess::execute(QCoreApplication::applicationFilePath(),
                                           {QStringLiteral("--child"), QString::number(c.cards), baseUrl,
                                            QString::number(c.cacheBytes), QString::number(step), resultFile});
        auto r = readResult(resultFile);
        // A run that failed but left figures is still printed and compared; one without figures is
        // skipped. Both make the exit code 1.
        if (code != 0 || r.empty()) {
            std::fprintf(stderr, "%d cards: the run failed (code %d)\n", c.cards, code);
            status = 1;
            if (r.empty()) {
                continue;
            }
        }
        std::printf("%-6d %8.0f %7.0f %8.2f %7.2f %7.2f %7.2f %8.0f %6.0f %9.1f %9.1f %9.1f %7.0f %6.0f %4.0f/%-3.0f\n",
                    c.cards, static_cast<double>(c.cacheBytes) / (1024.0 * 1024.0), r["frames"], r["median"], r["p95"],
                    r["p99"], r["max"], r["over"], r["cells"], r["rssMiB"], r["peakMiB"], r["cacheMiB"], r["cached"],
                    r["fetches"], r["shown"], r["onScreen"]);
        std::printf(
            "       page open: first paint %.1f ms, first screen's pictures after %.0f ms (not in the frames)\n",
            r["firstPaint"], r["firstScreen"]);
        std::printf(
            "       UI thread CPU per frame: median %.2f, p99 %.2f, max %.2f, >=16.7: %.0f; events %.2f (max %.2f), "
            "scroll %.2f (max %.2f), paint %.2f (max %.2f)\n",
            r["cpuMedian"], r["cpuP99"], r["cpuMax"], r["cpuOver"], r["eventsMedian"], r["eventsMax"],
            r["scrollMedian"], r["scrollMax"], r["paintMedian"], r["paintMax"]);
        if (c.cards == kCards) {
            // The target: UI-thread time per frame at 1000 cards, p99; the wall-clock p99 beside it.
            const bool met = r["cpuP99"] < kGoalCpuP99Ms;
            std::printf(
                "       1000 cards, UI-thread time per frame p99 %.2f ms (wall clock p99 %.2f ms), target < %.1f ms: "
                "%s\n",
                r["cpuP99"], r["p99"], kGoalCpuP99Ms, met ? "goal met" : "goal NOT met");
            if (!met) {
                status = 1;
            }
        }
        results[{c.cards, c.cacheBytes}] = r;
    }
    for (const qint64 cap : {app::kit::ImageLoader::kDefaultCacheBytes, smallCap}) {
        // A skipped case has no entry, and operator[] then makes an empty one, which the check
        // below catches. Adding to a std::map leaves the first reference valid.
        auto& small = results[{100, cap}];
        auto& large = results[{kCards, cap}];
        if (small.empty() || large.empty()) {
            continue;
        }
        // Growth is split into the image cache and the rest. If memory grows by 15 MiB and the
        // cache by 12 MiB, 3 MiB remain for everything else that depends on the number of cards.
        const double growth = large["rssMiB"] - small["rssMiB"];
        const double cacheGrowth = large["cacheMiB"] - small["cacheMiB"];
        std::printf("cap %3.0f MiB: rss 1000 - rss 100 = %.1f MiB, of which image cache %.1f MiB; rest %.1f MiB; "
                    "cells %.0f vs %.0f\n",
                    static_cast<double>(cap) / (1024.0 * 1024.0), growth, cacheGrowth, growth - cacheGrowth,
                    large["cells"], small["cells"]);
    }
    std::printf("goal: UI-thread time per frame p99 < %.1f ms at 1000 cards (exit 0 when met); memory above the start "
                "bounded by the cards on screen and the image cache cap, not by the number of cards (rest of the "
                "growth near 0; cells equal)\n",
                kGoalCpuP99Ms);
    // Stopped only after the last child has ended. `server` is also destroyed before `work`, which
    // was declared earlier, so its data folder outlives it.
    server.stop();
    return status;
}
