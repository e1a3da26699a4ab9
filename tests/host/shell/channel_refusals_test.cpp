// Calls the channel must refuse, or must not let hold the window: videos that cannot be played, pictures that
// are pipes, layouts longer than the monitors, and bursts of calls.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include "channel_fixture.h"
#include "host/platform/sim/sim_media_engine.h"
#include "support/late_written_fifo.h"

namespace host::testing {
namespace {

using engine::Value;
using engine::ValueList;
using engine::ValueMap;

// A FIFO at the sandbox place of a Windows path.
class Fifo : public test_support::LateWrittenFifo {
public:
    Fifo(platform::sim::SimFiles& files, std::u16string_view path) : LateWrittenFifo(Prepared(files, path)) { }

private:
    static std::string Prepared(platform::sim::SimFiles& files, std::u16string_view path)
    {
        const std::string local = files.localPath(path);
        QDir().mkpath(QFileInfo(QString::fromStdString(local)).absolutePath());
        return local;
    }
};

ValueMap VideoOn(const std::string& path, std::int32_t monitor)
{
    return ValueMap{{"path", path}, {"monitorIndex", monitor}, {"mode", "Fill"}};
}

// Files that are no video to play, given to both video calls while monitor 1 plays a clip: each call answers
// its error, found out before anything was stopped, so the clip plays on in the same window and the state
// still names it. The engine's own error, a folder, a FIFO, and a device.
TEST(ChannelRefusals, AVideoThatCannotBePlayedIsAnErrorAndTheMonitorKeepsItsVideo)
{
    ChannelSetup s;
    auto& files = s.session.desktop.files();
    auto& media = s.session.desktop.media();
    s.session.context.timings.videoProbeWait = 500ms;
    ASSERT_EQ(s.module.call("setVideoWallpaperForMonitor", VideoOn(ChannelSetup::kVideo, 1)), Ok());
    ASSERT_TRUE(pumpUntil([&] { return s.contexts().size() == 1 && s.contexts().front()->playing; }));
    const auto playing = s.contexts().front();
    const platform::WindowId window = playing->window;

    files.writeFile(u"C:\\Videos\\cut.mp4", "ftypisom, and then the file ends");
    media.setUnplayable("file:///C:/Videos/cut.mp4");
    files.writeFile(u"C:\\Videos\\sound.mp4", "sound only");
    media.setNativeSize("file:///C:/Videos/sound.mp4", {0, 0});
    files.createFolder(u"C:\\Videos\\folder.mp4");
    Fifo fifo(files, u"C:\\Videos\\pipe.mp4");
    ASSERT_TRUE(fifo.made());
    ASSERT_TRUE(QFile::link("/dev/zero", QString::fromStdString(files.localPath(u"C:\\Videos\\zero.mp4"))));

    struct Case {
        std::string path;
        std::string error;
    };
    const Case cases[] = {
        {"C:\\Videos\\cut.mp4", "The video cannot be played"}, {"C:\\Videos\\sound.mp4", "The video cannot be played"},
        {"C:\\Videos\\folder.mp4", "Not a video file"},        {"C:\\Videos\\pipe.mp4", "Not a video file"},
        {"C:\\Videos\\zero.mp4", "Not a video file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(s.module.call("setVideoWallpaperForMonitor", VideoOn(c.path, 1)),
                  Error("Video wallpaper for monitor failed: " + c.error));
        EXPECT_EQ(s.module.call("setVideoWallpaper", ValueMap{{"path", c.path}, {"mode", "Fill"}}),
                  Error("Video wallpaper failed: " + c.error));
        ASSERT_EQ(s.contexts().size(), 1u);
        EXPECT_EQ(s.contexts().front(), playing);
        EXPECT_TRUE(playing->playing);
        EXPECT_EQ(playing->window, window);
        EXPECT_EQ(s.module.call("getVideoWallpaperState"),
                  Ok(ValueMap{{"active", true}, {"path", ChannelSetup::kVideo}, {"mode", "Fill"}}));
    }
    // A file that plays still does, on both calls.
    EXPECT_EQ(s.module.call("setVideoWallpaper", ValueMap{{"path", ChannelSetup::kVideo}, {"mode", "Fill"}}), Ok());
    EXPECT_TRUE(pumpUntil([&] { return s.contexts().size() == 2; }));
}

// A picture replaced by a FIFO, given to the calls that open it (a picture rendered for an image render window,
// a per-monitor layout, a layout's video): the answer comes at once, and nothing waits for a writer.
TEST(ChannelRefusals, APictureThatIsAFifoIsAnsweredAtOnce)
{
    ChannelSetup s;
    ASSERT_EQ(s.module.call("setVideoWallpaperForMonitor", VideoOn(ChannelSetup::kVideo, 0)), Ok());
    Fifo fifo(s.session.desktop.files(), u"C:\\Pictures\\b.png");
    ASSERT_TRUE(fifo.made());
    const std::string pipe = "C:\\Pictures\\b.png";

    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(s.module.call("setStaticWallpaperForMonitor", ValueMap{{"path", pipe}, {"monitorIndex", 1}}),
              Error("Custom Static rendering failed: Fail start thread"));
    s.session.engines.video().StopAllRenderWindows();
    const ValueMap entry{{"monitorIndex", 1}, {"type", "image"}, {"path", pipe}, {"mode", "Fill"}};
    EXPECT_EQ(s.module.call("applyPerMonitorLayout", ValueMap{{"layout", ValueList{entry}}}), Ok());
    EXPECT_LT(timer.elapsed(), 2000) << "a call waited on the FIFO";
    EXPECT_FALSE(s.session.engines.video().HasRenderWindows());
    // Nor is a player given a FIFO as a layout's video: it would wait on it for good.
    const ValueMap video{{"monitorIndex", 0}, {"type", "video"}, {"path", pipe}, {"mode", "Fill"}};
    EXPECT_EQ(s.module.call("applyPerMonitorLayout", ValueMap{{"layout", ValueList{video}}}), Ok());
    EXPECT_FALSE(s.session.engines.video().HasRenderWindows());
}

// A layout with more entries than there are monitors is refused before any of it runs; as long as the
// monitors it runs.
TEST(ChannelRefusals, ALayoutLongerThanTheMonitorsIsRefused)
{
    ChannelSetup s;
    const ValueMap picture{{"monitorIndex", 0}, {"type", "image"}, {"path", ChannelSetup::kImage}, {"mode", "Fill"}};
    ValueList tooLong(3, Value(picture));
    EXPECT_EQ(s.module.call("applyPerMonitorLayout", ValueMap{{"layout", tooLong}}),
              Error("'layout' has more entries than there are monitors."));
    EXPECT_FALSE(s.session.engines.video().HasRenderWindows());
    EXPECT_TRUE(s.session.desktop.wallpapers().calls().empty());

    ValueList fits(2, Value(picture));
    EXPECT_EQ(s.module.call("applyPerMonitorLayout", ValueMap{{"layout", fits}}), Ok());
    EXPECT_TRUE(s.session.engines.video().HasRenderWindows());
}

// Two thousand mode changes sent at once: every one is answered true, in order, the registry holds the last,
// and the picture is set again only for the changes that no later one superseded (two), not 2000 times.
TEST(ChannelRefusals, ABurstOfModeChangesRunsOnlyTheLast)
{
    ChannelSetup s;
    ASSERT_EQ(s.module.call("setWallpaper", ValueMap{{"path", ChannelSetup::kImage}, {"mode", "Fill"}}), Ok());
    s.session.desktop.wallpapers().clearCalls();

    constexpr int kCalls = 2000;
    const char* modes[] = {"Fit", "Fill", "Center", "Tile"};
    std::vector<int> answered;
    std::vector<bool> ok;
    engine::MethodChannel sender(s.router.moduleEnd(), "wallpaper/channel");
    for (int i = 0; i < kCalls; ++i) {
        sender.invoke("setWallpaperMode", ValueMap{{"mode", modes[i % 4]}}, [&, i](engine::MethodReply reply) {
            answered.push_back(i);
            ok.push_back(reply == Ok());
        });
    }
    ASSERT_TRUE(pumpUntil([&] { return answered.size() == kCalls; }, 60000));
    for (int i = 0; i < kCalls; ++i) {
        ASSERT_EQ(answered[i], i);
        ASSERT_TRUE(ok[i]) << i;
    }
    // The last is "Tile".
    EXPECT_EQ(s.session.desktop.registry().string(platform::sim::kDesktopKey, u"WallpaperStyle"), u"0");
    EXPECT_EQ(s.session.desktop.registry().string(platform::sim::kDesktopKey, u"TileWallpaper"), u"1");
    // The first runs as it comes; of the ones that waited behind it, only the last.
    EXPECT_EQ(s.channel->calls().skipped(), kCalls - 2u);
    EXPECT_EQ(s.session.desktop.wallpapers().calls().size(), 2u);
}

// Calls that cannot supersede one another, sent at once, run one per turn of the event loop: the loop's timers
// (and so the window's painting and input) run between them, not only after the last.
TEST(ChannelRefusals, TheEventLoopTurnsBetweenTheCallsOfABurst)
{
    ChannelSetup s;
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start();

    constexpr int kCalls = 200;
    std::vector<int> ticksAtReply;
    engine::MethodChannel sender(s.router.moduleEnd(), "wallpaper/channel");
    for (int i = 0; i < kCalls; ++i)
        sender.invoke("getMonitors", Value(), [&](engine::MethodReply) { ticksAtReply.push_back(ticks); });
    ASSERT_TRUE(pumpUntil([&] { return ticksAtReply.size() == kCalls; }, 30000));
    EXPECT_GE(ticksAtReply.back() - ticksAtReply.front(), kCalls / 2);
}

// Which waiting call makes the one before it pointless: the same setter of one value with arguments the handler
// takes, one monitor's setter on the same monitor, a layout covering the older one's monitors.
TEST(ChannelRefusals, ACallIsSupersededOnlyByOneThatReplacesAllItDoes)
{
    const auto call = [](std::string method, Value arguments) {
        return engine::MethodCall{std::move(method), std::move(arguments)};
    };
    const auto layout = [](std::initializer_list<int> monitors) {
        ValueList entries;
        for (int m : monitors)
            entries.emplace_back(ValueMap{{"monitorIndex", m}, {"type", "image"}, {"path", "C:/a.png"}});
        return ValueMap{{"layout", entries}};
    };
    struct Row {
        const char* name;
        engine::MethodCall older, newer;
        bool superseded;
    };
    const Row rows[] = {
        {"mode by mode", call("setWallpaperMode", ValueMap{{"mode", "Fit"}}),
         call("setWallpaperMode", ValueMap{{"mode", "Fill"}}), true},
        {"mode by a refused mode", call("setWallpaperMode", ValueMap{{"mode", "Fit"}}),
         call("setWallpaperMode", ValueMap{}), false},
        {"a refused mode keeps its error", call("setWallpaperMode", ValueMap{}),
         call("setWallpaperMode", ValueMap{{"mode", "Fit"}}), false},
        {"video mode", call("setVideoWallpaperMode", ValueMap{{"mode", "Fit"}}),
         call("setVideoWallpaperMode", ValueMap{{"mode", "Fill"}}), true},
        {"mode by another method", call("setWallpaperMode", ValueMap{{"mode", "Fit"}}),
         call("setVideoWallpaperMode", ValueMap{{"mode", "Fit"}}), false},
        {"speed", call("setVideoSpeed", ValueMap{{"speed", 1.5}}), call("setVideoSpeed", ValueMap{{"speed", 2}}), true},
        {"speed by an ignored speed", call("setVideoSpeed", ValueMap{{"speed", 1.5}}),
         call("setVideoSpeed", ValueMap{{"speed", 0.0}}), false},
        {"mute", call("setVideoMuted", ValueMap{{"muted", false}}), call("setVideoMuted", ValueMap{{"muted", true}}),
         true},
        {"volume", call("setVideoVolume", ValueMap{{"volume", 0.2}}), call("setVideoVolume", ValueMap{}), true},
        {"one monitor's mute", call("setVideoMutedForMonitor", ValueMap{{"monitorIndex", 1}}),
         call("setVideoMutedForMonitor", ValueMap{{"monitorIndex", 1}, {"muted", false}}), true},
        {"another monitor's mute", call("setVideoMutedForMonitor", ValueMap{{"monitorIndex", 1}}),
         call("setVideoMutedForMonitor", ValueMap{{"monitorIndex", 0}}), false},
        {"one monitor's volume", call("setVideoVolumeForMonitor", ValueMap{{"monitorIndex", 0}}),
         call("setVideoVolumeForMonitor", ValueMap{{"monitorIndex", 0}}), true},
        {"layout by a wider one", call("applyPerMonitorLayout", layout({0})),
         call("applyPerMonitorLayout", layout({0, 1})), true},
        {"layout by a narrower one", call("applyPerMonitorLayout", layout({0, 1})),
         call("applyPerMonitorLayout", layout({1})), false},
        {"layout by an empty one", call("applyPerMonitorLayout", layout({})), call("applyPerMonitorLayout", layout({})),
         false},
        {"layout by a refused one", call("applyPerMonitorLayout", layout({0})),
         call("applyPerMonitorLayout", ValueMap{{"layout", "x"}}), false},
        {"pictures are never", call("setWallpaper", ValueMap{{"path", "C:/a.png"}}),
         call("setWallpaper", ValueMap{{"path", "C:/b.png"}}), false},
        {"videos are never", call("setVideoWallpaperForMonitor", VideoOn("C:/a.mp4", 0)),
         call("setVideoWallpaperForMonitor", VideoOn("C:/b.mp4", 0)), false},
        {"offsets are never", call("setWallpaperOffset", ValueMap{{"offsetX", 1}}),
         call("setWallpaperOffset", ValueMap{{"offsetX", 2}}), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SupersededBy(row.older, row.newer), row.superseded);
    }
}

} // namespace
} // namespace host::testing
