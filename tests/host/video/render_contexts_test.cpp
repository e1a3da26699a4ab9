/*
 * Drives the engine's public calls on a simulated desktop with two monitors, primary at position 0
 * and left at position 1, and checks which contexts, windows and players result. Contexts are
 * compared by pointer: the same pointer means that a player was kept, another one that it was
 * restarted. Starts and layouts change the context list at once, while playback goes on in other
 * threads, so tests wait before they read a player's state. Some tests add a third monitor, resize
 * one, or stop while a thread hangs, and the last ones check the stacking order of the windows.
 */
#include "video_fixture.h"

namespace host::testing {
namespace {

using platform::sim::SimMediaStep;

// Adds a lookup by position and a builder for layout entries to the shared fixture.
class RenderContextsTest : public VideoFixture {
protected:
    // Matches only the context's own index. A window spanning positions 0 and 2 has index 0, so
    // asking for 2 gives null unless another context has that index.
    static VideoPlayerContextPtr onMonitor(const std::vector<VideoPlayerContextPtr>& list, int monitor)
    {
        for (const auto& c : list)
            if (c->monitorIndex == monitor)
                return c;
        return nullptr;
    }
    // Sets only what picks the wallpaper; speed, sound, zoom and offsets keep the defaults of the
    // entry type until a test changes them.
    MonitorLayoutEntry entry(int monitor, std::string type, std::string path, std::string mode = "Fill")
    {
        MonitorLayoutEntry e;
        e.monitorIndex = monitor;
        e.type = std::move(type);
        e.path = std::move(path);
        e.mode = std::move(mode);
        return e;
    }
};

TEST_F(RenderContextsTest, AllMonitorsFillAndStretch)
{
    engine.SetVideoMutedAll(false); // the global switch does not reach new contexts
    engine.SetVideoVolumeAll(0.3);
    // "Stretch" is one picture over the whole canvas: one window and one player, not one per monitor each
    // drawing the whole canvas under the others.
    struct Case {
        const char* mode;
        std::vector<Rect> windows; // screen rectangles, one per context
    } cases[] = {
        {"Fill", {kPrimary, kLeft}},
        {"Stretch", {kVirtual}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_EQ(engine.StartVideoOnAllMonitors(kVideo, c.mode), "");
        auto list = contexts();
        ASSERT_EQ(list.size(), c.windows.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            // The index is the position in the monitor list; the one context that spans the canvas
            // takes 0.
            EXPECT_EQ(list[i]->monitorIndex, int(i));
            EXPECT_EQ(sim.windows().windowRect(list[i]->window), c.windows[i]);
            EXPECT_EQ(list[i]->path, kVideoWide) << "slashes normalised";
            EXPECT_TRUE(list[i]->muted);
            EXPECT_EQ(list[i]->volume, 1.0);
        }
        ASSERT_TRUE(allPlaying());
        EXPECT_EQ(engine.GetActiveVideoPath(), "C:\\Videos\\clip.mp4");
        EXPECT_EQ(engine.GetActiveVideoMode(), c.mode);
    }
    // The global values are remembered even though the contexts above started muted and at full
    // volume.
    EXPECT_FALSE(engine.GetGlobalVideoMuted());
    EXPECT_EQ(engine.GetGlobalVideoVolume(), 0.3);
}

// Starting on all monitors stops what runs before it checks anything, so a failed start leaves the
// desktop empty. A start on one monitor checks its position and file first and leaves the others
// alone.
TEST_F(RenderContextsTest, StartErrorsAndWhatTheyLeave)
{
    ASSERT_EQ(engine.StartVideoOnAllMonitors(kVideo, "Fill"), "");
    EXPECT_EQ(engine.StartVideoOnAllMonitors("C:\\Videos\\missing.mp4", "Fill"), "File not found");
    EXPECT_FALSE(engine.HasRenderWindows()) << "the stop came first";
    EXPECT_EQ(sim.windows().windowCount(u"DklVideoWallpaperClass"), 0u);

    // Lets one window be made and fails the next, so the first monitor's window already exists
    // when the start fails and has to be taken down again. -1 switches the failure off.
    sim.windows().failCreateWindowAfter(1);
    EXPECT_EQ(engine.StartVideoOnAllMonitors(kVideo, "Fill"), "CreateWindow failed");
    EXPECT_FALSE(engine.HasRenderWindows());
    sim.windows().failCreateWindowAfter(-1);

    // The same cause gives two messages: the start on all monitors only sees that nothing was
    // created, the start on one monitor names the thread.
    sim.process().failThreadStarts(true);
    EXPECT_EQ(engine.StartVideoOnAllMonitors(kVideo, "Fill"), "No render windows created");
    EXPECT_EQ(engine.StartRenderWindowForMonitor(0, kVideo, "Fill", "video"), "Fail start thread");
    sim.process().failThreadStarts(false);

    ASSERT_EQ(engine.StartRenderWindowForMonitor(0, kVideo, "", "video"), "");
    EXPECT_EQ(engine.GetActiveVideoMode(), "Fill") << "an empty mode is Fill";
    struct Case {
        int position;
        const char* path;
        const char* error;
    } cases[] = {
        {5, kVideo, "Monitor index out of range"},
        {-1, kVideo, "Monitor index out of range"},
        {1, "C:\\Videos\\missing.mp4", "File not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(engine.StartRenderWindowForMonitor(c.position, c.path, "Fill", "video"), c.error);
        EXPECT_EQ(contexts().size(), 1u) << "position 0 keeps its window";
    }
    sim.displays().failAfterReads(left, 1); // readable while listed, not when read again
    EXPECT_EQ(engine.StartRenderWindowForMonitor(1, kVideo, "Fill", "video"), "GetMonitorInfo failed");
}

// A merged group of the primary and a third monitor: one window over the group's bounding rectangle, seen over
// the members only, one player; the left monitor keeps its own video; the members' own setters reach the spanning player; a layout
// that still wants the video on every member keeps it, one that breaks the group replaces it.
TEST_F(RenderContextsTest, AVideoOnAMergedGroupSpansItsBoundingRectangle)
{
    // 1280 x 1024, directly to the right of the primary. The group's box is as wide as both, 1920
    // + 1280 = 3200, and as high as the taller one, 1080.
    const Rect right{1920, 0, 3200, 1024};
    sim.displays().addMonitor(right, right, false, u"\\\\.\\DISPLAY3");
    ASSERT_EQ(engine.StartRenderWindowForMonitor(1, kOtherVideo, "Fill", "video"), "");
    ASSERT_EQ(engine.StartRenderWindowForMonitor(2, kOtherVideo, "Fill", "video"), "");
    ASSERT_EQ(engine.StartVideoOnMonitorGroup({0, 2}, kVideo, "Stretch"), "");
    auto list = contexts();
    ASSERT_EQ(list.size(), 2u) << "monitor 2's own video gave way to the group's";
    // A group is listed under its first member, here position 0.
    const auto group = onMonitor(list, 0);
    ASSERT_TRUE(group);
    EXPECT_EQ(sim.windows().windowRect(group->window), (Rect{0, 0, 3200, 1080}));
    // Seen over the members only: the box takes in the strip below the shorter monitor.
    EXPECT_EQ(sim.windows().windowRegion(group->window),
              (std::vector<Rect>{{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}}));
    EXPECT_EQ(group->spannedPositions, (std::vector<std::int32_t>{0, 2}));
    EXPECT_EQ(onMonitor(list, 1)->path, u"C:\\Videos\\other.mp4");
    ASSERT_TRUE(allPlaying());

    // No context has index 2 any more, so the setter has to find the player through the positions
    // it spans.
    engine.SetMonitorVideoMuted(2, false);
    EXPECT_FALSE(engineOf(group)->muted());
    engine.SetMonitorVideoVolume(2, 0.4);
    EXPECT_EQ(engineOf(group)->volume(), 0.4);

    engine.ReconcileRenderWindows(
        {entry(0, "video", kVideo, "Stretch"), entry(1, "video", kOtherVideo), entry(2, "video", kVideo, "Stretch")});
    ASSERT_EQ(contexts().size(), 2u);
    EXPECT_EQ(onMonitor(contexts(), 0), group) << "kept, not restarted";
    // Position 2 now wants a picture, so the group's window cannot stay and position 0 gets a new
    // context of its own. Position 1 has no entry in this layout, so its video goes too: two
    // contexts remain.
    engine.ReconcileRenderWindows({entry(0, "video", kVideo, "Stretch"), entry(2, "image", kImage)});
    list = contexts();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_NE(onMonitor(list, 0), group);
    EXPECT_EQ(sim.windows().windowRect(onMonitor(list, 0)->window), kPrimary);
    EXPECT_EQ(onMonitor(list, 2)->type, "image");
}

// Merging some of the monitors puts one video over the whole canvas, then each monitor outside the group gets its
// own wallpaper: the canvas gives way on that monitor only and goes on over the group, the same player.
TEST_F(RenderContextsTest, AMonitorGivenItsOwnVideoLeavesTheCanvasOverTheOthers)
{
    const Rect right{1920, 0, 3200, 1024};
    sim.displays().addMonitor(right, right, false, u"\\\\.\\DISPLAY3");
    ASSERT_EQ(engine.StartVideoOnAllMonitors(kVideo, "Stretch"), "");
    // The canvas covers all three monitors at first, from -1920 to 3200. The pointer is kept to
    // show that the same player goes on after each monitor leaves.
    const auto canvas = contexts().front();
    ASSERT_EQ(engine.StartRenderWindowForMonitor(2, kOtherVideo, "Fill", "video"), "");
    auto list = contexts();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(onMonitor(list, 0), canvas) << "kept, not restarted";
    // Without position 2 the box shrinks to the primary and left monitors, -1920 to 1920, which is
    // the fixture's own canvas.
    EXPECT_EQ(sim.windows().windowRect(canvas->window), kVirtual);
    EXPECT_FALSE(canvas->showsPosition(2));
    EXPECT_EQ(sim.windows().windowRect(onMonitor(list, 2)->window), right);
    EXPECT_EQ(onMonitor(list, 2)->path, u"C:\\Videos\\other.mp4");

    // Then monitor 1 too: the canvas is left on monitor 0 alone.
    ASSERT_EQ(engine.StartRenderWindowForMonitor(1, kOtherVideo, "Fill", "video"), "");
    list = contexts();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(onMonitor(list, 0), canvas);
    EXPECT_EQ(sim.windows().windowRect(canvas->window), kPrimary);
    ASSERT_TRUE(allPlaying());
}

// A file the engine cannot play is not reported as a running video once the engine said so: its context and
// window go, the other monitor's video stays the active one.
TEST_F(RenderContextsTest, AVideoTheEngineCannotPlayStopsCountingOnceItSaysSo)
{
    // The file has to exist, or the start would already fail with "File not found"; here only the
    // engine finds out that it cannot be played.
    sim.files().writeFile(u"C:\\Videos\\other.mp4", "text");
    sim.media().setUnplayable("file:///C:/Videos/other.mp4");
    ASSERT_EQ(engine.StartRenderWindowForMonitor(0, kOtherVideo, "Fill", "video"), "");
    // The start has already returned success, because the error comes later from the engine. The
    // log line tells the test that the error was handled.
    ASSERT_TRUE(eventually([&] { return sim.debug().contains("[VideoWP] MediaEngine ERROR event\n"); }));
    EXPECT_FALSE(engine.HasRenderWindows());
    EXPECT_EQ(engine.GetActiveVideoPath(), "");
    EXPECT_EQ(sim.windows().windowCount(u"DklVideoWallpaperClass"), 0u);

    ASSERT_EQ(engine.StartRenderWindowForMonitor(1, kVideo, "Fill", "video"), "");
    // The unplayable video takes position 0, ahead of the good one, so the active path is right
    // only if the failed context is really gone.
    ASSERT_EQ(engine.StartRenderWindowForMonitor(0, kOtherVideo, "Fill", "video"), "");
    // Both contexts may be listed until the error arrives, so the list has to shrink before the
    // active path is read.
    ASSERT_TRUE(eventually([&] { return !engine.HasRenderWindows() || contexts().size() == 1; }));
    EXPECT_EQ(engine.GetActiveVideoPath(), "C:\\Videos\\clip.mp4");
    ASSERT_TRUE(eventually([&] { return allPlaying(); }));
    EXPECT_EQ(contexts().front()->monitorIndex, 1);
}

// A monitor resized while it shows a video and another a picture: both windows take the new rectangle, the
// video is placed again for it and the picture rendered again at its size.
TEST_F(RenderContextsTest, RenderWindowsFollowAResizedMonitor)
{
    ASSERT_EQ(engine.StartRenderWindowForMonitor(0, kVideo, "Fit", "video"), "");
    ASSERT_EQ(engine.StartRenderWindowForMonitor(1, kImage, "Fill", "image"), "");
    ASSERT_TRUE(eventually([&] { return allPlaying(); }));
    ASSERT_TRUE(sim.media().waitIdle());
    const auto pictureBefore = sim.windows().staticBitmap(contexts()[1]->window);
    // The primary keeps its 16:9 shape: 1600 / 1920 and 900 / 1080 are both 5/6, so Fit fills it
    // without bars. The left monitor becomes 1280 x 1024.
    const Rect smaller{0, 0, 1600, 900}, moved{-1280, 0, 0, 1024};
    sim.displays().moveMonitor(primary, smaller, smaller);
    sim.displays().moveMonitor(left, moved, moved);
    // Moving the simulated monitors does not move any window; this call reads the new rectangles
    // and applies them.
    engine.FitRenderWindowsToMonitors();
    ASSERT_TRUE(sim.media().waitIdle());
    const auto list = contexts();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(sim.windows().windowRect(list[0]->window), smaller);
    EXPECT_EQ(sim.windows().windowRect(list[1]->window), moved);
    EXPECT_EQ(list[0]->width, 1600);
    EXPECT_EQ(list[1]->height, 1024);
    EXPECT_EQ(engineOf(list[0])->count("updateVideoStream(0,0,1,1|0,0,1600,900)"), 1) << "1920 x 1080 video, Fit";
    EXPECT_NE(sim.windows().staticBitmap(list[1]->window), pictureBefore) << "rendered again";
    // A picture that was merely removed would also differ from the old one, so the handle must not
    // be zero either.
    EXPECT_NE(sim.windows().staticBitmap(list[1]->window), 0u);
}

// A group's window follows its members' new box and is seen over them only once they no longer fill it.
TEST_F(RenderContextsTest, AGroupsWindowFollowsAResizedMember)
{
    ASSERT_EQ(engine.StartVideoOnMonitorGroup({0, 1}, kVideo, "Stretch"), "");
    const auto group = contexts().front();
    // An empty region means that the window is not clipped. Two monitors of 1920 x 1080 side by
    // side fill the 3840 x 1080 box completely.
    EXPECT_TRUE(sim.windows().windowRegion(group->window).empty()) << "two monitors of one height fill their box";
    const Rect moved{-1280, 0, 0, 1024};
    sim.displays().moveMonitor(left, moved, moved);
    engine.FitRenderWindowsToMonitors();
    EXPECT_EQ(sim.windows().windowRect(group->window), (Rect{-1280, 0, 1920, 1080}));
    // Region rectangles count from the window's own corner, now at -1280. The primary therefore
    // runs from 0 + 1280 = 1280 to 1920 + 1280 = 3200, and the left monitor from 0 to 1280 but
    // only 1024 high. They come in the order of the group's members.
    EXPECT_EQ(sim.windows().windowRegion(group->window),
              (std::vector<Rect>{{1280, 0, 3200, 1080}, {0, 0, 1280, 1024}}));
}

TEST_F(RenderContextsTest, ReplacingOneMonitorKeepsTheOthers)
{
    ASSERT_EQ(engine.StartVideoOnAllMonitors(kVideo, "Fill"), "");
    ASSERT_TRUE(allPlaying());
    auto before = contexts();
    // Taken before the replacement, since a stopped context no longer gives access to its engine.
    auto oldRecord = engineOf(before[1]);
    ASSERT_EQ(engine.StartRenderWindowForMonitor(1, kOtherVideo, "Fit", "video"), "");
    auto after = contexts();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_TRUE(engineOf(before[0])->playing());
    EXPECT_EQ(after[1]->path, u"C:\\Videos\\other.mp4");
    EXPECT_FALSE(sim.windows().isWindow(before[1]->window));
    EXPECT_TRUE(oldRecord->isShutDown());
}

TEST_F(RenderContextsTest, ReconcileKeepsReplacesOrIgnores)
{
    ASSERT_EQ(engine.StartVideoOnAllMonitors(kVideo, "Fill"), "");
    ASSERT_TRUE(allPlaying());
    // The first three cases do not restart monitor 0, so this one record collects the calls of all
    // of them for the checks after the loop.
    auto record = engineOf(contexts()[0]); // monitor 0's first engine
    auto e = entry(0, "video", kVideo);
    // The cases run one after another on the same desktop: each layout is applied to what the case
    // before it left.
    struct Case {
        const char* name;
        MonitorLayoutEntry changed;
        bool restarted;
    } cases[] = {
        {"speed 1.5",
         [&] {
             auto x = e;
             x.playbackSpeed = 1.5;
             return x;
         }(),
         false},
        {"mode, zoom and offsets",
         [&] {
             // Placement changes go to the running player, so the video is placed again without a
             // restart.
             auto x = e;
             x.mode = "Fit";
             x.zoom = 2;
             x.offsetX = 7;
             return x;
         }(),
         false},
        {"mute and volume are not applied",
         [&] {
             // A context that is kept ignores the entry's sound settings; the loop checks that it
             // is still muted at volume 1. Only a context newly created from an entry takes them.
             auto x = e;
             x.isMuted = false;
             x.volume = 0.2;
             return x;
         }(),
         false},
        {"another file",
         [&] {
             auto x = e;
             x.path = kOtherVideo;
             return x;
         }(),
         true},
        {"case differs",
         [&] {
             // The case before left the same file playing under its other spelling. Paths are
             // compared letter by letter, so a difference in case alone counts as another file.
             auto x = e;
             x.path = "c:\\videos\\other.mp4";
             return x;
         }(),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto before = contexts();
        engine.ReconcileRenderWindows({c.changed, entry(1, "video", kVideo)});
        auto after = contexts();
        ASSERT_EQ(after.size(), 2u);
        EXPECT_EQ(onMonitor(after, 0) != onMonitor(before, 0), c.restarted);
        EXPECT_EQ(onMonitor(after, 1), onMonitor(before, 1)) << "monitor 1 is unchanged";
        if (!c.restarted) {
            const auto zero = onMonitor(after, 0);
            EXPECT_TRUE(engineOf(zero)->playing());
            EXPECT_TRUE(zero->muted);
            EXPECT_EQ(zero->volume, 1.0);
        } else {
            // Monitor 0's new context therefore stands behind monitor 1's, which is why contexts
            // are looked up by index and not by place in the list.
            EXPECT_EQ(after.back(), onMonitor(after, 0)) << "kept contexts keep their order, new ones follow";
        }
        ASSERT_TRUE(allPlaying());
    }
    ASSERT_TRUE(record);
    EXPECT_EQ(record->count("setPlaybackRate(1.5)"), 1);
    // At Fit the video is 1920 x 1080, and zoom 2 makes it 3840 x 2160. Left is (1920 - 3840) / 2
    // + 7 = -953 and right -953 + 3840 = 2887; top is (1080 - 2160) / 2 = -540 and bottom 1620.
    EXPECT_EQ(record->count("updateVideoStream(0,0,1,1|-953,-540,2887,1620)"), 1) << "Fit, zoom 2, moved by 7";
}

TEST_F(RenderContextsTest, ReconcileGivesASpanningWindowBackItsMonitor)
{
    // Unmerging: the video that spanned the desktop, or the group of every monitor, stays on its own monitor;
    // the other gets a player of its own.
    for (const bool group : {false, true}) {
        SCOPED_TRACE(group ? "a group's window" : "the merged canvas");
        // Both starts give one window over the same two monitors, one through the canvas and one
        // through a group, and both have to come apart in the same way.
        ASSERT_EQ(group ? engine.StartVideoOnMonitorGroup({0, 1}, kVideo, "Stretch")
                        : engine.StartVideoOnAllMonitors(kVideo, "Stretch"),
                  "");
        ASSERT_TRUE(allPlaying());
        const auto before = contexts();
        ASSERT_EQ(before.size(), 1u);
        engine.ReconcileRenderWindows({entry(0, "video", kVideo), entry(1, "video", kVideo)});
        const auto after = contexts();
        ASSERT_EQ(after.size(), 2u);
        EXPECT_EQ(onMonitor(after, 0), before[0]) << "the span's player kept, not restarted";
        const Rect expected[] = {kPrimary, kLeft};
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            const auto context = onMonitor(after, i);
            ASSERT_TRUE(context);
            EXPECT_EQ(sim.windows().windowRect(context->window), expected[i]);
            EXPECT_TRUE(sim.windows().windowRegion(context->window).empty());
            EXPECT_EQ(context->width, 1920);
            EXPECT_EQ(context->mode, "Fill");
            // With two monitors 1 - i is the other position: neither context may still claim it,
            // or setters for that monitor would reach both players.
            EXPECT_FALSE(context->showsPosition(1 - i));
        }
        ASSERT_TRUE(allPlaying());
        // The kept player was first placed for the wide window, so its one placement at monitor
        // size comes from the reconcile; the new player gets its only one at the start.
        for (const auto& context : after)
            EXPECT_EQ(engineOf(context)->count("updateVideoStream(0,0,1,1|0,0,1920,1080)"), 1) << "Fill on the monitor";
        engine.StopAllRenderWindows();
    }
}

TEST_F(RenderContextsTest, ReconcileImagesAndStops)
{
    SKIP_PICTURES_UNDER_TSAN();
    auto image = entry(0, "image", kImage, "Fit");
    engine.ReconcileRenderWindows({image});
    auto first = contexts();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]->type, "image");

    engine.ReconcileRenderWindows({image});
    EXPECT_EQ(contexts()[0], first[0]) << "same image, same placement: kept";
    // A picture is rendered with its zoom, so another zoom needs a new context, whereas a video
    // only has its running player adjusted.
    image.zoom = 1.5;
    engine.ReconcileRenderWindows({image});
    EXPECT_NE(contexts()[0], first[0]) << "another zoom: a newly rendered picture";

    engine.ReconcileRenderWindows({});
    EXPECT_TRUE(engine.HasRenderWindows()) << "an empty layout changes nothing";
    // The type "none" and a video with an empty path both count as nothing to show. A layout that
    // has entries but nothing to show stops everything, unlike the empty one above.
    engine.ReconcileRenderWindows({entry(0, "none", kVideo), entry(1, "video", "")});
    EXPECT_FALSE(engine.HasRenderWindows()) << "only none: everything stops";
    // The host window is forgotten together with the last render window.
    EXPECT_EQ(host.video.wallpaperHostWindow, 0u);
}

TEST_F(RenderContextsTest, ReconcileCreatesFromTheEntryWithSafeNumbers)
{
    // Each number out of range is replaced on its own: volume 4 is cut to 1, speed -2 and an
    // infinite zoom fall back to 1, and the valid offset 5 is kept. The entry for monitor 9 is
    // skipped without spoiling the rest.
    auto e = entry(1, "video", kVideo, "Fit");
    e.isMuted = false;
    e.volume = 4.0;
    e.playbackSpeed = -2.0;
    e.zoom = std::numeric_limits<double>::infinity();
    e.offsetX = 5;
    engine.ReconcileRenderWindows({entry(0, "video", kVideo), e, entry(9, "video", kVideo)});
    auto list = contexts();
    ASSERT_EQ(list.size(), 2u) << "monitor 9 does not exist";
    auto c = list[1];
    EXPECT_EQ(c->monitorIndex, 1);
    EXPECT_FALSE(c->muted);
    EXPECT_EQ(c->volume, 1.0);
    EXPECT_EQ(c->playbackSpeed, 1.0);
    EXPECT_EQ(c->zoom, 1.0);
    EXPECT_EQ(c->offsetX, 5);
    EXPECT_EQ(sim.windows().windowRect(c->window), kLeft);
}

TEST_F(RenderContextsTest, SettersAndTheirBadInput)
{
    ASSERT_EQ(engine.StartVideoOnAllMonitors(kVideo, "Fill"), "");
    ASSERT_TRUE(allPlaying());
    auto list = contexts();
    auto r0 = engineOf(list[0]), r1 = engineOf(list[1]);

    // Zero, negative and NaN speeds are ignored, not replaced by a default.
    engine.SetVideoSpeedAll(0);
    engine.SetVideoSpeedAll(-1);
    engine.SetVideoSpeedAll(std::nan(""));
    EXPECT_EQ(list[0]->playbackSpeed, 1.0);
    // Neither the bad value nor a substitute of 1 may have reached the engine.
    EXPECT_EQ(r0->count("setPlaybackRate(1)") + r0->count("setPlaybackRate(0)"), 0);
    engine.SetVideoSpeedAll(2.0);
    EXPECT_EQ(r1->rate(), 2.0);

    // Volume is clamped to 0..1 and not refused: 1.7 becomes 1 and -3 becomes 0. The remembered
    // global value is the clamped one.
    engine.SetVideoVolumeAll(1.7);
    EXPECT_EQ(list[0]->volume, 1.0);
    EXPECT_EQ(list[1]->volume, 1.0);
    EXPECT_EQ(engine.GetGlobalVideoVolume(), 1.0);
    engine.SetVideoVolumeAll(-3);
    EXPECT_EQ(r0->volume(), 0.0);

    // Position 3 does not exist, so the call must leave both players muted instead of hitting one
    // of them.
    engine.SetMonitorVideoMuted(3, false);
    EXPECT_TRUE(list[0]->muted);
    EXPECT_TRUE(list[1]->muted);
    engine.SetMonitorVideoMuted(1, false);
    EXPECT_FALSE(r1->muted());
    EXPECT_TRUE(r0->muted());
    engine.SetMonitorVideoVolume(0, 0.25);
    EXPECT_EQ(r0->volume(), 0.25);

    // NaN leaves the zoom as it was, while a number that is too large is clamped to 100.
    engine.SetVideoZoomAll(std::nan(""));
    EXPECT_EQ(list[0]->zoom, 1.0);
    engine.SetVideoZoomAll(1e9);
    EXPECT_EQ(list[0]->zoom, 100.0);
    engine.SetVideoModeAll("Fit");
    engine.SetVideoOffsetAll(10, -4);
    EXPECT_EQ(engine.GetActiveVideoOffset(), (std::pair<std::int32_t, std::int32_t>{10, -4}));
    // Zoom 100 makes the 1920 wide video 192000 wide. Centred, its left edge is (1920 - 192000) /
    // 2 = -95040, and the offset of 10 moves it to -95030.
    EXPECT_EQ(r0->lastStream()->second.left, (1920 - 192000) / 2 + 10);

    engine.StopAllRenderWindows();
    EXPECT_EQ(engine.GetActiveVideoPath(), "");
    EXPECT_EQ(engine.GetActiveVideoOffset(), (std::pair<std::int32_t, std::int32_t>{0, 0}));
}

TEST_F(RenderContextsTest, HungPlaybackThreadIsGivenUpAndFreedLater)
{
    ASSERT_EQ(engine.StartVideoOnAllMonitors(kVideo, "Fill"), "");
    ASSERT_TRUE(allPlaying());
    std::weak_ptr<VideoPlayerContext> weak = contexts()[0];
    // Both monitors' threads get stuck while shutting down, so the stop hands two of them to the
    // reaper.
    sim.media().hangStep(SimMediaStep::Shutdown);
    engine.StopAllRenderWindows();
    EXPECT_FALSE(engine.HasRenderWindows());
    EXPECT_EQ(sim.windows().windowCount(u"DklVideoWallpaperClass"), 0u) << "windows destroyed anyway";
    // The stuck thread still uses its context, so the context must outlive both the list and the
    // window; it is freed once the thread ends.
    EXPECT_FALSE(weak.expired());
    EXPECT_EQ(host.video.reaper.outstanding(), 2u);
    sim.media().releaseStep(SimMediaStep::Shutdown);
    EXPECT_TRUE(eventually([&] { return weak.expired() && host.video.reaper.outstanding() == 0; }));
}

TEST_F(RenderContextsTest, ThreadGivenUpWhileStartingOutlivesTheEngineObjectAndItsWindow)
{
    // Stuck making its engine: the stop gives up, clears the windows and the engine object goes, all before
    // the thread goes on to use them.
    sim.media().hangStep(SimMediaStep::Engine);
    // A separate engine object on the fixture's host, so that it can be destroyed while its
    // threads are still stuck. What they use afterwards has to belong to the host or to their own
    // context.
    auto shortLived = std::make_unique<VideoWallpaperEngine>(host);
    ASSERT_EQ(shortLived->StartVideoOnAllMonitors(kVideo, "Fill"), "");
    std::weak_ptr<VideoPlayerContext> weak = contexts()[0];
    shortLived->StopAllRenderWindows();
    shortLived.reset();
    EXPECT_EQ(host.video.reaper.outstanding(), 2u);
    sim.media().releaseStep(SimMediaStep::Engine);
    ASSERT_TRUE(eventually([&] { return weak.expired() && host.video.reaper.outstanding() == 0; }));
    // The released threads may still finish making their engines; each engine made must be shut
    // down and no composition object may be left over.
    for (const auto& record : sim.media().engines())
        EXPECT_TRUE(record->isShutDown());
    EXPECT_EQ(sim.media().compositionDevice().liveObjects(), 0u);
}

// This shell makes no worker window, so the render windows share a parent with the icon view and
// would cover the icons if they were stacked above it.
class FallbackZOrderTest : public VideoFixture {
protected:
    FallbackZOrderTest() : VideoFixture(SimShellBehaviour::NoWorker) { }
};

TEST_F(FallbackZOrderTest, RenderWindowsSitDirectlyBelowTheIcons)
{
    SKIP_PICTURES_UNDER_TSAN();
    ASSERT_EQ(engine.StartVideoOnAllMonitors(kVideo, "Fill"), "");
    EXPECT_TRUE(host.video.progmanFallbackActive);
    const auto progman = sim.windows().progman();
    auto order = sim.windows().zOrder(progman);
    auto list = contexts();
    // The view and one window for each of the two monitors, topmost first. The primary's window
    // goes below the view first, then the left one is put in the same place and pushes it down.
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], sim.windows().defView());
    EXPECT_EQ(order[1], list[1]->window) << "each window is put right after the view in turn";
    EXPECT_EQ(order[2], list[0]->window);

