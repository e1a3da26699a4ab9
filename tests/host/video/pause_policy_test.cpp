#include "video_fixture.h"

#include <cstdint>
#include <limits>

namespace host::testing {
namespace {

using platform::sim::SimMediaStep;

class PausePolicyTest : public VideoFixture {
protected:
    void startVideos()
    {
        ASSERT_EQ(engine.StartVideoOnAllMonitors(kVideo, "Fill"), "");
        ASSERT_TRUE(allPlaying());
        ASSERT_TRUE(eventually([&] { return sim.winEvents().installedHooks() == 2; }));
        for (auto& c : contexts())
            records.push_back(engineOf(c));
    }
    // Every video's engine is paused (or, with false, playing) now. A state that must not change is checked
    // with this, once the watcher or the monitor has decided (settle, monitorPasses): waiting for it instead
    // would be true at once and miss a pause that comes later.
    bool pausedNow(bool paused = true)
    {
        for (auto& r : records)
            if (r->playing() == paused)
                return false;
        return true;
    }
    // Every video's engine becomes paused (or playing): for changes that the other thread makes.
    bool allPaused(bool paused = true)
    {
        return eventually([&] { return pausedNow(paused); });
    }
    // The watcher has run its procedures for every event raised so far.
    void settle() { ASSERT_TRUE(sim.winEvents().waitIdle()); }
    // The resource monitor has made at least `passes` whole passes from now. With a memory limit the monitor
    // reads the working set on every fifth pass; a limit no process reaches changes no decision.
    void monitorPasses(int passes)
    {
        const int reads = sim.process().workingSetReads();
        ASSERT_TRUE(eventually([&] { return sim.process().workingSetReads() >= reads + 1 + (passes + 4) / 5; }));
    }

