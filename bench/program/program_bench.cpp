// The whole program as a user has it all day: the Release `dusklane` with its module and the dev back end, signed
// in, its window closed to the tray, on the three-monitor test display. CPU time and resident size over 20 s in
// each state: (a) stills on every monitor after the library page was used, (b) one 1080p30 clip on one monitor,
// against the mpv program playing the same clip into a window of the same size on the same display with the same
// video output, in the same run, (c) that clip paused under a fullscreen window, (d) stills again after the videos
// stopped; the clip on all three monitors against three mpv programs, one per monitor; the clip on the three
// monitors merged into one canvas against one mpv over the canvas, and how fast a clip of a moving bar plays there
// against the wall clock (read from the screen), beside mpv's. The states are reached as a user reaches
// them: real clicks on the home page's merge, the library page and the monitor picker, the tray menu to open the
// window again.
// Needs an X display with a window manager ($DUSKLANE_X11_TEST_DISPLAY; scripts/bench starts one), ffmpeg,
// mpv, xdotool and trayer. Arguments: the number of runs (default 3); each run starts the program afresh and the
// medians are printed.
#include "process_sample.h"
#include "program_driver.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using e2e::Eventually;
using e2e::ProgramDriver;
using e2e::UiElement;

constexpr auto kWindow = 20s;   // one measurement
constexpr auto kSettle = 5s;    // after a change, before measuring
constexpr auto kStep = 30s;     // the longest wait for one UI step
constexpr auto kSpeedSpan = 4s; // the bar followed to read the playback speed
constexpr char kEmail[] = "user@dusklane.test";
constexpr char kPassword[] = "bench-user-secret-1";
constexpr double kMiB = 1024.0;

struct Figures {
    double cpu = 0; // seconds over the window
    double rssMiB = 0;
    int threads = 0;
    double anonMiB = 0, fileMiB = 0, shmemMiB = 0;
    std::string busiest;
    double speed = 0; // frames shown against the wall clock: 1 is real time
    [[nodiscard]] double share() const { return cpu / std::chrono::duration<double>(kWindow).count(); }
};

// What the bench started and must stop when it gives up: std::exit runs no destructor of a local, so without this
// a failed step would leave the program, the back end, the notification area or mpv running (and the next bench
// hanging on them), and its media in the temporary folder. Each holder registers for its lifetime; fail() stops
// the newest first.
class StopOnFail {
public:
    explicit StopOnFail(std::function<void()> stop) : m_stop(std::move(stop)) { holders().push_back(this); }
    ~StopOnFail() { std::erase(holders(), this); }
    StopOnFail(const StopOnFail&) = delete;
    StopOnFail& operator=(const StopOnFail&) = delete;

    static void stopAll()
    {
        // Taken out first: a stop that fails again must not run the list twice.
        std::vector<StopOnFail*> all;
        all.swap(holders());
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            (*it)->m_stop();
        }
    }

private:
    static std::vector<StopOnFail*>& holders()
    {
        static std::vector<StopOnFail*> list;
        return list;
    }
    std::function<void()> m_stop;
};

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "program bench: %s\n", what.c_str());
    StopOnFail::stopAll();
    std::exit(1);
}

void pause(std::chrono::milliseconds time)
{
    Eventually([] { return false; }, time);
}

// CPU over the window, resident size at its end.
std::optional<Figures> measure(pid_t pid)
{
    const auto before = bench::sampleProcess(pid);
    pause(std::chrono::duration_cast<std::chrono::milliseconds>(kWindow));
    const auto after = bench::sampleProcess(pid);
    if (!before || !after)
        return std::nullopt;
    return Figures{bench::cpuBetween(*before, *after),
                   after->rssKiB / kMiB,
                   after->threads,
                   after->anonKiB / kMiB,
                   after->fileKiB / kMiB,
                   after->shmemKiB / kMiB,
                   bench::busiestThreads(*before, *after, 4)};
}

