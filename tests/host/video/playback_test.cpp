/*
 * Runs single playback threads against the simulated desktop and media layer and checks what each
 * one does and leaves behind. The usual path goes through startOne, which fills a context, makes
 * its window and starts its thread; the test then waits for a flag or log line set by that thread
 * and ends with stop. The simulated engine records the calls made to it, so the list is read once
 * media work is idle. Other tests hold a thread inside the engine's shutdown to see who keeps the
 * context alive and how the process ends.
 */
#include "video_fixture.h"

#include "host/video/media_engine_notify.h"

namespace host::testing {
namespace {

using platform::sim::SimMediaStep;

class PlaybackTest : public VideoFixture {
protected:
    // One video context on the primary monitor, started but not yet in the list.
    VideoPlayerContextPtr startOne(double speed = 1.0)
    {
        hostWindow = engine.FindWallpaperHostWindow();
        auto c = engine.MakeContext();
        c->path = kVideoWide;
        c->mode = "Fill";
        c->width = 1920;
        c->height = 1080;
        c->monitorIndex = 0;
        c->playbackSpeed = speed;
        // Positions are relative to the host window, whose origin is the canvas corner at -1920:
        // the primary monitor's left edge is 0 - (-1920) = 1920.
        c->window = engine.CreateRenderWindow(hostWindow, 1920, 0, 1920, 1080, "video");
        // Comes last because the new thread reads the context from here on. The result goes into a
        // member, as the function already returns the context.
        started = engine.StartRenderContext(c);
        return c;
    }
    // The context is not in the list, so the test has to end its thread itself. The flag is
    // cleared before the event is set, so a thread woken by the event already sees that it should
    // stop.
    void stop(const VideoPlayerContextPtr& c)
    {
        c->running = false;
        c->stopEvent.set();
        JoinOrGiveUp(c->thread, 2s, host.video.reaper);
    }
    WindowId hostWindow = 0;
    bool started = false;
};

TEST_F(PlaybackTest, LifecycleFromStartToStop)
{
    // 1280 x 720 has the shape of the 1920 x 1080 window, so Fill crops nothing: the whole source
    // (0,0,1,1) goes to the whole window.
    sim.media().setNativeSize("file:///C:/Videos/clip.mp4", {1280, 720});
    auto c = startOne();
    ASSERT_TRUE(started);
    ASSERT_TRUE(eventually([&] { return c->playing.load(); }));
    ASSERT_TRUE(sim.media().waitIdle());
    auto record = engineOf(c);
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->withDeviceManager());
    // The whole list is compared, so order counts too: mute and volume are set before the source
    // and again after the load, and play comes last.
    EXPECT_EQ(record->calls(),
              (std::vector<std::string>{"enableWindowlessSwapchain(1)", "setMuted(1)", "setVolume(1)",
                                        "setSource(file:///C:/Videos/clip.mp4)", "load",
                                        "updateVideoStream(0,0,1,1|0,0,1920,1080)", "setMuted(1)", "setVolume(1)",
                                        "setLoop(1)", "play"}))
        << "no rate at speed 1";
    // Presentation: the window's visual shows the engine's surface.
    EXPECT_NE(sim.media().compositionDevice().contentOfWindow(c->window), 0u);

    // Reaching the end seeks to 0 and plays again, although looping was switched on: one seek, and
    // the second play.
    record->fireEnded();
    ASSERT_TRUE(sim.media().waitIdle());
    EXPECT_EQ(record->count("setCurrentTime(0)"), 1);
    EXPECT_EQ(record->count("play"), 2);

    record->fireEvent(static_cast<std::uint32_t>(platform::MediaEngineEvent::Error));
    record->fireEvent(7); // an event the context does not use
    ASSERT_TRUE(sim.media().waitIdle());
    EXPECT_TRUE(sim.debug().contains("[VideoWP] MediaEngine ERROR event\n"));
    // Ten calls up to the first play, plus the seek and the second play, make 12.
    EXPECT_EQ(record->calls().size(), 12u) << "errors and other events only log";