    std::vector<std::shared_ptr<platform::sim::SimEngineRecord>> records;
};

TEST_F(PausePolicyTest, WatcherPausesWhileAWindowCoversAMonitor)
{
    startVideos();
    auto& windows = sim.windows();
    const auto app = windows.createForeignWindow(u"Notepad", {100, 100, 900, 700});
    windows.setForeground(app);
    settle();
    EXPECT_TRUE(pausedNow(false)) << "a normal window changes nothing";

    struct Step {
        const char* name;
        std::function<void()> act;
        bool paused;
    } steps[] = {
        {"exactly the left monitor", [&] { windows.moveForeign(app, kLeft); }, true},
        {"moved away",
         [&] {
             windows.moveForeign(app, {100, 100, 900, 700});
         },
         false},
        {"5 px smaller",
         [&] {
             windows.moveForeign(app, {-1915, 5, -5, 1075});
         },
         false},
        {"maximised", [&] { windows.maximize(app, kLeft); }, true},
        {"taskbar in front changes nothing", [&] { windows.setForeground(windows.taskbar()); }, true},
        {"back and restored",
         [&] {
             windows.setForeground(app);
             windows.restore(app);
         },
         false},
        {"tool window over a monitor",
         [&] {
             const auto tool = windows.createForeignWindow(u"Palette", kPrimary, platform::kWsExToolWindow);
             windows.setForeground(tool);
         },
         false},
        {"no foreground after a cover",
         [&] {
             windows.setForeground(app);
             windows.maximize(app, kPrimary);
         },
         true},
        {"minimised",
         [&] {
             windows.minimize(app);
             windows.setForeground(0);
             windows.setForeground(windows.taskbar());
         },
         true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        settle();
        // The watcher decides inside its procedures: once they ran, the state is final.
        EXPECT_TRUE(pausedNow(step.paused));
        EXPECT_EQ(host.video.watcherPausedFlag, step.paused);
    }
    // A location change of a window that is not in front does not count.
    const auto other = windows.createForeignWindow(u"Other", {0, 0, 10, 10});
    windows.setForeground(app);
    windows.restore(app);
    settle();
    EXPECT_TRUE(pausedNow(false));
    windows.moveForeign(other, kPrimary);
    settle();
    EXPECT_TRUE(pausedNow(false));
    for (auto& r : records)
        EXPECT_EQ(r->count("pause"), 3) << "the three covering steps only";
}

TEST_F(PausePolicyTest, WatcherDefersToTheResourceMonitorsPause)
{
    startVideos();
    engine.PauseAllVideos();
    EXPECT_TRUE(allPaused());
    const auto app = sim.windows().createForeignWindow(u"Notepad", kPrimary);
    sim.windows().setForeground(app);
    settle();
    EXPECT_FALSE(host.video.watcherPausedFlag);
    engine.ResumeAllVideos();
    EXPECT_TRUE(allPaused(false));
    EXPECT_FALSE(host.video.videosPausedFlag);
}

TEST_F(PausePolicyTest, WatcherRestartedAfterAGiveUpStillWorks)
{
    startVideos();
    // The first watcher is stuck inside a hook procedure: its stop gives up on it. The window in front
    // already covers a monitor, so a run that still decided after its stop would pause.
    platform::ManualResetEvent release;
    std::atomic<bool> inside{false};
    auto& events = sim.winEvents();
    const auto app = sim.windows().createForeignWindow(u"Notepad", kPrimary);
    std::thread blocker([&] {
        // Occupies the list lock as a slow caller would, so the watcher blocks in its check.
        std::unique_lock lock(host.video.renderContextsLock);
        inside = true;
        release.wait();
    });
    ASSERT_TRUE(eventually([&] { return inside.load(); }));
    sim.windows().setForeground(app);
    ASSERT_TRUE(eventually([&] { return events.proceduresRunning() == 1; })); // blocked on the lock
    engine.StopForegroundWatcher();                                           // gives up after 200 ms
    EXPECT_EQ(host.video.reaper.outstanding(), 1u);
    engine.StartForegroundWatcher();
    release.set();
    blocker.join();
    ASSERT_TRUE(eventually([&] { return host.video.reaper.outstanding() == 0; })) << "the old run ended by itself";
    EXPECT_TRUE(pausedNow(false)) << "the given-up run decided nothing";
    for (auto& r : records)
        EXPECT_EQ(r->count("pause"), 0);
    EXPECT_FALSE(host.video.watcherPausedFlag);
    ASSERT_TRUE(eventually([&] { return events.installedHooks() == 2; }));
    sim.windows().moveForeign(app, kPrimary);
    settle();
    EXPECT_TRUE(pausedNow()) << "the new run pauses";
    for (auto& r : records)
        EXPECT_EQ(r->count("pause"), 1) << "one watcher acted, once";
    sim.windows().moveForeign(app, {0, 0, 10, 10});
    settle();
    EXPECT_TRUE(pausedNow(false));
}

TEST_F(PausePolicyTest, WatcherWorksAgainAfterANewStart)
{
    // Playback threads that end at once and no engine threads: the second run's thread is then made on the
    // first run's stack and has its identity. The first run ended on its stop event, leaving its WM_QUIT
    // untaken; the second must not receive it.
    sim.media().failStep(SimMediaStep::EnterThread);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_EQ(engine.StartVideoOnAllMonitors(kVideo, "Fill"), "");
        ASSERT_TRUE(eventually([&] { return sim.winEvents().installedHooks() == 2; }));
        const auto app = sim.windows().createForeignWindow(u"Notepad", kPrimary);
        sim.windows().setForeground(app);
        settle();
        EXPECT_TRUE(eventually([&] { return host.video.watcherPausedFlag.load(); }));
        EXPECT_EQ(sim.winEvents().installedHooks(), 2u);
        sim.windows().destroyWindow(app);
    }
}

TEST_F(PausePolicyTest, WatcherWithoutHooksNeverPauses)
{
    sim.winEvents().failHooks(true);
    ASSERT_EQ(engine.StartVideoOnAllMonitors(kVideo, "Fill"), "");
    ASSERT_TRUE(allPlaying());
    const auto app = sim.windows().createForeignWindow(u"Notepad", kPrimary);
    sim.windows().setForeground(app);
    EXPECT_TRUE(sim.winEvents().waitIdle());
    EXPECT_FALSE(host.video.watcherPausedFlag);
    engine.StopAllRenderWindows();
    EXPECT_EQ(host.video.reaper.outstanding(), 0u) << "the thread ended on its stop event";
}

TEST_F(PausePolicyTest, ResourceMonitorPausesOverTheMemoryLimitAndTrims)
{
    startVideos();
    sim.process().setWorkingSetBytes(600ull << 20);
    sim.process().setTrimmedBytes(200ull << 20);
    engine.SetMemoryLimitMb(500);
    engine.StartResourceMonitor();
    // The pause lasts only until the reading after the trim (five short periods): its calls tell that it came.
    const auto everyEngine = [&](const char* call, int times) {
        return eventually([&] {
            for (auto& r : records)
                if (r->count(call) < times)
                    return false;
            return true;
        });
    };
    ASSERT_TRUE(everyEngine("pause", 1));
    EXPECT_TRUE(eventually([&] { return sim.process().trims() == 1; }));
    // The trim brought it under the limit: resumed at the next reading.
    EXPECT_TRUE(everyEngine("play", 2)) << "started, then resumed";
    EXPECT_TRUE(allPaused(false));
    EXPECT_FALSE(host.video.videosPausedFlag);
    monitorPasses(6);
    EXPECT_EQ(sim.process().trims(), 1);
    for (auto& r : records)
        EXPECT_EQ(r->count("pause"), 1) << "one pause, not one per pass";
    engine.StopResourceMonitor();
}

TEST_F(PausePolicyTest, ResourceMonitorToleranceAndItsOwnTransitions)
{
    startVideos();
    engine.SetMemoryLimitMb(std::numeric_limits<std::int32_t>::max()); // only to count the monitor's passes
    engine.StartResourceMonitor();
    auto& windows = sim.windows();
    const auto app = windows.createForeignWindow(u"Notepad", {5, 5, 1915, 1075});
    windows.setForeground(app);
    ASSERT_TRUE(allPaused()) << "the resource monitor's 10 px tolerance";
    settle();
    EXPECT_FALSE(host.video.watcherPausedFlag) << "the watcher has no tolerance";
    // The trim follows the pause on the monitor's thread.
    EXPECT_TRUE(eventually([&] { return sim.process().trims() >= 1; }));

    windows.setForeground(windows.taskbar());
    ASSERT_TRUE(allPaused(false)) << "the taskbar covers nothing: resumed";

    // A new start while a window covers: the stop cleared the flag and the monitor's state has not changed.
    windows.setForeground(app);
    ASSERT_TRUE(allPaused());
    records.clear();
    ASSERT_EQ(engine.StartVideoOnAllMonitors(kVideo, "Fill"), "");
    ASSERT_TRUE(allPlaying());
    for (auto& c : contexts())
        records.push_back(engineOf(c));
    EXPECT_FALSE(host.video.videosPausedFlag);
    monitorPasses(6);
    EXPECT_TRUE(pausedNow(false));
    for (auto& r : records)
        EXPECT_EQ(r->count("pause"), 0);
    EXPECT_FALSE(host.video.videosPausedFlag);
    engine.StopResourceMonitor();
    EXPECT_FALSE(host.video.resourceMonitor.running);
}

// Without render windows the monitor leaves the foreground unread. A window that came to cover a monitor
// meanwhile is taken as the state the skipped passes would have left: the videos started after it play, as
// they would after a pause that found nothing to pause; the next change of coverage acts as always.
TEST_F(PausePolicyTest, ResourceMonitorReadsNoForegroundWithoutRenderWindows)
{
    engine.SetMemoryLimitMb(std::numeric_limits<std::int32_t>::max()); // only to count the monitor's passes
    engine.StartResourceMonitor();
    auto& windows = sim.windows();
    // Within the monitor's tolerance and outside the watcher's: only the monitor pauses for it.
    const auto app = windows.createForeignWindow(u"Notepad", {5, 5, 1915, 1075});
    windows.setForeground(app);
    monitorPasses(6);
    EXPECT_EQ(windows.foregroundReads(), 0);

    startVideos();
    const int reads = windows.foregroundReads();
    monitorPasses(6);
    EXPECT_GT(windows.foregroundReads(), reads) << "read again once render windows exist";
    EXPECT_TRUE(pausedNow(false)) << "the coverage found first is the monitor's state, not a change";
    EXPECT_FALSE(host.video.videosPausedFlag);

    windows.setForeground(windows.taskbar());
    monitorPasses(6);
    windows.setForeground(app);
    EXPECT_TRUE(allPaused()) << "a later change of coverage pauses";

    // Stopped again: the foreground is left alone once more.
    engine.StopAllRenderWindows();
    monitorPasses(1);
    const int stopped = windows.foregroundReads();
    monitorPasses(6);
    EXPECT_EQ(windows.foregroundReads(), stopped);
    engine.StopResourceMonitor();
}

} // namespace
} // namespace host::testing