QString sha256(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString md5(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

// One JSON request to the back end, waited for.
std::optional<QJsonObject> request(QNetworkAccessManager& network, const QString& base, const QString& path,
                                   const QByteArray& token, std::optional<QJsonObject> body)
{
    QNetworkRequest req(QUrl(base + path));
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    if (!token.isEmpty())
        req.setRawHeader("Authorization", "Bearer " + token);
    QNetworkReply* reply = body ? network.post(req, QJsonDocument(*body).toJson()) : network.get(req);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray data = reply->readAll();
    const bool ok = reply->isFinished() && reply->error() == QNetworkReply::NoError;
    reply->deleteLater();
    if (!ok)
        return std::nullopt;
    return QJsonDocument::fromJson(data).object();
}

// The dev back end as its own program on a free port.
class BackEnd {
public:
    explicit BackEnd(const QString& folder)
    {
        m_process.setProgram(QStringLiteral(DUSKLANE_DEVSERVER));
        m_process.setArguments({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), folder,
                                QStringLiteral("--compact-media"), QStringLiteral("--user-password"),
                                QString::fromLatin1(kPassword), QStringLiteral("--creator-password"),
                                QStringLiteral("bench-creator-secret-1"), QStringLiteral("--admin-password"),
                                QStringLiteral("bench-admin-secret-1")});
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start();
        if (!m_process.waitForStarted(10000))
            fail("the dev back end did not start");
        const QRegularExpression listening(QStringLiteral("Listening on http://localhost:(\\d+)"));
        QByteArray seen;
        Eventually(
            [&] {
                seen += m_process.readAll();
                const auto match = listening.match(QString::fromUtf8(seen));
                if (match.hasMatch())
                    m_port = match.captured(1).toInt();
                return m_port != 0 || m_process.state() != QProcess::Running;
            },
            60s);
        if (m_port == 0)
            fail("the dev back end did not listen: " + seen.toStdString());
    }
    ~BackEnd() { stop(); }
    [[nodiscard]] QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

private:
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning) {
            return;
        }
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
        }
        m_process.waitForFinished(10000);
    }

    QProcess m_process;
    int m_port = 0;
    StopOnFail m_stopOnFail{[this] { stop(); }};
};

// An X client of our own: the fullscreen window and the window mpv draws into.
class TestScreen {
public:
    explicit TestScreen(const QString& name) : m_display(XOpenDisplay(name.toLocal8Bit().constData()))
    {
        if (!m_display)
            fail("cannot open the display " + name.toStdString());
    }
    ~TestScreen() { XCloseDisplay(m_display); }
    TestScreen(const TestScreen&) = delete;
    TestScreen& operator=(const TestScreen&) = delete;

    // A plain black window, by default at the first monitor's place and size; fullscreen asks the window manager
    // for it.
    Window open(bool fullscreen, bool overrideRedirect, QRect area = QRect(0, 0, 1920, 1080))
    {
        XSetWindowAttributes attributes{};
        attributes.background_pixel = BlackPixel(m_display, DefaultScreen(m_display));
        attributes.override_redirect = overrideRedirect ? True : False;
        const Window window = XCreateWindow(m_display, DefaultRootWindow(m_display), area.x(), area.y(),
                                            unsigned(area.width()), unsigned(area.height()), 0, CopyFromParent,
                                            InputOutput, CopyFromParent, CWBackPixel | CWOverrideRedirect, &attributes);
        if (fullscreen) {
            Atom state = XInternAtom(m_display, "_NET_WM_STATE_FULLSCREEN", False);
            XChangeProperty(m_display, window, XInternAtom(m_display, "_NET_WM_STATE", False), XA_ATOM, 32,
                            PropModeReplace, reinterpret_cast<unsigned char*>(&state), 1);
        }
        XStoreName(m_display, window, fullscreen ? "bench-fullscreen" : "bench-mpv");
        XMapWindow(m_display, window);
        XSync(m_display, False);
        return window;
    }
    void close(Window window)
    {
        XDestroyWindow(m_display, window);
        XSync(m_display, False);
    }