    // A window created later, here a picture, must not land above the icons either.
    ASSERT_EQ(engine.StartRenderWindowForMonitor(0, kImage, "Fit", "image"), "");
    order = sim.windows().zOrder(progman);
    EXPECT_EQ(order[0], sim.windows().defView());

    engine.ReattachRenderWindows();
    EXPECT_TRUE(host.video.progmanFallbackActive);
    order = sim.windows().zOrder(progman);
    EXPECT_EQ(order[0], sim.windows().defView()) << "the icons stay on top after re-attaching";
}

TEST_F(RenderContextsTest, ReattachPutsTheHostAtTheBottomAndTheWindowsOnTop)
{
    engine.ReattachRenderWindows();
    EXPECT_EQ(sim.windows().messagesSent(platform::kWmSpawnWorker), 0) << "no contexts: not even the message";

    ASSERT_EQ(engine.StartVideoOnAllMonitors(kVideo, "Fill"), "");
    ASSERT_TRUE(allPlaying());
    const auto worker = sim.windows().spawnedWorker();
    auto list = contexts();
    // Something above the windows inside the worker, and the worker lifted and hidden.
    const auto intruder = sim.windows().createWindow(
        {0, u"STATIC", u"", platform::kWsChild | platform::kWsVisible, {0, 0}, {10, 10}, worker});
    for (auto& c : list)
        sim.windows().showWindow(c->window, platform::ShowCommand::Hide);
    // Sent to the bottom so that the worker is no longer the lowest window. The assertion below
    // makes sure of it; otherwise the later check would hold even if re-attaching did nothing.
    const auto below = sim.windows().createForeignWindow(u"Other", {0, 0, 10, 10});
    sim.windows().setWindowPos(below, platform::kHwndBottom, {}, {}, platform::kSwpNoMove | platform::kSwpNoSize);
    ASSERT_NE(sim.windows().zOrder(0).back(), worker);
    // Starting the videos has already made commits, so only the difference tells what re-attaching
    // adds.
    const int commits = sim.media().compositionDevice().commits();

    engine.ReattachRenderWindows();
    EXPECT_EQ(sim.windows().zOrder(0).back(), worker);
    EXPECT_EQ(host.video.wallpaperHostWindow, worker);
    auto order = sim.windows().zOrder(worker);
    // The order runs from top to bottom, so the intruder in last place means that both videos are
    // above it again.
    EXPECT_EQ(order.back(), intruder);
    for (auto& c : list)
        EXPECT_TRUE(sim.windows().isVisible(c->window));
    EXPECT_EQ(sim.media().compositionDevice().commits(), commits + 2) << "one commit per presented video";
    // The count runs from the beginning of the test: the first re-attach added nothing, so both
    // messages come from the start and the second re-attach.
    EXPECT_EQ(sim.windows().messagesSent(platform::kWmSpawnWorker), 2);
}

} // namespace
} // namespace host::testing
