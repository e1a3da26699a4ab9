// Videos on the live desktop: libmpv drawing into the render windows, the player's controls, and the pause
// policy watching real windows.
#include <QProcess>

#include "host/platform/mpv/mpv_player.h"
#include "live_fixture.h"

namespace host::testing {
namespace {

using namespace std::chrono_literals;
using engine::Value;
using engine::ValueList;
using engine::ValueMap;
using platform::mpv::MpvPlayer;
using testing_support::TestClientWindow;

// The desktop's three monitors, indexed as the calls' monitorIndex counts them: 1 lies to the
// right of 0, starting at x = 1920, and 2 lies below 0, starting at y = 1080.
const QRect kMonitors[] = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}, {0, 1080, 1366, 768}};

class VideoLive : public LiveDesktopTest {
protected:
    // The base set-up may skip or fail the test, but that only returns from the base method, so
    // both are checked here before an encoder run is spent on a test that will not go on.
    void SetUp() override
    {
        LiveDesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        clip = folder.path() + "/moving clip.mp4";
        QProcess ffmpeg;
        // The test pattern changes from frame to frame, which lets a moving picture be told from a
        // frozen one. 20 s at 25 frames a second gives 500 frames.
        ffmpeg.start("ffmpeg",
                     {"-v", "error", "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25", "-t", "20", "-pix_fmt",
                      "yuv420p", "-c:v", "mpeg4", "-q:v", "5", clip});
        // This is false both when ffmpeg could not be started and when it ran past 60 s; the exit
        // code means something only once it has finished.
        ASSERT_TRUE(ffmpeg.waitForFinished(60000));
        ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
    }

    // The pointers own nothing: they are good only as long as the session keeps those engines, so
    // fetch them anew after a stop or a new wallpaper. Engines of another kind are passed over.
    std::vector<MpvPlayer*> players()
    {
        std::vector<MpvPlayer*> result;
        for (const auto& context : session->contexts()) {
            auto engine = context->engine();
            if (auto* player = dynamic_cast<MpvPlayer*>(engine.get()))
                result.push_back(player);
        }
        return result;
    }

    // Compares the number of playing videos with the count exactly: pictures and videos not yet
    // playing are left out, and one playing video too many fails as one too few does.
    bool allPlaying(std::size_t count)
    {
        auto contexts = session->contexts();
        std::size_t playing = 0;
        for (const auto& c : contexts)
            playing += c->type == "video" && c->playing;
        return playing == count;
    }

    QString clip;
};

// One video over every monitor, then one per monitor: each monitor's picture moves; speed, mute and volume
// reach the players.
TEST_F(VideoLive, VideoOnEveryMonitorAndPerMonitorPlaysAndTakesTheControls)
{
    auto& live = start();
    ASSERT_EQ(live.module.call("setVideoWallpaper", ValueMap{{"path", clip.toStdString()}, {"mode", "Fill"}}), Ok());
    ASSERT_TRUE(Eventually([&] { return allPlaying(3); }, 15s));
    for (const auto& monitor : kMonitors)
        EXPECT_TRUE(FramesAdvance(*display, monitor)) << monitor.x() << "," << monitor.y();

    ASSERT_EQ(live.module.call("setVideoSpeed", ValueMap{{"speed", 1.5}}), Ok());
    ASSERT_EQ(live.module.call("setVideoMuted", ValueMap{{"muted", false}}), Ok());
    ASSERT_EQ(live.module.call("setVideoVolume", ValueMap{{"volume", 0.4}}), Ok());
    // Without this check an empty list would skip the loop below and pass.
    ASSERT_EQ(players().size(), 3u);
    for (auto* player : players()) {
        // 1.5 has an exact binary form, so equality holds; 0.4 has none, so the volume gets a
        // tolerance, and is tested for a value before it is read.
        EXPECT_TRUE(Eventually([&] { return player->speed() == 1.5; }));
        EXPECT_TRUE(Eventually([&] { return player->muted() == false; }));
        EXPECT_TRUE(Eventually([&] { return player->volume() && std::abs(*player->volume() - 0.4) < 1e-6; }));
    }

    // Stopped first, as the three videos already playing could otherwise meet the count awaited
    // after the per-monitor calls.
    ASSERT_EQ(live.module.call("stopVideoWallpaper"), Ok());
    for (int m = 0; m < 3; ++m) {
        ASSERT_EQ(live.module.call("setVideoWallpaperForMonitor",
                                   ValueMap{{"path", clip.toStdString()}, {"monitorIndex", m}, {"mode", "Fit"}}),
                  Ok());
    }
    ASSERT_TRUE(Eventually([&] { return allPlaying(3); }, 15s));
    for (const auto& monitor : kMonitors)
        EXPECT_TRUE(FramesAdvance(*display, monitor)) << monitor.x() << "," << monitor.y();
}