    // How fast the bar clip plays over `area` (stretched to it), against the wall clock: the bar's place on one
    // row of the screen, read many times over `span`, and the slope of place over time against the clip's own.
    std::optional<double> barSpeed(const QRect& area, std::chrono::milliseconds span)
    {
        const Window root = DefaultRootWindow(m_display);
        const int row = area.y() + area.height() / 2;
        const double period = area.width(); // one pass of the bar over the area
        const double barWidth = kBarWidth * area.width() / double(kBarClipWidth);
        std::vector<std::pair<double, double>> samples; // seconds, unwrapped place
        const auto start = std::chrono::steady_clock::now();
        const auto seconds = [&] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        };
        while (seconds() < std::chrono::duration<double>(span).count()) {
            const double before = seconds();
            XImage* image = XGetImage(m_display, root, area.x(), row, unsigned(area.width()), 1, AllPlanes, ZPixmap);
            const double at = (before + seconds()) / 2;
            if (!image)
                return std::nullopt;
            int first = -1, last = -1;
            for (int x = 0; x < area.width(); ++x) {
                const unsigned long pixel = XGetPixel(image, x, 0);
                if (((pixel >> 16) & 0xff) + ((pixel >> 8) & 0xff) + (pixel & 0xff) > 600) {
                    if (first < 0)
                        first = x;
                    last = x;
                }
            }
            XDestroyImage(image);
            // None seen, or cut in two by the loop's seam: no place to read.
            if (first >= 0 && last - first <= 2 * barWidth) {
                double place = (first + last) / 2.0;
                if (!samples.empty()) {
                    const double previous = samples.back().second;
                    while (place < previous - period / 2)
                        place += period;
                }
                samples.emplace_back(at, place);
            }
            std::this_thread::sleep_for(5ms);
        }
        if (samples.size() < 20)
            return std::nullopt;
        double meanT = 0, meanX = 0;
        for (const auto& [t, x] : samples) {
            meanT += t;
            meanX += x;
        }
        meanT /= double(samples.size());
        meanX /= double(samples.size());
        double covariance = 0, variance = 0;
        for (const auto& [t, x] : samples) {
            covariance += (t - meanT) * (x - meanX);
            variance += (t - meanT) * (t - meanT);
        }
        if (variance <= 0)
            return std::nullopt;
        const double expected = kBarPixelsPerSecond * area.width() / double(kBarClipWidth);
        return covariance / variance / expected;
    }

    // The bar clip: a white bar on black crossing the picture at a steady pace, once per loop.
    static constexpr int kBarClipWidth = 1920;
    static constexpr int kBarWidth = 48;
    static constexpr double kBarPixelsPerSecond = 240;

private:
    Display* m_display;
};

// The test display's monitors and the canvas they make merged.
const QRect kMonitorAreas[] = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}, {0, 1080, 1366, 768}};
const QRect kCanvas{0, 0, 3200, 1848};

// mpv into windows of the given places and sizes, one program each: the same output as ours ends up with on a
// machine without a GPU (the plain X11 one), no audio, the clip stretched over each window as a monitor of that
// size shows it. The figures are the programs' sums.
// With `speedOnly`, only how fast the (bar) clip plays over the first area is measured.
std::optional<Figures> measureMpv(TestScreen& screen, const QString& display, const QString& clip,
                                  const std::vector<QRect>& areas, const char* what, bool speedOnly = false)
{
    std::vector<Window> windows;
    std::vector<pid_t> children;
    for (const QRect& area : areas) {
        const Window window = screen.open(false, true, area);
        windows.push_back(window);
        const pid_t child = fork();
        if (child == 0) {
            setenv("DISPLAY", display.toLocal8Bit().constData(), 1);
            const std::string wid = "--wid=" + std::to_string(window);
            const QByteArray path = QFile::encodeName(clip);
            execlp("mpv", "mpv", "--no-config", "--really-quiet", "--vo=x11", "--ao=null", "--hwdec=no", "--loop",
                   "--keepaspect=no", wid.c_str(), path.constData(), static_cast<char*>(nullptr));
            _exit(127);
        }
        children.push_back(child);
    }
    int status = 0;
    const auto end = [&] {
        for (const pid_t child : children) {
            kill(child, SIGTERM);
            waitpid(child, &status, 0);
        }
        children.clear();
        for (const Window window : windows)
            screen.close(window);
        windows.clear();
    };
    const StopOnFail stopOnFail(end);
    pause(std::chrono::duration_cast<std::chrono::milliseconds>(kSettle));
    const auto ended = std::find_if(children.begin(), children.end(),
                                    [&](pid_t child) { return waitpid(child, &status, WNOHANG) == child; });
    if (ended != children.end()) {
        // Reaped already: its number is no longer ours to signal.
        children.erase(ended);
        fail("mpv ended at once (package mpv)");
    }
    if (speedOnly) {
        const auto speed = screen.barSpeed(areas.front(), kSpeedSpan);
        end();
        if (!speed) {
            std::fprintf(stderr, "  %-13s the bar is not seen moving\n", what);
            return std::nullopt;
        }
        std::fprintf(stderr, "  %-13s speed %.3f of real time\n", what, *speed);
        Figures figures;
        figures.speed = *speed;
        return figures;
    }
    std::vector<std::optional<bench::ProcessSample>> before;
    for (const pid_t child : children)
        before.push_back(bench::sampleProcess(child));
    pause(std::chrono::duration_cast<std::chrono::milliseconds>(kWindow));
    std::optional<Figures> figures = Figures{};
    for (std::size_t i = 0; i < children.size(); ++i) {
        const auto after = bench::sampleProcess(children[i]);
        if (!before[i] || !after) {
            figures.reset();
            break;
        }
        figures->cpu += bench::cpuBetween(*before[i], *after);
        figures->rssMiB += after->rssKiB / kMiB;
        figures->threads += after->threads;
        figures->anonMiB += after->anonKiB / kMiB;
        figures->fileMiB += after->fileKiB / kMiB;
        figures->shmemMiB += after->shmemKiB / kMiB;
    }
    if (figures)
        std::fprintf(stderr, "  %-13s cpu %.3f s  rss %.0f MiB  threads %d\n", what, figures->cpu, figures->rssMiB,
                     figures->threads);
    end();
    return figures;
}

