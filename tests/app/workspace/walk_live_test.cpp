// A seeded random walk over what a user does with the workspace on the live desktop of the test display: pictures
// and videos applied to one monitor, to all and to a merged group, merges and unmerges, zoom, offsets, mode and
// speed from the monitor panel, restarts of the program, a resized monitor, an output turned off and on. After
// every step the screen, the render windows and the number of players are checked against what the saved state
// and the monitor list say each monitor must show.
//
// DUSKLANE_WALK_SEED picks the walk (a fixed one by default), DUSKLANE_WALK_STEPS its length; a failure prints both
// and every step taken, so the same walk runs again.
#include "workspace_test_support.h"

#include "live_fixture.h"
#include "walk_oracle.h"

#include "host/platform/x11/x11_window_system.h"
#include "workspace/panel/panel_target.h"

#include <QProcess>

#include <numeric>
#include <random>

namespace app::testing {
namespace {

using namespace std::chrono_literals;
using testing_support::X11TestDisplay;
using walk::Expectation;
using walk::Medium;
using workspace::MonitorController;
using workspace::NativeDesktopService;
using workspace::PanelTarget;
using workspace::WallpaperService;

constexpr std::uint32_t kDefaultSeed = 20261217;
constexpr int kDefaultSteps = 150;

int EnvironmentNumber(const char* name, long long fallback)
{
    bool ok = false;
    const long long value = qEnvironmentVariable(name).toLongLong(&ok);
    return static_cast<int>(ok ? value : fallback);
}

class WorkspaceWalk : public WorkspaceTest {
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        display = X11TestDisplay::fromEnvironment();
        if (!display)
            GTEST_SKIP() << "no live test display (scripts/test starts one)";
        ASSERT_TRUE(display->resetLayout());
        qputenv("DISPLAY", display->name().toLocal8Bit());
        testing_support::KeepGraphicsDriverLoaded();
        ASSERT_TRUE(folder.isValid());
        makeMedia();
        if (HasFatalFailure())
            return;
        startProgram();
    }
    void TearDown() override
    {
        WorkspaceTest::TearDown();
        session.reset();
        if (display)
            display->resetLayout();
    }

    // Two pictures and two videos of different shapes, every cell a colour no other cell has.
    void makeMedia()
    {
        const auto palette = walk::Palette();
        const QSize sizes[] = {{800, 400}, {600, 600}, {640, 480}, {480, 360}};
        std::size_t next = 0;
        for (int i = 0; i < 4; ++i) {
            Medium m;
            m.video = i >= 2;
            m.size = sizes[i];
            for (int c = 0; c < m.columns * m.rows; ++c)
                m.cells.push_back(palette[(next++ * 7) % palette.size()]);
            const QString still = folder.path() + QStringLiteral("/medium%1.png").arg(i);
            ASSERT_TRUE(m.picture().save(still));
            if (!m.video) {
                m.path = still;
            } else {
                m.path = folder.path() + QStringLiteral("/medium%1.mp4").arg(i);
                QProcess ffmpeg;
                ffmpeg.start("ffmpeg",
                             {"-v", "error", "-loop", "1", "-framerate", "5", "-i", still, "-t", "30", "-pix_fmt",
                              "yuv420p", "-c:v", "mpeg4", "-q:v", "2", m.path});
                ASSERT_TRUE(ffmpeg.waitForFinished(60000));
                ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
            }
            media.push_back(m);
        }
    }

    // The host's desktop side and the module, as the program starts them: the module's services fresh, its
    // state.dat and the desktop's files kept in the folders of the run before.
    void startProgram()
    {
        session = std::make_unique<host::testing::LiveSession>(*display, folder.path(), QString(), "gpu,x11");
        NativeDesktopService::instance().attach(session->router.moduleEnd());
        signIn();
        initialize();
        ASSERT_TRUE(WallpaperService::instance().initialized());
    }
    void restartProgram()
    {
        settle();
        kit::resetSingletonsForTests();
        session.reset();
        kit::StandardFolders::instance().setApplicationSupport(m_dir.filePath(QStringLiteral("support")));
        kit::StandardFolders::instance().setTemporary(m_dir.filePath(QStringLiteral("tmp")));
        m_clock = std::make_shared<kit::FakeClock>();
        kit::setClock(m_clock);
        startProgram();
    }

    // Lets the host answer the calls the panel started without waiting for them.
    void pump(std::chrono::milliseconds time = 300ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < time.count()) {
            if (m_clock->pendingDelays() > 0)
                m_clock->advance(WallpaperService::kSettleDelay);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }

    [[nodiscard]] const Medium& mediumOf(const QString& path) const
    {
        for (const Medium& m : media)
            if (m.path == path)
                return m;
        return media.front();
    }

