/*
 * Calls the wallpaper channel from the module's end and checks both the reply and what the call
 * leaves behind in a simulated desktop. A table covers replies and error texts, one call per row
 * on a setup of its own. The tests after it follow state over several calls: the live video and
 * image contexts, the registry values, the recorded wallpaper calls, the log lines and the
 * remembered offset and zoom. Within a test the calls share one setup, so their order matters and
 * later expectations build on earlier calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>

#include "channel_fixture.h"
#include "host/shell/channel_arguments.h"
#include "host/shell/startup_run_value.h"
#include "host/wide_text.h"

namespace host::testing {
namespace {

using engine::Value;
using engine::ValueList;
using engine::ValueMap;

// One table case: the call, the full reply it must give, and two optional hooks around it. Rows
// are brace-initialised by position, so a field inserted in the middle would shift the values of
// the rows. A row without hooks simply ends after the expected reply.
struct Row {
    const char* name;
    std::string method;
    Value arguments;
    engine::MethodReply expected;
    // Runs on the row's new setup ahead of the call, to start videos, plant a value or make a
    // simulated service fail.
    std::function<void(ChannelSetup&)> before = {};
    // The effect, for methods whose reply is always true.
    std::function<void(ChannelSetup&)> after = {};
};

// Plays the test video without naming a monitor, which gives one context on each of the two
// simulated monitors. It returns void because ASSERT_TRUE needs that, and it has the signature of
// a hook, so a row can name it directly. A failed assertion leaves only this helper; the calling
// test goes on, already marked as failed.
void StartVideo(ChannelSetup& s)
{
    ASSERT_TRUE(s.module.call("setVideoWallpaper", ValueMap{{"path", ChannelSetup::kVideo}}).isSuccess());
}

// Two playing videos, unmuted at volume 0.5 with speed 1.5, so that a setter's default shows.
void StartAdjustedVideos(ChannelSetup& s)
{
    StartVideo(s);
    // The three values differ from the defaults true, 1.0 and 1.0. A setter that falls back to its
    // default therefore changes a value, while one that ignores the call leaves 0.5, 1.5 or
    // unmuted in place, and the two outcomes can be told apart.
    ASSERT_TRUE(s.module.call("setVideoMuted", ValueMap{{"muted", false}}).isSuccess());
    ASSERT_TRUE(s.module.call("setVideoVolume", ValueMap{{"volume", 0.5}}).isSuccess());
    ASSERT_TRUE(s.module.call("setVideoSpeed", ValueMap{{"speed", 1.5}}).isSuccess());
    // The one-monitor rows loop over the contexts without counting them, and a loop over an empty
    // list would pass. This count makes such a row fail.
    ASSERT_EQ(s.contexts().size(), 2u);
}

// Every video context has these values.
void ExpectVideos(ChannelSetup& s, double speed, bool muted, double volume)
{
    // Counted first, because the loop below checks nothing when there are no contexts.
    ASSERT_EQ(s.contexts().size(), 2u);
    for (const auto& c : s.contexts()) {
        // Adds the monitor index to a failure message, since both contexts go through the same
        // expectations.
        SCOPED_TRACE(c->monitorIndex);
        EXPECT_DOUBLE_EQ(c->playbackSpeed.load(), speed);
        EXPECT_EQ(c->muted.load(), muted);
        EXPECT_DOUBLE_EQ(c->volume.load(), volume);
    }
}

// Every method: defaults, reader kinds (int32 only for indices, int64 and double refused), error texts and
// their order, and the not-implemented answer for unknown or wrong-case names. Each row runs on a fresh host.
TEST(WallpaperChannel, EveryMethodAnswersItsReplyOrItsError)
{
    const std::string image = ChannelSetup::kImage;
    const std::string video = ChannelSetup::kVideo;
    // The simulated desktop has two monitors, so indices 0 and 1 are valid and 2 is the first one
    // past the end. A plain 1 makes a 32-bit value, std::int64_t{1} a 64-bit one and 1.0 a double;
    // as an index only the first is accepted. Rows with two bad arguments fix the order of the
    // checks: no path with index -4 must give the path error, not the index error. Negative
    // indices fail the argument check, while 2 or 7 pass it and fail later with another text.
    const std::vector<Row> rows = {
        {"setWallpaper without path", "setWallpaper", ValueMap{}, Error("No image path provided")},
        {"setWallpaper path of another kind", "setWallpaper", ValueMap{{"path", 5}}, Error("No image path provided")},
        {"setWallpaper", "setWallpaper", ValueMap{{"path", image}}, Ok()},
        {"setWallpaper refused by Windows", "setWallpaper", ValueMap{{"path", image}}, Error("SetWallpaper failed"),
         [](ChannelSetup& s) { s.session.desktop.wallpapers().setSetFailure(5); }},
        {"setVideoWallpaper without path", "setVideoWallpaper", Value(), Error("No video path provided")},
        {"setVideoWallpaper missing file", "setVideoWallpaper", ValueMap{{"path", "C:\\Videos\\gone.mp4"}},
         Error("Video wallpaper failed: File not found")},
        {"setVideoWallpaper", "setVideoWallpaper", ValueMap{{"path", video}}, Ok()},
        {"stopVideoWallpaper", "stopVideoWallpaper", Value(), Ok()},
        {"getMonitors", "getMonitors", ValueMap{{"ignored", 1}},
         Ok(ValueList{ValueMap{{"name", "\\\\.\\DISPLAY1"}, {"isPrimary", true}, {"width", 1920},
                               {"height", 1080}, {"left", 0}, {"top", 0}},
                      ValueMap{{"name", "\\\\.\\DISPLAY2"}, {"isPrimary", false}, {"width", 1280},
                               {"height", 1024}, {"left", 1920}, {"top", 0}}})},
        {"getCurrentWallpaper", "getCurrentWallpaper", Value(), Ok(Value("C:\\Pictures\\old.jpg")),
         [](ChannelSetup& s) { s.session.desktop.wallpapers().setCurrent(u"C:\\Pictures\\old.jpg"); }},
        {"getCurrentWallpaperMode", "getCurrentWallpaperMode", Value(), Ok(Value("Fit")),
         [](ChannelSetup& s) { s.session.desktop.registry().setString(platform::sim::kDesktopKey, u"WallpaperStyle", u"6"); }},
        {"setWallpaperMode without mode", "setWallpaperMode", ValueMap{}, Error("No mode provided")},
        {"setWallpaperMode", "setWallpaperMode", ValueMap{{"mode", "Fit"}}, Ok()},
        {"setVideoWallpaperMode without mode", "setVideoWallpaperMode", ValueMap{}, Error("No video mode provided")},
        {"setVideoWallpaperMode", "setVideoWallpaperMode", ValueMap{{"mode", "Fit"}}, Ok()},
        {"applyPerMonitorLayout no map", "applyPerMonitorLayout", ValueList{}, Error("Expected a map of arguments.")},
        {"applyPerMonitorLayout no layout", "applyPerMonitorLayout", ValueMap{}, Error("No 'layout' key provided")},
        {"applyPerMonitorLayout layout text", "applyPerMonitorLayout", ValueMap{{"layout", "x"}},
         Error("'layout' should be a list of configurations.")},
        {"applyPerMonitorLayout empty", "applyPerMonitorLayout", ValueMap{{"layout", ValueList{}}}, Ok()},
        {"setWallpaperForMonitor without path", "setWallpaperForMonitor", ValueMap{{"monitorIndex", -4}},
         Error("No image path provided")},
        {"setWallpaperForMonitor without index", "setWallpaperForMonitor", ValueMap{{"path", image}},
         Error("No valid monitorIndex provided")},
        {"setWallpaperForMonitor int64 index", "setWallpaperForMonitor",
         ValueMap{{"path", image}, {"monitorIndex", std::int64_t{1}}}, Error("No valid monitorIndex provided")},
        {"setWallpaperForMonitor double index", "setWallpaperForMonitor",
         ValueMap{{"path", image}, {"monitorIndex", 1.0}}, Error("No valid monitorIndex provided")},
        {"setWallpaperForMonitor index past the end", "setWallpaperForMonitor",
         ValueMap{{"path", image}, {"monitorIndex", 2}}, Error("SetWallpaperForMonitor failed")},
        {"setWallpaperForMonitor", "setWallpaperForMonitor", ValueMap{{"path", image}, {"monitorIndex", 1}}, Ok()},
        {"setStaticWallpaperForMonitor without path", "setStaticWallpaperForMonitor", ValueMap{},
         Error("No image path provided")},
        {"setStaticWallpaperForMonitor negative index", "setStaticWallpaperForMonitor",
         ValueMap{{"path", image}, {"monitorIndex", std::numeric_limits<std::int32_t>::min()}},
         Error("No valid monitorIndex provided")},
        {"setStaticWallpaperForMonitor no render windows", "setStaticWallpaperForMonitor",
         ValueMap{{"path", image}, {"monitorIndex", 0}}, Ok()},
        {"setStaticWallpaperForMonitor huge index", "setStaticWallpaperForMonitor",
         ValueMap{{"path", image}, {"monitorIndex", std::numeric_limits<std::int32_t>::max()}},
         Error("SetStaticWallpaperForMonitor failed")},
        {"setStaticWallpaperForMonitor with render windows", "setStaticWallpaperForMonitor",
         ValueMap{{"path", image}, {"monitorIndex", 7}},
         Error("Custom Static rendering failed: Monitor index out of range"), StartVideo},
        {"setVideoWallpaperForMonitor without path", "setVideoWallpaperForMonitor", ValueMap{{"monitorIndex", 1}},
         Error("No video path provided")},
        {"setVideoWallpaperForMonitor int64 index", "setVideoWallpaperForMonitor",
         ValueMap{{"path", video}, {"monitorIndex", std::int64_t{1}}}, Error("No valid monitorIndex provided")},
        {"setVideoWallpaperForMonitor out of range", "setVideoWallpaperForMonitor",
         ValueMap{{"path", video}, {"monitorIndex", 7}},
         Error("Video wallpaper for monitor failed: Monitor index out of range")},
        {"setVideoWallpaperForMonitor missing file", "setVideoWallpaperForMonitor",
         ValueMap{{"path", "C:\\Videos\\gone.mp4"}, {"monitorIndex", 1}},
         Error("Video wallpaper for monitor failed: File not found")},
        {"setVideoWallpaperForMonitor", "setVideoWallpaperForMonitor", ValueMap{{"path", video}, {"monitorIndex", 1}},
         Ok()},
        {"setVideoWallpaperForMonitor group with a negative member", "setVideoWallpaperForMonitor",
         ValueMap{{"path", video}, {"monitorIndex", 0}, {"monitorIndices", ValueList{0, -1}}},
         Error("No valid monitorIndex provided")},
        {"setVideoWallpaperForMonitor group past the monitors", "setVideoWallpaperForMonitor",
         ValueMap{{"path", video}, {"monitorIndex", 0}, {"monitorIndices", ValueList{0, 2}}},
         Error("Video wallpaper for monitor failed: Monitor index out of range")},
        {"setVideoWallpaperForMonitor group", "setVideoWallpaperForMonitor",
         ValueMap{{"path", video}, {"monitorIndex", 0}, {"monitorIndices", ValueList{0, 1}}}, Ok()},
        {"setLaunchOnStartup", "setLaunchOnStartup", ValueMap{{"enable", true}}, Ok()},
        {"setLaunchOnStartup key unopenable", "setLaunchOnStartup", ValueMap{{"enable", true}},
         Error("Failed to modify startup registry key"),
         [](ChannelSetup& s) { s.session.desktop.registry().setOpenFails(kRunKey, true); }},
        {"setMemoryLimit", "setMemoryLimit", ValueMap{{"limitMb", 512}}, Ok(Value(512))},
        {"setMemoryLimit empty map", "setMemoryLimit", ValueMap{}, Error("Parameter 'limitMb' not provided")},
        {"setMemoryLimit no map", "setMemoryLimit", Value(), Error("Invalid arguments")},
        {"setMemoryLimit int64", "setMemoryLimit", ValueMap{{"limitMb", std::int64_t{512}}},
         Error("Parameter 'limitMb' must be a 32-bit integer")},
        {"getVideoWallpaperState idle", "getVideoWallpaperState", Value(),
         Ok(ValueMap{{"active", false}, {"path", ""}, {"mode", ""}})},
        {"setWallpaperOffset without path", "setWallpaperOffset", ValueMap{{"offsetX", 10}},
         Error("No path provided for offset")},
        {"setWallpaperOffset", "setWallpaperOffset", ValueMap{{"path", image}, {"offsetX", 0}, {"offsetY", 0}},
         Ok()},
        {"setWallpaperOffset render fails", "setWallpaperOffset", ValueMap{{"path", image}, {"offsetX", 40}},
         Error("Failed to apply wallpaper offset"),
         [](ChannelSetup& s) { s.session.desktop.imaging().setSaveFails(true); }},
        {"getWallpaperOffset idle", "getWallpaperOffset", Value(), Ok(ValueMap{{"offsetX", 0}, {"offsetY", 0}})},
        {"setVideoSpeed", "setVideoSpeed", ValueMap{{"speed", 2}}, Ok(), StartAdjustedVideos,
         [](ChannelSetup& s) { ExpectVideos(s, 2.0, false, 0.5); }},
        {"setVideoMuted", "setVideoMuted", Value(), Ok(), StartAdjustedVideos,
         [](ChannelSetup& s) {
             // Speed 1.5 and volume 0.5 must survive, which shows that the call changed the muting
             // and nothing else.
             ExpectVideos(s, 1.5, true, 0.5); // "muted" defaults to true
             // The getter has to agree with the contexts, so the module reads back what is really
             // playing.
             EXPECT_EQ(s.module.call("getVideoMuted").result, Value(true));
         }},
        {"getVideoMuted", "getVideoMuted", Value(), Ok(Value(true))},
        {"setVideoVolume NaN", "setVideoVolume", ValueMap{{"volume", std::nan("")}}, Ok(), StartAdjustedVideos,
         [](ChannelSetup& s) {
             // The volume moves from 0.5 to 1.0, so a NaN counts as an absent volume. The speed
             // setter differs: there a NaN leaves the current speed alone, as NumbersAreReadByKind
             // expects.
             ExpectVideos(s, 1.5, false, 1.0); // not a number: the default
             EXPECT_EQ(s.module.call("getVideoVolume").result, Value(1.0));
         }},
        {"getVideoVolume", "getVideoVolume", Value(), Ok(Value(1.0))},
        {"setVideoMutedForMonitor index -1", "setVideoMutedForMonitor", ValueMap{{"monitorIndex", -1}}, Ok(),
         StartAdjustedVideos, [](ChannelSetup& s) { ExpectVideos(s, 1.5, false, 0.5); }},
        {"setVideoMutedForMonitor one monitor", "setVideoMutedForMonitor", ValueMap{{"monitorIndex", 1}}, Ok(),
         StartAdjustedVideos,
         [](ChannelSetup& s) {
             // Both contexts start unmuted, so context 1 must turn to true and context 0 must
             // still be false.
             for (const auto& c : s.contexts())
                 EXPECT_EQ(c->muted.load(), c->monitorIndex == 1) << "only monitor 1, muted by default";
         }},
        {"setVideoVolumeForMonitor not a map", "setVideoVolumeForMonitor", "not a map", Ok(), StartAdjustedVideos,
         [](ChannelSetup& s) { ExpectVideos(s, 1.5, false, 0.5); }},
        {"setVideoVolumeForMonitor one monitor", "setVideoVolumeForMonitor", ValueMap{{"monitorIndex", 0}}, Ok(),
         StartAdjustedVideos,
         [](ChannelSetup& s) {
             // Monitor 0 goes from 0.5 to the default 1.0, and monitor 1 keeps the 0.5 that
             // StartAdjustedVideos gave it.
             for (const auto& c : s.contexts())
                 EXPECT_DOUBLE_EQ(c->volume.load(), c->monitorIndex == 0 ? 1.0 : 0.5) << "volume defaults to 1.0";
         }},
        {"setWallpaperZoom without path", "setWallpaperZoom", ValueMap{{"zoom", 2.0}}, Error("No path provided for zoom")},
        {"setWallpaperZoom", "setWallpaperZoom", ValueMap{{"path", image}, {"zoom", 1.5}}, Ok()},
        {"setWallpaperZoom render fails", "setWallpaperZoom", ValueMap{{"path", image}, {"zoom", 1.5}},
         Error("Failed to apply wallpaper zoom"),
         [](ChannelSetup& s) { s.session.desktop.imaging().setSaveFails(true); }},
        {"getRealNativeWallpapers", "getRealNativeWallpapers", Value(), Ok(ValueMap{{0, "C:\\Pictures\\one.jpg"}, {1, ""}}),
         [](ChannelSetup& s) {
             // The reply numbers the monitors in device order, so a picture planted on devices[0]
             // must come back under key 0. The second device gets none and is still listed, with
             // an empty path under key 1.
             const auto devices = s.session.desktop.displays().deviceOrder();
             s.session.desktop.wallpapers().setDeviceWallpaper(devices[0].devicePath, u"C:\\Pictures\\one.jpg");
         }},
        {"unknown method", "setEverything", ValueMap{}, engine::MethodReply::notImplemented()},
        {"wrong letter case", "SetWallpaper", ValueMap{{"path", image}}, engine::MethodReply::notImplemented()},
        {"wrong letter case getter", "getmonitors", Value(), engine::MethodReply::notImplemented()},
    };
    for (const auto& row : rows) {
        // Names the row in failure messages; the line number alone would be the same for the whole
        // table.
        SCOPED_TRACE(row.name);
        // A setup per row keeps a planted failure, such as a registry key that cannot be opened,
        // from reaching the rows that follow.
        ChannelSetup s;
        // Calling an empty std::function throws, so rows without a hook have to be skipped here
        // and below.
        if (row.before)
            row.before(s);
        const auto reply = s.module.call(row.method, row.arguments);
        // Every part of the reply is compared whatever its kind, so a success must also match in
        // its error fields, and an error in its result.
        EXPECT_EQ(reply.kind, row.expected.kind);
        // Comparing the debug texts makes a mismatch in a nested list or map readable in the
        // failure output.
        EXPECT_EQ(engine::debugString(reply.result), engine::debugString(row.expected.result));
        EXPECT_EQ(reply.error.code, row.expected.error.code);
        EXPECT_EQ(reply.error.message, row.expected.error.message);
        EXPECT_EQ(engine::debugString(reply.error.details), engine::debugString(row.expected.error.details));
        // Runs on the same setup as the call, so it sees the state the call left and can make
        // further calls of its own.
        if (row.after)
            row.after(s);
    }
}

// A layout entry's readers keep the kinds apart as the top-level ones do: 64-bit integers and doubles are no
// index or offset, a 32-bit integer serves as a double, and any other kind gives the field's default.
TEST(WallpaperChannel, LayoutEntriesReadTheirFieldsByKind)
{
    // Each field holds something its reader refuses, and mostly a value that would show if it were
    // taken: index 1 would not give 0, offset 4 would not give 0, and isMuted 0 read as a flag
    // would give false. The volume is a double, but NaN is refused as well.
    const MonitorLayoutEntry defaults = ReadMonitorLayoutEntry(ValueMap{{"monitorIndex", std::int64_t{1}},
                                                                        {"type", 3},
                                                                        {"path", true},
                                                                        {"mode", Value()},
                                                                        {"zoom", std::int64_t{2}},
                                                                        {"offsetX", 1.0},
                                                                        {"offsetY", std::int64_t{4}},
                                                                        {"playbackSpeed", "2"},
                                                                        {"isMuted", 0},
                                                                        {"volume", std::nan("")}});
    // The default index 0 is also a real monitor, so the entry read does not tell a refused index
    // from a genuine 0. This differs from the single-monitor setters, which answer an unreadable
    // index with an error.
    EXPECT_EQ(defaults.monitorIndex, 0);
    EXPECT_EQ(defaults.type, "none");
    EXPECT_EQ(defaults.path, "");
    EXPECT_EQ(defaults.mode, "Stretch");
    EXPECT_DOUBLE_EQ(defaults.zoom, 1.0);
    EXPECT_EQ(defaults.offsetX, 0);
    EXPECT_EQ(defaults.offsetY, 0);
    EXPECT_DOUBLE_EQ(defaults.playbackSpeed, 1.0);
    // An integer 0 is not a boolean, so it does not unmute. An entry has to carry a real false for
    // the video to have sound.
    EXPECT_TRUE(defaults.isMuted);
    EXPECT_DOUBLE_EQ(defaults.volume, 1.0);

    // The same fields in kinds that are accepted, each with a value other than its default, so
    // that a field left unread would show.
    const MonitorLayoutEntry read = ReadMonitorLayoutEntry(ValueMap{{"monitorIndex", 1},
                                                                    {"type", "video"},
                                                                    {"path", "C:/v.mp4"},
                                                                    {"mode", "Fit"},
                                                                    {"zoom", 2},
                                                                    {"offsetX", -5},
                                                                    {"offsetY", 7},
                                                                    {"playbackSpeed", 1.5},
                                                                    {"isMuted", false},
                                                                    {"volume", 0.5}});
    EXPECT_EQ(read.monitorIndex, 1);
    EXPECT_EQ(read.type, "video");
    EXPECT_EQ(read.path, "C:/v.mp4");
    EXPECT_EQ(read.mode, "Fit");
    // Given as the 32-bit integer 2, which the reader of doubles widens to 2.0; the 64-bit 2 above
    // was refused.
    EXPECT_DOUBLE_EQ(read.zoom, 2.0);
    // Offsets keep their sign, unlike the monitor indices of the setters, where a negative number
    // is an error.
    EXPECT_EQ(read.offsetX, -5);
    EXPECT_EQ(read.offsetY, 7);
    EXPECT_DOUBLE_EQ(read.playbackSpeed, 1.5);
    EXPECT_FALSE(read.isMuted);
    EXPECT_DOUBLE_EQ(read.volume, 0.5);
}

// Counts all lines with the channel's prefix instead of only looking for the wanted ones, so a
// refused call that still writes a line is caught.
TEST(WallpaperChannel, LogLinesAreWrittenOnlyAfterTheChecksPass)
{
    ChannelSetup s;
    auto& debug = s.session.desktop.debug();
    // An empty path is refused like an absent one, so this call must leave no line.
    s.module.call("setWallpaper", ValueMap{{"path", ""}});
    s.module.call("setWallpaper", ValueMap{{"path", "C:\\Pictures\\beach.png"}});
    s.module.call("setStaticWallpaperForMonitor", ValueMap{{"path", "C:\\Pictures\\beach.png"}, {"monitorIndex", 1}});
    // Refused for want of a monitorIndex. Of the four calls in this batch only the middle two pass
    // their checks, hence the count of 2 below.
    s.module.call("setVideoWallpaperForMonitor", ValueMap{{"path", "C:\\Videos\\clip.mp4"}});
    // No mode was sent, so the line shows the method's own default: Stretch for setWallpaper, but
    // Fill for setStaticWallpaperForMonitor below.
    EXPECT_TRUE(debug.contains("[Channel] setWallpaper: C:\\Pictures\\beach.png mode=Stretch\n"));
    EXPECT_TRUE(
        debug.contains("[Channel] setStaticWallpaperForMonitor: idx=1 path=C:\\Pictures\\beach.png mode=Fill\n"));
    int channelLines = 0;
    // rfind with position 0 matches only at the start of a line, so it is a prefix test. Its true
    // or false is added as 1 or 0.
    for (const auto& line : debug.lines())
        channelLines += line.rfind("[Channel]", 0) == 0;
    EXPECT_EQ(channelLines, 2);

    // The empty path here and the index -1 in the next call are refused. The three calls after
    // them pass, which brings the total from 2 to 5.
    s.module.call("setVideoWallpaper", ValueMap{{"path", ""}, {"mode", "Fit"}});
    s.module.call("setWallpaperForMonitor", ValueMap{{"path", "C:\\Pictures\\beach.png"}, {"monitorIndex", -1}});
    s.module.call("setVideoWallpaper", ValueMap{{"path", "C:\\Videos\\clip.mp4"}, {"mode", "Fit"}});
    s.module.call("setVideoWallpaperForMonitor", ValueMap{{"path", "C:\\Videos\\clip.mp4"}, {"monitorIndex", 0}});
    s.module.call("setWallpaperForMonitor", ValueMap{{"path", "C:\\Pictures\\beach.png"}, {"monitorIndex", 1}});
    EXPECT_TRUE(debug.contains("[Channel] setVideoWallpaper: C:\\Videos\\clip.mp4 mode=Fit\n"));
    EXPECT_TRUE(debug.contains("[Channel] setVideoWallpaperForMonitor: idx=0 path=C:\\Videos\\clip.mp4\n"));
    EXPECT_TRUE(debug.contains("[Channel] setWallpaperForMonitor: idx=1 path=C:\\Pictures\\beach.png\n"));
    // The log still holds the lines of the first batch, so the count restarts at zero and goes
    // over all of it again.
    channelLines = 0;
    for (const auto& line : debug.lines())
        channelLines += line.rfind("[Channel]", 0) == 0;
    EXPECT_EQ(channelLines, 5);
}

// Without a "mode" the video methods play with "Fill", on all monitors and on one.
TEST(WallpaperChannel, VideoWithoutModePlaysWithFill)
{
    // The single-monitor call comes first, so that its one context can be checked before the call
    // for all monitors replaces it.
    ChannelSetup s;
    ASSERT_TRUE(
        s.module.call("setVideoWallpaperForMonitor", ValueMap{{"path", ChannelSetup::kVideo}, {"monitorIndex", 1}})
            .isSuccess());
    auto contexts = s.contexts();
    ASSERT_EQ(contexts.size(), 1u);
    EXPECT_EQ(contexts[0]->monitorIndex, 1);
    EXPECT_EQ(contexts[0]->mode, "Fill");

    // Monitor 1 already plays the video. Starting it everywhere must still end with two contexts,
    // not three.
    StartVideo(s);
    // Fetched again, because the local list still describes the state before the second start.
    contexts = s.contexts();
    ASSERT_EQ(contexts.size(), 2u);
    for (const auto& c : contexts)
        EXPECT_EQ(c->mode, "Fill");
}

// Pins down when each setter stops the running videos. setWallpaper does so before it looks at its
// arguments, so even a refused call ends them. setWallpaperForMonitor first checks its path and
// index, so a call refused there leaves them playing.
TEST(WallpaperChannel, SetWallpaperStopsRenderWindowsFirstButTheMonitorSetterOnlyAfterItsChecks)
{
    ChannelSetup s;
    StartVideo(s);
    ASSERT_FALSE(s.contexts().empty());
    // The call fails for want of a path, and yet the contexts are gone afterwards: the stop comes
    // ahead of the path check.
    EXPECT_EQ(s.module.call("setWallpaper", ValueMap{}).error.message, "No image path provided");
    EXPECT_TRUE(s.contexts().empty());

    // The refused call above stopped the videos, so they have to be started again for the second
    // half.
    StartVideo(s);
    EXPECT_EQ(s.module.call("setWallpaperForMonitor", ValueMap{{"path", "C:\\Pictures\\beach.png"}}).error.message,
              "No valid monitorIndex provided");
    EXPECT_EQ(s.contexts().size(), 2u);
    // Index 9 is not negative, so it passes the argument check, and the videos are stopped before
    // the setter finds that there is no such monitor. The error text is therefore that of the
    // setter, not the one about the argument.
    EXPECT_EQ(
        s.module.call("setWallpaperForMonitor", ValueMap{{"path", "C:\\Pictures\\beach.png"}, {"monitorIndex", 9}})
            .error.message,
        "SetWallpaperForMonitor failed");
    EXPECT_TRUE(s.contexts().empty());
}

// With nothing playing, a layout of still images goes two ways at once: the picture is set through
// the desktop's wallpaper interface, and an image window is made for the entry as well.
TEST(WallpaperChannel, PerMonitorLayoutOfStillImagesWithoutRenderWindowsSetsTheWallpaperAndMakesImageWindows)
{
    ChannelSetup s;
    auto& wallpapers = s.session.desktop.wallpapers();
    // Drops whatever was recorded before, so that only the calls made by the layout are examined.
    wallpapers.clearCalls();
    // Three entries, of which one yields a window. The "none" entry shows nothing, the text is
    // passed over without failing the call, and the extra "thumbnailUrl" key does no harm.
    const ValueList layout = {
        ValueMap{{"monitorIndex", 0}, {"type", "image"}, {"path", "C:/Pictures/beach.png"}, {"thumbnailUrl", "x"}},
        ValueMap{{"monitorIndex", 1}, {"type", "none"}},
        "skipped: not a map",
    };
    EXPECT_TRUE(s.module.call("applyPerMonitorLayout", ValueMap{{"layout", layout}}).isSuccess());
    bool deviceSet = false;
    // The trailing space in the prefix keeps calls whose names merely begin with SetWallpaper from
    // counting.
    for (const auto& call : wallpapers.calls())
        deviceSet |= call.rfind("SetWallpaper ", 0) == 0;
    EXPECT_TRUE(deviceSet);
    const auto contexts = s.contexts();
    ASSERT_EQ(contexts.size(), 1u);
    EXPECT_EQ(contexts[0]->type, "image");
    EXPECT_EQ(contexts[0]->monitorIndex, 0);
    EXPECT_EQ(contexts[0]->mode, "Stretch"); // an entry without "mode"

    // getVideoWallpaperState counts image windows too, with the first window's path and mode.
    const auto state = s.module.call("getVideoWallpaperState").result.get<ValueMap>();
    EXPECT_EQ(*state.find(std::string_view("active")), Value(true));
    // The layout gave the path with forward slashes; the state reports it with backslashes.
    EXPECT_EQ(*state.find(std::string_view("path")), Value("C:\\Pictures\\beach.png"));
    EXPECT_EQ(*state.find(std::string_view("mode")), Value("Stretch"));
}

TEST(WallpaperChannel, EmptyLayoutWithoutRenderWindowsAppliesAnEmptyStaticLayout)
{
    ChannelSetup s;
    auto& wallpapers = s.session.desktop.wallpapers();
    wallpapers.clearCalls();
    EXPECT_TRUE(s.module.call("applyPerMonitorLayout", ValueMap{{"layout", ValueList{}}}).isSuccess());
    // The whole list is compared, so an empty layout must set the position exactly once and must
    // not set a picture.
    EXPECT_EQ(wallpapers.calls(), std::vector<std::string>{"SetPosition 4"});
    EXPECT_TRUE(s.contexts().empty());
}

// Once render windows exist, an empty layout means keep and re-attach them, while a layout with
// entries replaces what is shown. Neither the empty layout here nor the re-attaching may reach the
// desktop's own wallpaper.
TEST(WallpaperChannel, LayoutWithRenderWindowsKeepsThemAndReattachesWithoutTouchingWindowsWallpaper)
{
    ChannelSetup s;
    StartVideo(s);
    const auto before = s.contexts();
    ASSERT_EQ(before.size(), 2u);
    auto& windows = s.session.desktop.windows();
    // One window is hidden on purpose, so that its being visible after the call proves that the
    // layout showed it again.
    windows.showWindow(before[0]->window, platform::ShowCommand::Hide);
    auto& wallpapers = s.session.desktop.wallpapers();
    wallpapers.clearCalls();

    EXPECT_TRUE(s.module.call("applyPerMonitorLayout", ValueMap{{"layout", ValueList{}}}).isSuccess());
    // The same contexts in the same order as before, not merely the same number of them.
    EXPECT_EQ(s.contexts(), before);                   // nothing created or stopped
    EXPECT_TRUE(windows.isVisible(before[0]->window)); // re-attached and shown again
    // The same empty layout without render windows records a position call, so this list tells the
    // two branches apart.
    EXPECT_TRUE(wallpapers.calls().empty());

    // A video entry whose "isMuted" is an integer is muted (the default); "volume" 3.0 is clamped.
    const ValueList layout = {ValueMap{{"monitorIndex", 1},
                                       {"type", "video"},
                                       {"path", "C:/Videos/clip.mp4"},
                                       {"isMuted", 0},
                                       {"volume", 3.0},
                                       {"playbackSpeed", -2.0}}};
    EXPECT_TRUE(s.module.call("applyPerMonitorLayout", ValueMap{{"layout", layout}}).isSuccess());
    const auto after = s.contexts();
    // Two videos were playing and the layout names only monitor 1, so the one on monitor 0 must be
    // gone.
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0]->monitorIndex, 1);
    EXPECT_TRUE(after[0]->muted.load());
    EXPECT_DOUBLE_EQ(after[0]->volume.load(), 1.0);
    // A speed of -2.0 has no use for playback and ends as the normal 1.0, though the value was a
    // proper double.
    EXPECT_DOUBLE_EQ(after[0]->playbackSpeed.load(), 1.0);
}

// Checks whole replies, with their field names and nesting, since the module reads them by key.
// The second monitor's left of 1920 equals the width of the first, as positions are those of the
// joint desktop.
TEST(WallpaperChannel, GettersReplyInTheirShapes)
{
    ChannelSetup s;
    const auto monitors = s.module.call("getMonitors").result;
    EXPECT_EQ(engine::debugString(monitors),
              engine::debugString(ValueList{
                  ValueMap{{"name", "\\\\.\\DISPLAY1"},
                           {"isPrimary", true},
                           {"width", 1920},
                           {"height", 1080},
                           {"left", 0},
                           {"top", 0}},
                  ValueMap{{"name", "\\\\.\\DISPLAY2"},
                           {"isPrimary", false},
                           {"width", 1280},
                           {"height", 1024},
                           {"left", 1920},
                           {"top", 0}},
              }));

    auto& wallpapers = s.session.desktop.wallpapers();
    const auto devices = s.session.desktop.displays().deviceOrder();
    wallpapers.setDeviceWallpaper(devices[0].devicePath, u"C:\\Pictures\\one.jpg");
    // An empty path is set outright, to show that a monitor without a picture stays in the reply
    // instead of being dropped.
    wallpapers.setDeviceWallpaper(devices[1].devicePath, u"");
    const auto natives = s.module.call("getRealNativeWallpapers").result;
    // Has to stop the test on failure, because get<ValueMap>() below relies on the value being a
    // map.
    ASSERT_TRUE(natives.is<ValueMap>());
    EXPECT_EQ(engine::debugString(natives), engine::debugString(ValueMap{{0, "C:\\Pictures\\one.jpg"}, {1, ""}}));
    // The keys must be 32-bit integers, the one kind the index readers accept, so the module can
    // send a key back as a monitorIndex.
    for (const auto& [key, value] : natives.get<ValueMap>())
        EXPECT_EQ(key.kind(), engine::ValueKind::Int32);
}

// A desktop that lost the pictures of an earlier run answers with its own error code, never with defaults that
// would read as a desktop the user changed elsewhere.
TEST(WallpaperChannel, ADesktopThatForgotItsPicturesSaysSo)
{
    ChannelSetup s;
    auto& wallpapers = s.session.desktop.wallpapers();
    wallpapers.setLostSavedPictures(true);
    const auto forgot = s.module.call("getRealNativeWallpapers");
    // The error code checked next has a meaning only in an error reply, so the kind is asserted
    // first.
    ASSERT_EQ(forgot.kind, engine::MethodReply::Kind::Error);
    EXPECT_EQ(forgot.error.code, "DESKTOP_FORGOT");
    // Clearing the state makes the same call succeed, so the error follows the desktop's present
    // state and does not stick.
    wallpapers.setLostSavedPictures(false);
    EXPECT_TRUE(s.module.call("getRealNativeWallpapers").isSuccess());
}

// Walks the speed, volume and muting of two live videos through accepted, refused and out-of-range
// values. Each step starts from the value the one before it left.
TEST(WallpaperChannel, NumbersAreReadByKind)
{
    ChannelSetup s;
    StartVideo(s);
    // A 32-bit integer is taken as a double, so 2 gives 2.0. That leaves a speed other than the
    // default for the next two steps.
    EXPECT_TRUE(s.module.call("setVideoSpeed", ValueMap{{"speed", 2}}).isSuccess());
    for (const auto& c : s.contexts())
        EXPECT_DOUBLE_EQ(c->playbackSpeed.load(), 2.0);
    EXPECT_TRUE(s.module.call("setVideoSpeed", ValueMap{{"speed", std::nan("")}}).isSuccess()); // ignored
    for (const auto& c : s.contexts())
        EXPECT_DOUBLE_EQ(c->playbackSpeed.load(), 2.0);
    // A 64-bit integer is refused as a kind and the default 1.0 is applied, so the speed drops
    // from 2.0. A NaN, by contrast, left the 2.0 untouched.
    EXPECT_TRUE(s.module.call("setVideoSpeed", ValueMap{{"speed", std::int64_t{3}}}).isSuccess()); // default 1.0
    for (const auto& c : s.contexts())
        EXPECT_DOUBLE_EQ(c->playbackSpeed.load(), 1.0);

    // 3.0 is above the top of the volume range and is held to 1.0.
    s.module.call("setVideoVolume", ValueMap{{"volume", 3.0}});
    EXPECT_EQ(s.module.call("getVideoVolume").result, Value(1.0));
    s.module.call("setVideoVolume", ValueMap{{"volume", std::numeric_limits<double>::infinity()}});
    EXPECT_EQ(s.module.call("getVideoVolume").result, Value(1.0));
    // Unmutes both videos, so that muting only monitor 1 below makes a visible difference between
    // them.
    s.module.call("setVideoMuted", ValueMap{{"muted", false}});
    EXPECT_EQ(s.module.call("getVideoMuted").result, Value(false));

    s.module.call("setVideoVolumeForMonitor", ValueMap{{"monitorIndex", 1}, {"volume", 0.25}});
    s.module.call("setVideoMutedForMonitor", ValueMap{{"monitorIndex", 1}, {"muted", true}});
    // Monitor 1 must be muted at 0.25, while monitor 0 keeps the values for all monitors: unmuted
    // at 1.0.
    for (const auto& c : s.contexts()) {
        EXPECT_EQ(c->muted.load(), c->monitorIndex == 1);
        EXPECT_DOUBLE_EQ(c->volume.load(), c->monitorIndex == 1 ? 0.25 : 1.0);
    }
}

// Offset and zoom are stored before the path is looked at, so a call that fails for want of a path
// still changes what the handler remembers. Moving the path check ahead of the storing would break
// this.
TEST(WallpaperChannel, OffsetAndZoomAreRememberedBeforeThePathCheck)
{
    ChannelSetup s;
    // No offset and no zoom: the mode is applied and the picture itself set, nothing rendered.
    ASSERT_TRUE(s.module
                    .call("setWallpaperOffset",
                          ValueMap{{"path", ChannelSetup::kImage}, {"offsetX", 0}, {"offsetY", 0}, {"mode", "Fit"}})
                    .isSuccess());
    // Read back through the channel: the mode sent along with the zero offset became the desktop's
    // mode.
    EXPECT_EQ(s.module.call("getCurrentWallpaperMode").result, Value("Fit"));
    EXPECT_EQ(s.module.call("getCurrentWallpaper").result, Value("C:\\Pictures\\beach.png"));
    // Refused for want of a path, but 30 and -20 must be remembered all the same.
    EXPECT_FALSE(s.module.call("setWallpaperOffset", ValueMap{{"offsetX", 30}, {"offsetY", -20}}).isSuccess());
    EXPECT_EQ(s.channel->handler().rememberedOffset().offsetX, 30);
    EXPECT_EQ(s.channel->handler().rememberedOffset().offsetY, -20);
    EXPECT_FALSE(s.module.call("setWallpaperZoom", ValueMap{{"zoom", 2.5}}).isSuccess());
    EXPECT_DOUBLE_EQ(s.channel->handler().rememberedZoom(), 2.5);
    // A zoom that is not a number keeps its default; one past any use is held to a safe range.
    s.module.call("setWallpaperZoom", ValueMap{{"zoom", std::nan("")}});
    // The NaN replaces the remembered 2.5 with the default 1.0; it does not leave the old zoom
    // standing.
    EXPECT_DOUBLE_EQ(s.channel->handler().rememberedZoom(), 1.0);
    s.module.call("setWallpaperZoom", ValueMap{{"zoom", 1e300}});
    // 1e300 is finite but far past the limit, so it is cut to the upper bound of 100.
    EXPECT_DOUBLE_EQ(s.channel->handler().rememberedZoom(), 100.0);

    // With video windows the offset goes to them, without the path check.
    StartVideo(s);
    EXPECT_TRUE(
        s.module.call("setWallpaperOffset", ValueMap{{"offsetX", 12}, {"offsetY", 4}, {"isVideo", true}}).isSuccess());
    // The getter returns the new 12 and 4, not the 30 and -20 remembered earlier in the test.
    EXPECT_EQ(engine::debugString(s.module.call("getWallpaperOffset").result),
              engine::debugString(ValueMap{{"offsetX", 12}, {"offsetY", 4}}));
}

TEST(WallpaperChannel, OffsetAndZoomOfAPictureShownInImageWindowsReachTheScreen)
{
    // Image windows would hide the desktop's own, offset picture; those of another picture stay.
    for (const char* method : {"setWallpaperOffset", "setWallpaperZoom"}) {
        SCOPED_TRACE(method);
        // A new setup for each method, because the first call takes away an image window that the
        // second one needs.
        ChannelSetup s;
        QImage other(32, 32, QImage::Format_RGB32);
        other.fill(Qt::blue);
        // The second picture has to exist in the simulated file store, or its window could not be
        // made.
        s.session.desktop.files().writeImage(u"C:\\Pictures\\other.png", other, "PNG");
        const ValueList layout = {
            ValueMap{{"monitorIndex", 0}, {"type", "image"}, {"path", ChannelSetup::kImage}, {"mode", "Stretch"}},
            ValueMap{{"monitorIndex", 1}, {"type", "image"}, {"path", "C:/Pictures/other.png"}, {"mode", "Fill"}},
        };
        ASSERT_TRUE(s.module.call("applyPerMonitorLayout", ValueMap{{"layout", layout}}).isSuccess());
        ASSERT_EQ(s.contexts().size(), 2u);
        // Both methods get the same arguments, with an offset and a zoom at once, so one set of
        // expectations serves for either.
        ASSERT_TRUE(s.module
                        .call(method,
                              ValueMap{{"path", ChannelSetup::kImage},
                                       {"mode", "Stretch"},
                                       {"offsetX", 40},
                                       {"offsetY", 0},
                                       {"zoom", 1.5}})
                        .isSuccess());
        // Only the window that showed the adjusted picture, on monitor 0, may go. The window with
        // the other picture on monitor 1 stays.
        const auto left = s.contexts();
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(left[0]->monitorIndex, 1);
        // The desktop now shows a rendered copy, known by its file name, and not the picture that
        // was passed in.
        EXPECT_NE(s.module.call("getCurrentWallpaper").result.get<std::string>().find("dkl_offset_wallpaper"),
                  std::string::npos);
    }
}

// A picture and its mode are drawn once, in the mode; a refused picture leaves the mode's values as they were.
TEST(WallpaperChannel, APictureIsSetOnceInItsMode)
{
    ChannelSetup s;
    auto& wallpapers = s.session.desktop.wallpapers();
    auto& registry = s.session.desktop.registry();
    constexpr std::u16string_view desktop = u"Control Panel\\Desktop";
    wallpapers.clearCalls();
    ASSERT_TRUE(s.module.call("setWallpaper", ValueMap{{"path", ChannelSetup::kImage}, {"mode", "Fit"}}).isSuccess());
    // An exact match, so setting the mode must not cause a second call that would draw the picture
    // twice.
    EXPECT_EQ(wallpapers.calls(), std::vector<std::string>{"SPI set C:\\Pictures\\beach.png"});
    // Fit is stored as style "6", the same value the table plants to make getCurrentWallpaperMode
    // answer "Fit".
    EXPECT_EQ(registry.string(desktop, u"WallpaperStyle"), u"6");

    // From here on setting a picture fails, while the registry can still be written. Mode values
    // written too early and not put back would therefore show below.
    wallpapers.setSetFailure(5);
    EXPECT_FALSE(s.module.call("setWallpaper", ValueMap{{"path", ChannelSetup::kImage}, {"mode", "Tile"}}).isSuccess());
    // Still the "6" of the earlier Fit, although the refused call asked for Tile.
    EXPECT_EQ(registry.string(desktop, u"WallpaperStyle"), u"6");
    EXPECT_EQ(registry.string(desktop, u"TileWallpaper"), u"0");
}

// A merged group that leaves a monitor out: its still spans the members' box only, and what plays or shows on
// the other monitor stays.
TEST(WallpaperChannel, AStillOrItsZoomOnAGroupSpansOnlyTheMembers)
{
    // Red left half, blue right half, the aspect of the group's box (3200 x 1080): the red ends at x = 1600.
    // Spanned over the whole desktop (4480 wide) it would end at 2240, on monitor 1.
    QImage halves(320, 108, QImage::Format_RGB32);
    halves.fill(Qt::blue);
    // Paints columns 0 to 159 of 320 red, so the colour changes exactly halfway. Stretched over
    // the group's 3200 pixels, the change falls at 1600.
    for (int y = 0; y < 108; ++y)
        for (int x = 0; x < 160; ++x)
            halves.setPixel(x, y, qRgb(255, 0, 0));
    QImage green(16, 16, QImage::Format_RGB32);
    green.fill(Qt::green);
    const ValueList group{0, 1};
    // Runs once with a still and once with a video on the third monitor, since the two are kept
    // there by different means.
    for (const bool videoOutside : {false, true}) {
        SCOPED_TRACE(videoOutside ? "a video on the third monitor" : "a picture on the third monitor");
        ChannelSetup s;
        auto& desk = s.session.desktop;
        // Placed right after the first two monitors, whose widths of 1920 and 1280 add up to 3200.
        // The whole desktop is then 4480 wide.
        desk.displays().addMonitor({3200, 0, 4480, 1024}, false);
        desk.files().writeImage(u"C:\\Pictures\\halves.png", halves, "PNG");
        desk.files().writeImage(u"C:\\Pictures\\green.png", green, "PNG");
        const ValueMap outside{{"path", videoOutside ? ChannelSetup::kVideo : "C:/Pictures/green.png"},
                               {"monitorIndex", 2}};
        // The third monitor gets its content first, so that the group calls below have something
        // they could wrongly replace.
        ASSERT_TRUE(
            s.module.call(videoOutside ? "setVideoWallpaperForMonitor" : "setStaticWallpaperForMonitor", outside)
                .isSuccess());

        // Without a group setWallpaper stops every render window; with "monitorIndices" it may
        // touch only the members, so a video on monitor 2 has to survive.
        ASSERT_TRUE(
            s.module
                .call("setWallpaper",
                      ValueMap{{"path", "C:/Pictures/halves.png"}, {"mode", "Stretch"}, {"monitorIndices", group}})
                .isSuccess());
        // A zoom of 1.0 changes nothing in the picture, but the call renders anew, and it too must
        // keep to the group's box.
        ASSERT_TRUE(s.module
                        .call("setWallpaperZoom",
                              ValueMap{{"path", "C:/Pictures/halves.png"},
                                       {"mode", "Stretch"},
                                       {"zoom", 1.0},
                                       {"isVideo", false},
                                       {"monitorIndices", group}})
                        .isSuccess());

        // What each member shows: its own bitmap, or the bitmap of the image window over it.
        std::map<std::int32_t, std::u16string> shown;
        // The desktop's own pictures are entered first and those of image windows afterwards,
        // because a window covers the desktop and its picture is the one seen.
        for (const auto& [index, path] : s.session.engines.still().GetRealMonitorsWallpapers())
            shown[index] = Utf8ToWide(path);
        int videos = 0;
        for (const auto& c : s.contexts()) {
            // Counts a video only if it shows on monitor 2 and on neither member, so a video
            // spread over the group would not pass.
            if (c->type == "image")
                shown[c->monitorIndex] = c->path;
            else
                videos += c->showsPosition(2) && !c->showsPosition(0) && !c->showsPosition(1);
        }
        const auto pixel = [&](std::int32_t monitor, int x, int y) {
            // shown[monitor] gives an empty path when nothing was recorded for that monitor, and
            // the image then fails to load. The zero pixel returned for it has no alpha and so
            // equals none of the opaque colours expected below.
            const QImage bitmap(QString::fromStdString(desk.files().localPath(shown[monitor])));
            return bitmap.isNull() ? QRgb(0) : bitmap.pixel(x, y);
        };
        // The probes lie on both sides of x = 1600: 1500 is red and 1700 is blue. On monitor 1, x
        // = 100 is 1920 + 100 = 2020 on the desktop, blue as well. Spread over all three monitors
        // the red would reach 2240, and the last two probes would be red.
        EXPECT_EQ(pixel(0, 1500, 540), qRgb(255, 0, 0));
        EXPECT_EQ(pixel(0, 1700, 540), qRgb(0, 0, 255));
        EXPECT_EQ(pixel(1, 100, 540), qRgb(0, 0, 255));
        if (videoOutside) {
            EXPECT_EQ(videos, 1);
        } else {
            EXPECT_EQ(shown[2], u"C:\\Pictures\\green.png");
        }
    }
}

// The zoom and offsets of a video on a group reach the group's player only.
TEST(WallpaperChannel, AVideoZoomOnAGroupLeavesTheOtherVideosAlone)
{
    ChannelSetup s;
    s.session.desktop.displays().addMonitor({3200, 0, 4480, 1024}, false);
    // Monitors 0 and 1 share one player here, so together with the third monitor's video there are
    // two contexts for three monitors.
    ASSERT_TRUE(s.module
                    .call("setVideoWallpaperForMonitor",
                          ValueMap{{"path", ChannelSetup::kVideo},
                                   {"monitorIndex", 0},
                                   {"monitorIndices", ValueList{0, 1}},
                                   {"mode", "Stretch"}})
                    .isSuccess());
    ASSERT_TRUE(
        s.module.call("setVideoWallpaperForMonitor", ValueMap{{"path", ChannelSetup::kVideo}, {"monitorIndex", 2}})
            .isSuccess());
    ASSERT_EQ(s.contexts().size(), 2u);
    // Sent without a path: with "isVideo" set and videos playing, the zoom goes to the players.
    ASSERT_TRUE(
        s.module
            .call("setWallpaperZoom", ValueMap{{"zoom", 2.0}, {"isVideo", true}, {"monitorIndices", ValueList{0, 1}}})
            .isSuccess());
    ASSERT_TRUE(
        s.module
            .call("setWallpaperOffset",
                  ValueMap{{"offsetX", 30}, {"offsetY", 0}, {"isVideo", true}, {"monitorIndices", ValueList{0, 1}}})
            .isSuccess());
    for (const auto& c : s.contexts()) {
        // The group's one context shows on monitor 0 and the other does not, so this tells them
        // apart.
        const bool member = c->showsPosition(0);
        SCOPED_TRACE(member ? "the group's video" : "the third monitor's video");
        // Zoom and offsets are plain fields read under the context's lock, unlike speed, muting
        // and volume, which are read with load().
        std::lock_guard lock(c->layoutLock);
        EXPECT_DOUBLE_EQ(c->zoom, member ? 2.0 : 1.0);
        EXPECT_EQ(c->offsetX, member ? 30 : 0);
    }
}

TEST(WallpaperChannel, LaunchOnStartupWritesTheQuotedPathAndDeletes)
{
    ChannelSetup s;
    auto& registry = s.session.desktop.registry();
    EXPECT_TRUE(s.module.call("setLaunchOnStartup", ValueMap{{"enable", true}}).isSuccess());
    // The path holds a space, in "Program Files", so the quotes must be part of the stored value
    // for the command to be read as one program.
    EXPECT_EQ(registry.string(kRunKey, u"Dusklane"), u"\"C:\\Program Files\\Dusklane\\dusklane.exe\"");
    EXPECT_TRUE(s.module.call("setLaunchOnStartup", ValueMap{{"enable", false}}).isSuccess());
    EXPECT_FALSE(registry.hasValue(kRunKey, u"Dusklane"));
    // The value is already gone, and deleting it once more still counts as success, so switching
    // off can be repeated.
    EXPECT_TRUE(s.module.call("setLaunchOnStartup", ValueMap{{"enable", false}}).isSuccess());
    EXPECT_TRUE(s.module.call("setLaunchOnStartup", ValueMap{}).isSuccess()); // "enable" defaults to false

    // Without the program's path nothing is written, and the failure is reported.
    s.session.startup.setModuleFileName(std::nullopt);
    EXPECT_EQ(s.module.call("setLaunchOnStartup", ValueMap{{"enable", true}}).error.message,
              "Failed to modify startup registry key");
    // The value was deleted earlier, so its absence shows that the failed call did not leave an
    // empty or partial entry.
    EXPECT_FALSE(registry.hasValue(kRunKey, u"Dusklane"));
}

} // namespace
} // namespace host::testing