class Run {
public:
    Run(QString display, QString folder, QString base, QString clip, QString still, QString bar)
        : m_display(std::move(display)), m_folder(std::move(folder)), m_base(std::move(base)), m_clip(std::move(clip)),
          m_still(std::move(still)), m_bar(std::move(bar)), m_program(m_display, m_folder, m_base)
    {
        // The program's own choice of video output: what a user has.
        m_program.setVideoOutput({});
    }
    ~Run() { stop(); }

    std::map<std::string, Figures> go(TestScreen& screen)
    {
        std::map<std::string, Figures> out;
        prepare();
        startTray();
        if (!m_program.start())
            fail(m_program.error().toStdString());
        signIn();
        const pid_t pid = static_cast<pid_t>(m_program.pid());

        // (a) stills on every monitor, set from the library page; the window closed to the tray.
        applyFromLibrary(m_still, QStringLiteral("SelectMonitorAll"));
        hideWindow();
        out["a"] = take(pid, "stills");
        // The players alone, while the program only shows stills.
        out["mpv"] = measureMpv(screen, m_display, m_clip, {kMonitorAreas[0]}, "mpv").value_or(Figures{});
        out["mpv3"] =
            measureMpv(screen, m_display, m_clip, {std::begin(kMonitorAreas), std::end(kMonitorAreas)}, "three mpv")
                .value_or(Figures{});
        out["mpvCanvas"] = measureMpv(screen, m_display, m_clip, {kCanvas}, "mpv canvas").value_or(Figures{});
        out["mpvCanvasSpeed"] = measureMpv(screen, m_display, m_bar, {kCanvas}, "mpv canvas", true).value_or(Figures{});

        // (b) the clip on the first monitor.
        showWindow();
        applyFromLibrary(m_clip, QStringLiteral("SelectMonitorOption0"));
        hideWindow();
        out["b"] = take(pid, "one video");

        // (c) paused under a fullscreen window on that monitor.
        const Window cover = screen.open(true, false);
        pause(std::chrono::duration_cast<std::chrono::milliseconds>(kSettle));
        out["c"] = take(pid, "paused");
        screen.close(cover);

        // The clip on all three monitors.
        showWindow();
        applyFromLibrary(m_clip, QStringLiteral("SelectMonitorAll"));
        hideWindow();
        out["three"] = take(pid, "three videos");

        // The three monitors merged into one canvas, the clip over it (the picker closes itself: there is
        // nothing to choose between); then unmerged again.
        showWindow();
        openSidebarItem(0, QStringLiteral("MergeDisplaysButton"));
        clickWidget(QStringLiteral("MergeDisplaysButton"));
        for (int row = 0; row < 3; ++row)
            clickWidget(QStringLiteral("MergeMonitorRow%1").arg(row));
        if (!Eventually(
                [&] {
                    const auto merge = m_program.widget(QStringLiteral("MergeButton"));
                    return merge && merge->enabled;
                },
                kStep))
            fail("three rows chosen, Merge stays off\n" + why());
        clickWidget(QStringLiteral("MergeButton"));
        applyFromLibrary(m_clip, QString());
        hideWindow();
        out["merged"] = take(pid, "merged canvas");
        // How fast it plays: the bar clip over the canvas.
        showWindow();
        applyFromLibrary(m_bar, QString());
        hideWindow();
        pause(std::chrono::duration_cast<std::chrono::milliseconds>(kSettle));
        const auto speed = screen.barSpeed(kCanvas, kSpeedSpan);
        if (!speed)
            fail("the bar clip is not seen moving over the merged canvas");
        std::fprintf(stderr, "  %-13s speed %.3f of real time\n", "merged canvas", *speed);
        out["mergedSpeed"].speed = *speed;
        showWindow();
        openSidebarItem(0, QStringLiteral("unmergeButton"));
        clickWidget(QStringLiteral("unmergeButton"));
        if (!m_program.waitForWidget(QStringLiteral("MergeDisplaysButton"), kStep))
            fail("not unmerged\n" + why());

        // (d) stills again.
        showWindow();
        applyFromLibrary(m_still, QStringLiteral("SelectMonitorAll"));
        hideWindow();
        out["d"] = take(pid, "stills after");
        holdForInspection(pid);
        quitFromTray();
        return out;
    }

private:
    void stop()
    {
        m_program.stop();
        if (m_tray.state() != QProcess::NotRunning) {
            m_tray.terminate();
            if (!m_tray.waitForFinished(5000)) {
                m_tray.kill();
            }
            m_tray.waitForFinished(5000);
        }
    }