    // ---------------------------------------------------------------------------------------------------------
    // What the user does.

    void apply(const Medium& m, std::optional<int> index)
    {
        services::WallpaperModel model;
        model.id = QStringLiteral("walk-") + QString::number(++applies);
        drive(WallpaperService::instance().apply(model, m.path, index));
        if (index && WallpaperService::instance().isMonitorMerged(*index) && WallpaperService::instance().isMerged()) {
            for (int i : MonitorController::instance().mergedGroup()->monitorIndices)
                stale.erase(i);
        } else if (index) {
            stale.erase(*index);
        } else {
            stale.clear();
        }
    }

    // The home page's merge: the dialog's choice merged, then the current wallpaper sent for the group.
    void merge(const std::vector<int>& indices)
    {
        auto& ws = WallpaperService::instance();
        ws.merge(indices);
        for (int i : indices)
            stale.erase(i);
        try {
            drive(ws.sendMergedGroup(true));
        } catch (const std::exception& e) {
            ADD_FAILURE() << "merge: " << e.what();
        }
    }

    // The home page's unmerge: the state unmerged, then every stored config sent as one layout.
    void unmerge()
    {
        auto& ws = WallpaperService::instance();
        ws.unmerge();
        auto& desktop = NativeDesktopService::instance();
        try {
            std::vector<workspace::MonitorConfig> layout = ws.sendableConfigs();
            if (MonitorController::instance().monitorCount() >= 2 && !layout.empty()) {
                drive(desktop.applyPerMonitorLayout(std::move(layout)));
                return;
            }
            const QString path = ws.currentPath().value_or(QString());
            if (path.isEmpty())
                return;
            if (ws.isVideo())
                drive(desktop.setVideoWallpaper(path, ws.mode()));
            else
                drive(desktop.setWallpaper(path, ws.mode()));
        } catch (const std::exception& e) {
            ADD_FAILURE() << "unmerge: " << e.what();
        }
    }

    // The monitor panel of the selected monitor (the group's, held at monitor 0, while merged).
    [[nodiscard]] static PanelTarget panel(int index)
    {
        const bool merged = WallpaperService::instance().isMerged();
        return PanelTarget::current(merged ? 0 : index, merged);
    }

    // xrandr, then the host's display-change tick: its render windows fitted to the monitors and the module told.
    void changeDisplays(const QStringList& arguments, int expectedCount)
    {
        ASSERT_TRUE(display->xrandr(arguments)) << arguments.join(' ').toStdString();
        ASSERT_TRUE(display->xrandr({"--fb", fbSize()}));
        ASSERT_TRUE(pumpUntil(
            [&] {
                const auto reply = session->module.call("getMonitors");
                const auto* list = reply.result.getIf<engine::ValueList>();
                if (!list || static_cast<int>(list->size()) != expectedCount)
                    return false;
                const auto& second = list->at(1).get<engine::ValueMap>();
                return second.find(std::string_view("width"))->get<std::int32_t>() == dummy1.width();
            },
            10000));
        session->engines.video().FitRenderWindowsToMonitors();
        drive(WallpaperService::instance().handleDisplayChange());
    }
    [[nodiscard]] QString fbSize() const
    {
        QRect box(0, 0, 1920, 1080);
        box = box.united(dummy1);
        if (dummy2On)
            box = box.united(QRect(0, 1080, 1366, 768));
        return QStringLiteral("%1x%2").arg(box.width()).arg(box.height());
    }

    // ---------------------------------------------------------------------------------------------------------
    // The check after each step.

    [[nodiscard]] int players()
    {
        int n = 0;
        for (const auto& c : session->contexts())
            n += c->type == "video";
        return n;
    }

    // Monitors that must show a video lie under the video windows; monitors that must show a picture have none
    // over them.
    [[nodiscard]] std::string windowMismatch(const Expectation& e, const std::vector<workspace::MonitorModel>& monitors)
    {
        std::vector<QRect> windows;
        for (const auto& c : session->contexts()) {
            if (c->type != "video")
                continue;
            auto* x11 = session->desktop.x11Windows();
            const auto r = x11->windowRect(c->window.load());
            if (!r)
                continue;
            const auto region = x11->windowRegion(c->window.load()); // a group's window is seen over its members
            if (region.empty())
                windows.emplace_back(r->left, r->top, r->width(), r->height());
            for (const auto& part : region)
                windows.emplace_back(r->left + part.left, r->top + part.top, part.width(), part.height());
        }
        std::ostringstream out;
        for (const auto& [index, shows] : e.monitors) {
            const QRect monitor = walk::RectOf(monitors[index]);
            for (const QPoint& p : walk::Samples(monitor)) {
                const bool covered =
                    std::any_of(windows.begin(), windows.end(), [&](const QRect& w) { return w.contains(p); });
                if (covered != shows.video) {
                    out << "monitor " << index << (shows.video ? " has no video window at " : " has a video window at ")
                        << p.x() << "," << p.y() << "; ";
                    break;
                }
            }
        }
        return out.str();
    }