    EXPECT_EQ(sim.process().releases(), 0);
    stop(c);
    EXPECT_TRUE(record->isShutDown());
    EXPECT_EQ(sim.process().releases(), 1) << "the closed player's memory is handed back";
    EXPECT_FALSE(c->playing);
    EXPECT_FALSE(c->engine());
    // A join that succeeds clears the completion, so a test that wants the exit code must read it
    // before calling stop.
    EXPECT_EQ(c->thread.completion, nullptr);
    EXPECT_EQ(sim.media().threadsEntered(), sim.media().threadsLeft());
    EXPECT_EQ(sim.media().compositionDevice().liveObjects(), 0u);
}

TEST_F(PlaybackTest, RateIsSetOnlyWhenNotOne)
{
    // 1.0005 is close enough to 1 to count as normal speed, so no rate call is made; 1.5 is passed
    // on.
    for (double speed : {1.0005, 1.5}) {
        SCOPED_TRACE(speed);
        auto c = startOne(speed);
        ASSERT_TRUE(eventually([&] { return c->playing.load(); }));
        const bool rateSet = speed == 1.5;
        EXPECT_EQ(engineOf(c)->count("setPlaybackRate(1.5)"), rateSet ? 1 : 0);
        EXPECT_EQ(engineOf(c)->count("setPlaybackRate(1.0005)"), 0);
        stop(c);
    }
}

TEST_F(PlaybackTest, FailuresOfTheThreadTheDevicesAndTheEngine)
{
    {
        SCOPED_TRACE("thread cannot start");
        // Without a thread nobody else would clear the running flag, so the failed start must do
        // it. There is nothing to join, hence no stop here.
        sim.process().failThreadStarts(true);
        auto c = startOne();
        EXPECT_FALSE(started);
        EXPECT_FALSE(c->running);
        sim.process().failThreadStarts(false);
    }
    // These steps fail inside the thread, after the start has already reported success; the
    // failure shows only in the exit code and the cleared flags.
    for (auto step : {SimMediaStep::EnterThread, SimMediaStep::Engine}) {
        SCOPED_TRACE(static_cast<int>(step));
        sim.media().failStep(step);
        auto c = startOne();
        ASSERT_TRUE(started);
        ASSERT_TRUE(c->thread.completion->finished.waitFor(2s));
        EXPECT_EQ(c->thread.completion->exitCode, 1);
        EXPECT_FALSE(c->running);
        EXPECT_FALSE(c->playing);
        sim.media().failStep(step, false);
        stop(c);
    }
}

// A placement the engine does not take is said in the log, not passed over.
TEST_F(PlaybackTest, APlacementTheEngineRefusesIsLogged)
{
    // A refused placement does not keep the video from playing.
    sim.media().failStep(SimMediaStep::Placement);
    auto c = startOne();
    ASSERT_TRUE(eventually([&] { return c->playing.load(); }));
    ASSERT_TRUE(sim.media().waitIdle());
    EXPECT_TRUE(sim.debug().contains("[VideoWP] Video placement failed on monitor 0\n"));
    sim.media().failStep(SimMediaStep::Placement, false);
    stop(c);
}

TEST_F(PlaybackTest, WithoutDevicesItPlaysUnpresentedAndTheDevicesAreTriedAgain)
{
    {
        sim.media().failStep(SimMediaStep::Devices);
        auto c = startOne();
        ASSERT_TRUE(eventually([&] { return c->playing.load(); }));
        EXPECT_FALSE(engineOf(c)->withDeviceManager());
        EXPECT_FALSE(c->hasCompositionVisual());
        stop(c);
        sim.media().failStep(SimMediaStep::Devices, false);
        // Taken after the failed attempt, so the count covers only the two later players: the
        // first makes the devices, the second reuses them.
        const int attempts = sim.media().deviceAttempts();
        auto d = startOne();
        ASSERT_TRUE(eventually([&] { return d->playing.load(); }));
        EXPECT_TRUE(engineOf(d)->withDeviceManager());
        stop(d);
        auto e = startOne();
        ASSERT_TRUE(eventually([&] { return e->playing.load(); }));
        stop(e);
        EXPECT_EQ(sim.media().deviceAttempts(), attempts + 1) << "made once, then kept";
    }
}

TEST_F(PlaybackTest, UnplayableFileLogsAndStaysBlack)
{
    sim.media().setUnplayable("file:///C:/Videos/clip.mp4");
    auto c = startOne();
    ASSERT_TRUE(eventually([&] { return sim.debug().contains("[VideoWP] MediaEngine ERROR event\n"); }));
    EXPECT_FALSE(c->playing);
    // Unlike a failed engine creation, an unplayable file leaves the thread running until it is
    // told to stop.
    EXPECT_TRUE(c->running);
    stop(c);
}

TEST_F(PlaybackTest, ContextWhoseThreadHangsLivesUntilTheThreadEnds)
{
    auto c = startOne();
    ASSERT_TRUE(eventually([&] { return c->playing.load(); }));
    sim.media().hangStep(SimMediaStep::Shutdown);
    // A weak pointer shows how long the context lives without prolonging it.
    std::weak_ptr<VideoPlayerContext> weak = c;
    auto record = engineOf(c);
    c->running = false;
    c->stopEvent.set();
    EXPECT_FALSE(JoinOrGiveUp(c->thread, 20ms, host.video.reaper));
    c.reset();
    EXPECT_FALSE(weak.expired()) << "the hung thread still holds it";
    EXPECT_EQ(host.video.reaper.outstanding(), 1u);
    // Events reaching the stopped context change nothing.
    record->fireEnded();
    sim.media().releaseStep(SimMediaStep::Shutdown);
    ASSERT_TRUE(eventually([&] { return weak.expired(); }));
    EXPECT_TRUE(eventually([&] { return host.video.reaper.outstanding() == 0; }));
    EXPECT_EQ(record->count("setCurrentTime(0)"), 0);
}

// A playback thread still hung when the host's state goes would run on into freed memory: the process ends
// there, with the code the host asked for, before anything it uses is destroyed.
TEST_F(PlaybackTest, AThreadStillHungAtExitEndsTheProcessBeforeItsStateGoes)
{
    // The threadsafe style runs the test binary anew for the child process instead of carrying on
    // from a fork of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto run = [] {
        platform::sim::SimDesktop sim;
        sim.displays().addMonitor(kPrimary, kPrimaryWork, true, u"\\\\.\\DISPLAY1");
        sim.windows().buildShell(SimShellBehaviour::Classic, kPrimary, {0, 1040, 1920, 1080});
        sim.files().writeFile(kVideoWide, "video");
        // Locals go in reverse order: the engine object, then the host, then the desktop. The hung
        // thread is therefore met while the simulated desktop still exists.
        HostContext host(sim.platform());
        host.timings.playbackStopAllWait = 20ms;
        host.video.reaper.setDrainLimit(20ms);
        host.video.reaper.setExitCodeIfHung(7);
        VideoWallpaperEngine engine(host);
        // Codes 2, 3 and 4 mean that the setup failed and 0 that the host was destroyed normally,
        // so only 7 proves the intended exit.
        if (!engine.StartVideoOnAllMonitors(kVideo, "Fill").empty())
            std::_Exit(2);
        const auto playing = [&] {
            std::lock_guard lock(host.video.renderContextsLock);
            return host.video.renderContexts.size() == 1 && host.video.renderContexts[0]->playing;
        };
        if (!eventually(playing))
            std::_Exit(3);
        sim.media().hangStep(SimMediaStep::Shutdown);
        engine.StopAllRenderWindows(); // gives up on the thread
        if (host.video.reaper.outstanding() != 1)
            std::_Exit(4);
    };
    EXPECT_EXIT(
        {
            run();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(7), "still running at exit");
}

TEST_F(PlaybackTest, NotifyDoesNothingOnceTheContextIsGone)
{
    // The empty pointer stands for a context already freed. The error event is sent because a live
    // context would log it, so an empty log shows that it was dropped.
    MediaEngineNotify notify(host, std::weak_ptr<VideoPlayerContext>());
    EXPECT_EQ(notify.EventNotify(static_cast<std::uint32_t>(platform::MediaEngineEvent::Error), 0, 0), 0);
    EXPECT_TRUE(sim.debug().lines().empty());
}

} // namespace
} // namespace host::testing