    Figures take(pid_t pid, const char* what)
    {
        // The driver's geometry file is no part of what a user runs.
        m_program.pauseGeometry(true);
        pause(std::chrono::duration_cast<std::chrono::milliseconds>(kSettle));
        const auto figures = measure(pid);
        m_program.pauseGeometry(false);
        if (!figures || !m_program.running())
            fail(std::string("the program ended while measuring ") + what + "\n" + why());
        keepMappings(pid, what);
        std::fprintf(stderr,
                     "  %-13s cpu %.3f s  rss %.0f MiB (heap %.0f, files %.0f, shared %.0f)  threads %d  (%s)\n", what,
                     figures->cpu, figures->rssMiB, figures->anonMiB, figures->fileMiB, figures->shmemMiB,
                     figures->threads, figures->busiest.c_str());
        return *figures;
    }

    std::string why() const { return m_program.diagnostics().toStdString(); }

    // For finding where the memory goes: with DUSKLANE_BENCH_MAPPINGS set to a folder, the program's mappings
    // (/proc/<pid>/smaps) at the end of each state are kept there, one file per run and state.
    void keepMappings(pid_t pid, const char* what)
    {
        const QString folder = qEnvironmentVariable("DUSKLANE_BENCH_MAPPINGS");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        QFile from(QStringLiteral("/proc/%1/smaps").arg(pid));
        QFile to(
            QStringLiteral("%1/%2-%3.smaps").arg(folder).arg(pid).arg(QString::fromLatin1(what).replace(' ', '-')));
        if (from.open(QIODevice::ReadOnly) && to.open(QIODevice::WriteOnly))
            to.write(from.readAll());
    }

    // With DUSKLANE_BENCH_HOLD=<seconds>, the program stays in its last state that long before it is ended, for
    // a profiler or debugger to look at it.
    void holdForInspection(pid_t pid)
    {
        const int seconds = qEnvironmentVariableIntValue("DUSKLANE_BENCH_HOLD");
        if (seconds <= 0)
            return;
        std::fprintf(stderr, "  holding pid %d for %d s\n", static_cast<int>(pid), seconds);
        pause(std::chrono::seconds(seconds));
        if (!m_program.running())
            fail("the program ended while held");
    }