    // Empty when the desktop shows what the saved state says; waits for the host to get there.
    std::string check(Expectation& expectation)
    {
        settle();
        const auto saved = savedOnDisk();
        const auto monitors = MonitorController::instance().monitors();
        expectation = walk::Expect(saved, monitors, stale);
        std::string last;
        QElapsedTimer timer;
        timer.start();
        while (true) {
            last.clear();
            const QImage shot = display->screenshot();
            for (const auto& [index, shows] : expectation.monitors) {
                const QRect monitor = walk::RectOf(monitors[index]);
                if (!shot.rect().contains(monitor)) {
                    last += "monitor " + std::to_string(index) + " is outside the root window; ";
                    continue;
                }
                if (auto m = walk::Mismatch(shot, monitor, shows, mediumOf(shows.path), media); !m.empty())
                    last += "monitor " + std::to_string(index) + ": " + m + "\n";
            }
            last += windowMismatch(expectation, monitors);
            if (const int n = players(); n != expectation.players)
                last += "players: " + std::to_string(n) + "\n";
            if (last.empty() || timer.elapsed() > 12000)
                return last;
            pump(250ms);
        }
    }

    std::optional<X11TestDisplay> display;
    QTemporaryDir folder;
    std::unique_ptr<host::testing::LiveSession> session;
    std::vector<Medium> media;
    std::set<int> stale;
    QRect dummy1{1920, 0, 1280, 1024};
    bool dummy2On = true;
    int applies = 0;
};

TEST_F(WorkspaceWalk, EveryStepShowsWhatTheSavedStateSays)
{
    const auto seed = static_cast<std::uint32_t>(EnvironmentNumber("DUSKLANE_WALK_SEED", kDefaultSeed));
    const int steps = EnvironmentNumber("DUSKLANE_WALK_STEPS", kDefaultSteps);
    // DUSKLANE_WALK_KEEP_GOING=1: a step that shows the wrong thing is reported and the walk goes on (to see
    // more than the first fault of a walk; later steps may then fail only because of it).
    const bool keepGoing = EnvironmentNumber("DUSKLANE_WALK_KEEP_GOING", 0) != 0;
    int failedSteps = 0;
    std::mt19937 random(seed);
    const auto pick = [&](int n) { return static_cast<int>(std::uniform_int_distribution<int>(0, n - 1)(random)); };
    std::vector<std::string> taken;
    const auto history = [&] {
        std::ostringstream out;
        out << "seed " << seed << " (DUSKLANE_WALK_SEED=" << seed << " DUSKLANE_WALK_STEPS=" << steps << "), steps:\n";
        for (std::size_t i = 0; i < taken.size(); ++i)
            out << "  " << i << ". " << taken[i] << "\n";
        // What the desktop side keeps across a restart.
        for (const char* file : {"/state/desktop-wallpaper.json", "/config/registry.json"}) {
            QFile kept(folder.path() + QLatin1String(file));
            if (kept.open(QIODevice::ReadOnly))
                out << file << ":\n" << kept.readAll().toStdString() << "\n";
        }
        return out.str();
    };

    // Every monitor starts with a wallpaper of the program's.
    apply(media[0], std::nullopt);
    taken.push_back("picture " + walk::Shows::FileName(media[0].path) + " to all");
    Expectation expectation;
    if (auto m = check(expectation); !m.empty())
        FAIL() << history() << "expected:\n" << expectation.text() << "found:\n" << m;

    enum Action { Picture, Video, Merge, Unmerge, Zoom, Offsets, Mode, Speed, Restart, Resolution, Output, kActions };
    int weights[kActions] = {14, 12, 8, 6, 8, 8, 4, 4, 4, 3, 3};
    // DUSKLANE_WALK_NO_MERGE=1: a walk without merged groups.
    if (EnvironmentNumber("DUSKLANE_WALK_NO_MERGE", 0) != 0)
        weights[Merge] = 0;
    std::discrete_distribution<int> action(std::begin(weights), std::end(weights));
    for (int step = 1; step <= steps; ++step) {
        auto& ws = WallpaperService::instance();
        const int count = MonitorController::instance().monitorCount();
        const bool merged = ws.isMerged();
        std::ostringstream what;
        const int partsBefore = ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
        const int chosenAction = action(random);
        try {
            switch (chosenAction) {
            case Picture:
            case Video: {
                const bool video = chosenAction == Video;
                const Medium& m = media[(video ? 2 : 0) + pick(2)];
                // Every monitor, or one (which while merged may be a member: the group's case).
                const int target = pick(count + 1) - 1;
                if (target < 0 && merged) {
                    // To all while merged: left out, the whole-desktop span there has no per-monitor reading.
                    --step;
                    continue;
                }
                what << (m.video ? "video " : "picture ") << walk::Shows::FileName(m.path) << " to "
                     << (target < 0 ? std::string("all") : "monitor " + std::to_string(target))
                     << (target >= 0 && ws.isMonitorMerged(target) && merged ? " (the merged group)" : "");
                taken.push_back(what.str());
                apply(m, target < 0 ? std::nullopt : std::optional<int>(target));
                break;
            }
            case Merge: {
                if (merged || count < 2) {
                    --step;
                    continue;
                }
                std::vector<int> all(count);
                std::iota(all.begin(), all.end(), 0);
                std::shuffle(all.begin(), all.end(), random);
                std::vector<int> chosen(all.begin(), all.begin() + 2 + pick(count - 1));
                what << "merge";
                for (int i : chosen)
                    what << " " << i;
                taken.push_back(what.str());
                merge(chosen);
                break;
            }
            case Unmerge:
                if (!merged) {
                    --step;
                    continue;
                }
                taken.push_back("unmerge");
                unmerge();
                break;
            case Zoom: {
                const int index = pick(count);
                const double zooms[] = {0.8, 1.0, 1.25, 1.5};
                const double zoom = zooms[pick(4)];
                what << "zoom " << zoom << (merged ? " on the group" : " on monitor " + std::to_string(index));
                taken.push_back(what.str());
                panel(index).storeZoom(zoom);
                panel(index).applyZoom(zoom);
                break;
            }
            case Offsets: {
                const int index = pick(count);
                const int x = (pick(9) - 4) * 50, y = (pick(9) - 4) * 50;
                const PanelTarget target = panel(index);
                if (!target.positionPath()) {
                    --step;
                    continue;
                }
                what << "offsets " << x << "," << y
                     << (merged ? " on the group" : " on monitor " + std::to_string(index));
                taken.push_back(what.str());
                target.storeOffsets(x, y);
                panel(index).applyOffsets();
                break;
            }
            case Mode:
                // The panel offers a mode only for the merged group (with several monitors): "Stretch".
                if (!merged) {
                    --step;
                    continue;
                }
                taken.push_back("mode Stretch on the group");
                drive(ws.setModeAndApply(QStringLiteral("Stretch")));
                break;
            case Speed: {
                const int index = pick(count);
                const double speeds[] = {0.5, 1.0, 1.5, 2.0};
                const double speed = speeds[pick(4)];
                what << "speed " << speed << (merged ? " on the group" : " on monitor " + std::to_string(index));
                taken.push_back(what.str());
                panel(index).changeSpeed(speed);
                break;
            }
            case Restart:
                taken.push_back("restart the program");
                restartProgram();
                break;
            case Resolution: {
                const bool wide = dummy1.width() == 1280;
                dummy1 = wide ? QRect(1920, 0, 1600, 900) : QRect(1920, 0, 1280, 1024);
                what << "monitor 1 to " << dummy1.width() << "x" << dummy1.height();
                taken.push_back(what.str());
                const int index = 1;
                stale.insert(index);
                if (const auto& group = MonitorController::instance().mergedGroup(); group && group->contains(index))
                    stale.insert(group->monitorIndices.begin(), group->monitorIndices.end());
                const QString size = QStringLiteral("%1x%2").arg(dummy1.width()).arg(dummy1.height());
                changeDisplays({"--output", "DUMMY1", "--mode", size, "--pos", "1920x0"}, count);
                break;
            }
            case Output:
                dummy2On = !dummy2On;
                taken.push_back(dummy2On ? "output of monitor 2 on" : "output of monitor 2 off");
                // A resized monitor stays unknown in placement: the layout sent again may keep its windows.
                if (dummy2On)
                    changeDisplays({"--output", "DUMMY2", "--mode", "1366x768", "--pos", "0x1080"}, 3);
                else
                    changeDisplays({"--output", "DUMMY2", "--off"}, 2);
                break;
            }
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the step failed: " << e.what();
        }
        pump();
        if (::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() > partsBefore)
            FAIL() << history();
        if (auto m = check(expectation); !m.empty()) {
            if (!keepGoing)
                FAIL() << history() << "expected:\n" << expectation.text() << "found:\n" << m;
            ADD_FAILURE() << "step " << step << " (" << taken.back() << "):\nexpected:\n"
                          << expectation.text() << "found:\n"
                          << m;
            if (++failedSteps >= 12)
                FAIL() << history();
        }
    }
    if (failedSteps > 0)
        FAIL() << history();
}

} // namespace
} // namespace app::testing