// A per-monitor layout of a video, a picture and nothing: the video moves on its monitor, the picture stands
// on the next.
TEST_F(VideoLive, PerMonitorLayoutMixesAVideoAndAPicture)
{
    QImage picture(640, 480, QImage::Format_RGB32);
    // One plain colour, so scaling cannot change what a sampled pixel should be.
    picture.fill(QColor(200, 30, 160));
    const QString file = folder.path() + "/plain.png";
    ASSERT_TRUE(picture.save(file));
    auto& live = start();
    const ValueList layout{
        ValueMap{{"monitorIndex", 0}, {"type", "video"}, {"path", clip.toStdString()}, {"mode", "Fill"}},
        ValueMap{{"monitorIndex", 1}, {"type", "image"}, {"path", file.toStdString()}, {"mode", "Fill"}},
        ValueMap{{"monitorIndex", 2}, {"type", "none"}},
    };
    ASSERT_EQ(live.module.call("applyPerMonitorLayout", ValueMap{{"layout", layout}}), Ok());
    ASSERT_TRUE(Eventually([&] { return allPlaying(1); }, 15s));
    EXPECT_TRUE(FramesAdvance(*display, kMonitors[0]));
    // Two points are sampled, the centre and (1940, 20) near the corner, so a picture that leaves
    // the monitor's edges bare does not pass.
    EXPECT_TRUE(Eventually([&] {
        const QImage shot = display->screenshot();
        return Near(shot.pixel(kMonitors[1].center()), picture.pixel(0, 0)) &&
            Near(shot.pixel(kMonitors[1].topLeft() + QPoint(20, 20)), picture.pixel(0, 0));
    }));
    const auto state = live.module.call("getVideoWallpaperState");
    ASSERT_TRUE(state.isSuccess());
    EXPECT_EQ(*state.result.get<ValueMap>().find(std::string_view("active")), Value(true));
}

// An empty list gives false for either state, so a wait on it cannot succeed because the players
// are gone.
bool AllPaused(const std::vector<MpvPlayer*>& players, bool paused)
{
    for (auto* player : players)
        if (player->paused() != paused)
            return false;
    return !players.empty();
}

// A fullscreen window of another program on monitor 1 pauses the videos and closing it resumes them; a
// maximised one as well; a memory limit below the real resident size pauses them too.
TEST_F(VideoLive, CoveringWindowsAndTheMemoryLimitPauseTheVideos)
{
    auto& live = start();
    live.context.timings.resourceMonitorPeriod = 100ms;
    ASSERT_EQ(live.module.call("setVideoWallpaper", ValueMap{{"path", clip.toStdString()}, {"mode", "Fill"}}), Ok());
    ASSERT_TRUE(Eventually([&] { return allPlaying(3); }, 15s));
    // Fetched once and used to the end: pausing and resuming must keep the same players.
    const auto all = players();
    ASSERT_EQ(all.size(), 3u);
    ASSERT_TRUE(Eventually([&] { return AllPaused(all, false); }));

    {
        TestClientWindow window(*display, {2000, 100, 600, 400});
        ASSERT_TRUE(window.managed());
        window.activate();
        // A wait for "not paused" would succeed at once, so the policy gets a fixed time in which
        // to pause wrongly.
        std::this_thread::sleep_for(300ms);
        EXPECT_TRUE(AllPaused(all, false)) << "a window covering nothing pauses nothing";
        window.setFullscreen(true);
        // The window covers monitor 1 alone, yet the players of the other two monitors must pause
        // as well.
        EXPECT_TRUE(Eventually([&] { return AllPaused(all, true); }));
        window.close();
        EXPECT_TRUE(Eventually([&] { return AllPaused(all, false); }));
    }
    {
        TestClientWindow window(*display, {100, 100, 600, 400});
        window.activate();
        window.setMaximized(true);
        EXPECT_TRUE(Eventually([&] { return AllPaused(all, true); }));
        // Here the window stays open and merely shrinks, so the resume has to come from its
        // changed state and not from its closing.
        window.setMaximized(false);
        EXPECT_TRUE(Eventually([&] { return AllPaused(all, false); }));
    }

    live.engines.video().StartResourceMonitor();
    ASSERT_EQ(live.module.call("setMemoryLimit", ValueMap{{"limitMb", 1}}), Ok(Value(1)));
    EXPECT_TRUE(Eventually([&] { return AllPaused(all, true); }));
    // A limit of 0 lifts the limit, so the videos resume though memory use is still above 1 MB.
    ASSERT_EQ(live.module.call("setMemoryLimit", ValueMap{{"limitMb", 0}}), Ok(Value(0)));
    EXPECT_TRUE(Eventually([&] { return AllPaused(all, false); }));
}

} // namespace
} // namespace host::testing