    // The user's own imports (the clip and the still) in the per-user folder the program will select, and the
    // terms already accepted: the user is one who has used the program before.
    void prepare()
    {
        if (!m_program.install())
            fail(m_program.error().toStdString());
        QNetworkAccessManager network;
        const auto login = request(network, m_base, QStringLiteral("/auth/login"), {},
                                   QJsonObject{{"email", kEmail}, {"password", kPassword}});
        if (!login)
            fail("cannot sign in to the back end");
        const QByteArray token = login->value(QStringLiteral("access_token")).toString().toUtf8();
        const auto me = request(network, m_base, QStringLiteral("/auth/me"), token, std::nullopt);
        if (!me)
            fail("no /auth/me");
        const QString id = me->value(QStringLiteral("user")).toObject().value(QStringLiteral("id")).toString();
        if (!request(network, m_base, QStringLiteral("/auth/accept-terms"), token, QJsonObject{{"version", "1"}}))
            fail("cannot accept the terms");
        const QString config = m_program.home() + QStringLiteral("/data/dusklane/.sys/runtime/") + sha256(id) +
            QStringLiteral("/data/config");
        QDir().mkpath(config);
        QJsonArray imports;
        for (const QString& path : {m_still, m_clip, m_bar}) {
            imports.append(QJsonObject{{"id", md5(path)},
                                       {"filePath", path},
                                       {"fileName", QFileInfo(path).fileName()},
                                       {"isVideo", path.endsWith(QLatin1String(".mp4"))},
                                       {"addedAt", "2026-01-01T10:00:00.000"}});
        }
        QFile file(config + QStringLiteral("/personal.dat"));
        if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(imports).toJson()) <= 0)
            fail("cannot write personal.dat");
    }

    void startTray()
    {
        if (e2e::NotificationAreaRuns(m_display))
            return;
        if (!e2e::StartNotificationArea(m_tray, m_display) ||
            !Eventually([&] { return e2e::NotificationAreaRuns(m_display); }, kStep))
            fail("the notification area did not start");
    }

    void clickWidget(const QString& name)
    {
        const auto element = m_program.waitForWidget(name, kStep);
        if (!element)
            fail(name.toStdString() + " not shown\n" + why());
        if (!m_program.click(*element))
            fail(m_program.error().toStdString());
    }

    void typeInto(const QString& field, const QString& text, bool masked)
    {
        const QString edit = field + QStringLiteral("/QLineEdit");
        const auto shows = [&] {
            const auto element = m_program.widget(edit);
            return element && (masked ? element->text.size() == text.size() : element->text == text);
        };
        for (int attempt = 0; attempt < 3; ++attempt) {
            clickWidget(edit);
            if (!m_program.key(QStringLiteral("ctrl+a")) || !m_program.type(text))
                fail(m_program.error().toStdString());
            if (Eventually(shows, 10s))
                return;
        }
        fail(field.toStdString() + " does not show what was typed");
    }

    // The keyring of the session keeps the tokens of an earlier run: the program may come up signed in.
    void signIn()
    {
        if (!Eventually(
                [&] {
                    return m_program.widget(QStringLiteral("LoginEmailField/QLineEdit")) ||
                        m_program.widget(QStringLiteral("Sidebar"));
                },
                60s))
            fail("neither the sign-in page nor the shell\n" + why());
        if (m_program.waitForWidget(QStringLiteral("Sidebar"), 2s))
            return;
        const auto email = m_program.waitForWidget(QStringLiteral("LoginEmailField/QLineEdit"), kStep);
        if (!email)
            fail("no sign-in page\n" + why());
        Eventually([&] { return !m_program.widget(QStringLiteral("SplashScreen")); }, kStep);
        m_program.activate(email->window);
        typeInto(QStringLiteral("LoginEmailField"), QString::fromLatin1(kEmail), false);
        typeInto(QStringLiteral("LoginPasswordField"), QString::fromLatin1(kPassword), true);
        clickWidget(QStringLiteral("SignInButton"));
        if (!m_program.waitForWidget(QStringLiteral("Sidebar"), kStep))
            fail("no shell after signing in\n" + why());
    }

    // An item of the sidebar's top group (0 home, 2 library), waited for until the page shows the widget.
    void openSidebarItem(int item, const QString& shown)
    {
        const auto area = m_program.waitForWidget(QStringLiteral("SidebarItemArea"), kStep);
        if (!area)
            fail("no sidebar\n" + why());
        if (!m_program.click(QPoint(area->rect.x() + area->rect.width() / 2, area->rect.y() + item * 50 + 25)))
            fail(m_program.error().toStdString());
        if (!m_program.waitForWidget(shown, kStep))
            fail(shown.toStdString() + " not shown\n" + why());
    }

    // Library, the import's card, then the monitor picker's choice (none: the picker closes by itself).
    void applyFromLibrary(const QString& path, const QString& choice)
    {
        openSidebarItem(2, QStringLiteral("LibraryPage"));
        clickWidget(QStringLiteral("wallpaper-card-") + md5(path));
        if (!choice.isEmpty()) {
            if (!m_program.waitForWidget(QStringLiteral("SelectMonitorDialog"), kStep))
                fail("no monitor picker\n" + why());
            clickWidget(choice);
        }
        if (!Eventually([&] { return !m_program.widget(QStringLiteral("SelectMonitorDialog")); }, kStep))
            fail("the monitor picker stays\n" + why());
        // The apply waits 400 ms before it calls the host, then the host renders or starts the player.
        pause(3s);
    }

    void hideWindow()
    {
        clickWidget(QStringLiteral("CaptionClose"));
        if (!Eventually([&] { return !m_program.widget(QStringLiteral("CaptionClose")); }, kStep))
            fail("the window does not close to the tray\n" + why());
    }

    std::optional<UiElement> trayEntry(const QString& text) const
    {
        for (UiElement& element : m_program.elements()) {
            if (element.kind == QLatin1String("action") && element.text == text)
                return std::move(element);
        }
        return std::nullopt;
    }

    // The tray icon's menu, then its entry.
    void trayMenu(const QString& text)
    {
        std::optional<UiElement> icon;
        Eventually(
            [&] {
                return (icon = m_program.find(QStringLiteral("window"), QStringLiteral("QSystemTrayIconSys")))
                    .has_value();
            },
            kStep);
        if (!icon)
            fail("no tray icon\n" + why());
        std::optional<UiElement> entry;
        for (int attempt = 0; attempt < 5 && !entry; ++attempt) {
            if (!m_program.click(icon->centre(), 3))
                fail(m_program.error().toStdString());
            Eventually([&] { return (entry = trayEntry(text)).has_value(); }, 5s);
        }
        if (!entry)
            fail("the tray menu did not open\n" + why());
        if (!m_program.click(*entry))
            fail(m_program.error().toStdString());
    }

    void showWindow()
    {
        trayMenu(QStringLiteral("Abrir"));
        if (!m_program.waitForWidget(QStringLiteral("Sidebar"), kStep))
            fail("the window did not come back\n" + why());
    }

    void quitFromTray()
    {
        trayMenu(QStringLiteral("Sair"));
        if (!m_program.waitForExit(kStep))
            fail("the program did not end after \"Sair\"");
    }

    QString m_display, m_folder, m_base, m_clip, m_still, m_bar;
    ProgramDriver m_program;
    QProcess m_tray;
    StopOnFail m_stopOnFail{[this] { stop(); }};
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

bool makeMedia(const QString& clip, const QString& still, const QString& bar)
{
    const auto ffmpeg = [](const QStringList& arguments) {
        QProcess process;
        process.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-y"} + arguments);
        return process.waitForFinished(300000) && process.exitStatus() == QProcess::NormalExit &&
            process.exitCode() == 0;
    };
    return ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=10", "-c:v", "libx264", "-pix_fmt",
                   "yuv420p", clip}) &&
        ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=1", "-frames:v", "1", still}) &&
        ffmpeg({"-f", "lavfi", "-i",
                // drawbox places its box once; overlay follows the time on every frame.
                QStringLiteral("color=c=black:size=%1x1080:rate=30:duration=%2[back];"
                               "color=c=white:size=%4x1080:rate=30[bar];"
                               "[back][bar]overlay=x='t*%3':y=0:shortest=1")
                    .arg(TestScreen::kBarClipWidth)
                    .arg(TestScreen::kBarClipWidth / TestScreen::kBarPixelsPerSecond)
                    .arg(TestScreen::kBarPixelsPerSecond)
                    .arg(TestScreen::kBarWidth),
                "-c:v", "libx264", "-pix_fmt", "yuv420p", bar});
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const QString display = qEnvironmentVariable("DUSKLANE_X11_TEST_DISPLAY");
    if (display.isEmpty()) {
        std::fprintf(stderr, "no test display (DUSKLANE_X11_TEST_DISPLAY; scripts/bench starts one); skipped\n");
        return 0;
    }
    for (const char* tool : {"ffmpeg", "mpv", "xdotool", "trayer"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            fail(std::string(tool) + " is missing (scripts/setup installs it)");
    }
    QTemporaryDir dir;
    // Stopped last: what the others started (the back end's data, the runs' folders) lives in it.
    const StopOnFail removeDir([&dir] { dir.remove(); });
    const QString clip = dir.path() + QStringLiteral("/clip.mp4");
    const QString still = dir.path() + QStringLiteral("/still.jpg");
    const QString bar = dir.path() + QStringLiteral("/bar.mp4");
    if (!makeMedia(clip, still, bar))
        fail("ffmpeg failed");
    BackEnd backEnd(dir.path() + QStringLiteral("/devserver"));
    TestScreen screen(display);

    std::map<std::string, std::vector<Figures>> all;
    for (int run = 0; run < runs; ++run) {
        std::fprintf(stderr, "run %d of %d\n", run + 1, runs);
        QTemporaryDir folder(dir.path() + QStringLiteral("/run-XXXXXX"));
        Run one(display, folder.path(), backEnd.base(), clip, still, bar);
        for (auto& [state, figures] : one.go(screen))
            all[state].push_back(figures);
    }

    const auto cpu = [&](const char* state) {
        std::vector<double> values;
        for (const Figures& f : all[state])
            values.push_back(f.cpu);
        return median(values);
    };
    const auto rss = [&](const char* state) {
        std::vector<double> values;
        for (const Figures& f : all[state])
            values.push_back(f.rssMiB);
        return median(values);
    };
    const auto ratio = [&](const char* state, const char* baseline, bool memory) {
        std::vector<double> values;
        for (std::size_t i = 0; i < all[state].size(); ++i) {
            const Figures& a = all[state][i];
            const Figures& b = all[baseline][i];
            values.push_back(memory ? a.rssMiB / b.rssMiB : a.cpu / b.cpu);
        }
        return median(values);
    };
    const double window = std::chrono::duration<double>(kWindow).count();
    const auto share = [&](const char* state) { return cpu(state) / window * 100; };

    std::printf("whole program, window in the tray, %d run(s), medians of %.0f s windows:\n", runs, window);
    std::printf(
        "(a) stills:             cpu %.3f s = %.3f %% of a core (goal <= 0.15 %%)  rss %.0f MiB (goal <= 120)\n",
        cpu("a"), share("a"), rss("a"));
    std::printf("(b) one video:          cpu %.2f s = %.1f %%  rss %.0f MiB; mpv cpu %.2f s  rss %.0f MiB; "
                "ratio cpu %.2f (goal <= 1.0)  rss %.2f (goal <= 1.1)\n",
                cpu("b"), share("b"), rss("b"), cpu("mpv"), rss("mpv"), ratio("b", "mpv", false),
                ratio("b", "mpv", true));
    std::printf("(c) paused, covered:    cpu %.3f s = %.3f %% of a core (goal < 1 %%)  rss %.0f MiB\n", cpu("c"),
                share("c"), rss("c"));
    std::printf("(d) stills after video: cpu %.3f s = %.3f %% (goal <= 0.15 %%, within 10 %% of (a))  rss %.0f MiB "
                "(goal <= 120, within 10 %% of (a)); to (a): cpu %.2f  rss %.2f\n",
                cpu("d"), share("d"), rss("d"), ratio("d", "a", false), ratio("d", "a", true));
    std::printf("three monitors playing:  cpu %.2f s  rss %.0f MiB; three mpv cpu %.2f s  rss %.0f MiB; "
                "ratio cpu %.2f  rss %.2f; to one video: cpu %.2f  rss %.2f\n",
                cpu("three"), rss("three"), cpu("mpv3"), rss("mpv3"), ratio("three", "mpv3", false),
                ratio("three", "mpv3", true), ratio("three", "b", false), ratio("three", "b", true));
    std::printf("merged canvas playing:  cpu %.2f s  rss %.0f MiB; one mpv over the canvas cpu %.2f s  rss %.0f MiB; "
                "ratio cpu %.2f (goal <= 1.1)  rss %.2f (goal <= 1.1)\n",
                cpu("merged"), rss("merged"), cpu("mpvCanvas"), rss("mpvCanvas"), ratio("merged", "mpvCanvas", false),
                ratio("merged", "mpvCanvas", true));
    const auto speed = [&](const char* state) {
        std::vector<double> values;
        for (const Figures& f : all[state])
            values.push_back(f.speed);
        return median(values);
    };
    std::printf("merged canvas speed:    %.2f of real time; one mpv over the canvas %.2f (goal >= 0.95)\n",
                speed("mergedSpeed"), speed("mpvCanvasSpeed"));
    const bool stills = share("a") <= 0.15 && rss("a") <= 120 && share("d") <= 0.15 && rss("d") <= 120;
    const bool video = ratio("b", "mpv", false) <= 1.0 && ratio("b", "mpv", true) <= 1.1;
    const bool paused = share("c") < 1.0;
    const bool after = rss("d") <= rss("a") * 1.1;
    const bool merged = ratio("merged", "mpvCanvas", false) <= 1.1 && ratio("merged", "mpvCanvas", true) <= 1.1 &&
        speed("mergedSpeed") >= 0.95;
    std::printf("goals: stills %s, one video %s, paused %s, after videos %s, merged canvas %s\n",
                stills ? "met" : "NOT met", video ? "met" : "NOT met", paused ? "met" : "NOT met",
                after ? "met" : "NOT met", merged ? "met" : "NOT met");
    return 0;
}
