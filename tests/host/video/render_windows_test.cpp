/*
 * Checks how the engine finds the window that wallpaper is drawn into, and how it creates, fills
 * and removes render windows inside it, all against a simulated desktop. The first two tests build
 * their own shell, because each needs a particular arrangement of windows; the others share a
 * fixture with two monitors. An engine reaches the desktop through the HostContext, so the shell
 * has to be built before a search. Results are read back from the simulation: window classes,
 * styles, stacking order, log lines, message counts and live bitmaps.
 */
#include "video_fixture.h"

namespace host::testing {
namespace {

TEST(FindWallpaperHostWindow, EachShellBehaviour)
{
    struct Case {
        const char* name;
        SimShellBehaviour behaviour;
        bool timesOut;
        const char* logFormat; // nullptr: no line
        bool expectProgman, fallback;
    } cases[] = {
        {"classic worker after the icons' window", SimShellBehaviour::Classic, false,
         "[VideoWP] WorkerW found (classic): %s\n", false, false},
        {"worker as Progman's child", SimShellBehaviour::ProgmanChildWorker, false,
         "[VideoWP] WorkerW found (Progman child): %s\n", false, false},
        {"no worker", SimShellBehaviour::NoWorker, false, "[VideoWP] WorkerW not found, using Progman fallback: %s\n",
         true, true},
        {"shell does not answer", SimShellBehaviour::Classic, true,
         "[VideoWP] WorkerW not found, using Progman fallback: %s\n", true, true},
        {"no Progman", SimShellBehaviour::NoProgman, false, nullptr, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh desktop for each case keeps the log and the message counter at zero, which the
        // exact checks at the end of the loop rely on.
        platform::sim::SimDesktop sim;
        sim.windows().buildShell(c.behaviour, {0, 0, 1920, 1080}, {0, 1040, 1920, 1080});
        sim.windows().setSpawnWorkerTimesOut(c.timesOut);
        HostContext host(sim.platform());
        host.video.progmanFallbackActive = !c.fallback; // the search sets it either way
        VideoWallpaperEngine engine(host);

        const WindowId found = engine.FindWallpaperHostWindow();
        // Without Progman the result is 0 and nothing is logged. The flag and message checks are
        // skipped here, so this case says nothing about either.
        if (!c.logFormat) {
            EXPECT_EQ(found, 0u);
            EXPECT_TRUE(sim.debug().lines().empty());
            continue;
        }
        const WindowId expected = c.expectProgman ? sim.windows().progman() : sim.windows().spawnedWorker();
        // Without this guard, an expected window of 0 would match a search that found nothing.
        ASSERT_NE(expected, 0u);
        EXPECT_EQ(found, expected);
        // The flag started as the opposite of this value, so the check passes only if the search
        // wrote it.
        EXPECT_EQ(host.video.progmanFallbackActive, c.fallback);
        char line[256];
        std::snprintf(line, sizeof line, c.logFormat, pointerText(found).c_str());
        EXPECT_EQ(sim.debug().lines(), std::vector<std::string>{line});
        // One message per search, also when the shell does not answer: a time-out leads to the
        // fallback, not to a second attempt.
        EXPECT_EQ(sim.windows().messagesSent(platform::kWmSpawnWorker), 1);
    }
}

TEST(FindWallpaperHostWindow, LastWindowHoldingTheIconsDecides)
{
    platform::sim::SimDesktop sim;
    sim.windows().buildShell(SimShellBehaviour::Classic, {0, 0, 1920, 1080}, {0, 1040, 1920, 1080});
    HostContext host(sim.platform());
    VideoWallpaperEngine engine(host);
    auto& windows = sim.windows();
    const WindowId first = engine.FindWallpaperHostWindow();
    ASSERT_EQ(first, windows.spawnedWorker());
    // Runs the enumeration callback directly, passing its return value on to the enumeration. The
    // result starts at 0xBAD, so a pass that never writes it cannot be mistaken for "none", which
    // is 0.
    const auto search = [&] {
        WindowId result = 0xBAD;
        windows.enumWindows([&](WindowId window) { return engine.FindWorkerWProc(window, result); });
        return result;
    };
    // Enumeration runs from the top of the stacking order down, so a window sent to the bottom is
    // visited last. The flags keep position and size, which is why both are passed empty. A
    // failing ASSERT leaves only this lambda, not the test.
    const auto toBottom = [&](WindowId window) {
        ASSERT_TRUE(windows.setWindowPos(window, platform::kHwndBottom, {}, {},
                                         platform::kSwpNoMove | platform::kSwpNoSize | platform::kSwpNoActivate));
    };

    // A window without the view changes nothing, wherever it is.
    const WindowId plain = windows.createForeignWindow(u"Plain", {0, 0, 10, 10});
    toBottom(plain);
    EXPECT_EQ(search(), first);

    // A later top-level window that also holds the icons' view, with no worker after it: the result becomes none.
    const WindowId other = windows.createForeignWindow(u"Other", {0, 0, 10, 10});
    // The class has to be registered before a window of it can be created. The view is then made a
    // child of the other window, as the search looks for a top-level window that holds it.
    ASSERT_TRUE(windows.registerClass({u"SHELLDLL_DefView"}));
    platform::CreateWindowParams view;
    view.className = u"SHELLDLL_DefView";
    view.style = platform::kWsChild;
    view.parent = other;
    ASSERT_NE(windows.createWindow(view), 0u);
    toBottom(other);
    EXPECT_EQ(search(), 0u) << "the last window holding the view decides";

    // A worker after that window: it is the result.
    const WindowId later = windows.createForeignWindow(u"WorkerW", {0, 0, 10, 10});
    // The order is now the shell's windows, the other window, then this worker, so the last holder
    // of the view has a worker after it again.
    toBottom(later);
    EXPECT_EQ(search(), later);

    // Above the shell's own window instead, it is overruled by the shell's: enumeration goes on to the end.
    windows.setWindowPos(other, platform::kHwndTop, {}, {}, platform::kSwpNoMove | platform::kSwpNoSize);
    // The second argument is the window to be placed behind. From the top the order becomes other,
    // later, then the shell's own windows, so the search first arrives at later and then replaces
    // it with the shell's worker.
    windows.setWindowPos(later, other, {}, {}, platform::kSwpNoMove | platform::kSwpNoSize);
    EXPECT_EQ(search(), first);
}

// Adds nothing to the fixture but a suite name; the default constructor argument gives it the
// classic shell.
class RenderWindowTest : public VideoFixture { };

TEST_F(RenderWindowTest, WindowClassPerType)
{
    const WindowId hostWindow = engine.FindWallpaperHostWindow();
    auto& windows = sim.windows();
    // Only the exact text "image" selects the static control; an empty or unknown type gets the
    // video class. Three of the four types share that class, so creation must also succeed when it
    // is already registered.
    for (const char* type : {"image", "video", "", "gif"}) {
        SCOPED_TRACE(type);
        const WindowId w = engine.CreateRenderWindow(hostWindow, 1920, 0, 1920, 1080, type);
        ASSERT_NE(w, 0u);
        const bool image = std::string(type) == "image";
        EXPECT_EQ(windows.className(w), image ? u"STATIC" : u"DklVideoWallpaperClass");
        const auto style = platform::kWsChild | platform::kWsVisible | platform::kWsClipSiblings;
        EXPECT_EQ(windows.style(w), image ? (style | platform::kSsBitmap) : style);
        EXPECT_EQ(windows.exStyle(w), 0u);
        EXPECT_EQ(windows.parent(w), hostWindow);
        EXPECT_EQ(windows.windowRect(w), (Rect{0, 0, 1920, 1080})) << "client (1920, 0) of a host at -1920";
        if (!image) {
            // Answering 1 to the erase message tells the system that the background is done, so it
            // is not painted over the video.
            EXPECT_EQ(windows.sendMessage(w, platform::kWmEraseBkgnd, 0, 0), 1);
        }
    }
    EXPECT_TRUE(windows.isClassRegistered(u"DklVideoWallpaperClass"));
}

TEST_F(RenderWindowTest, ImageContextShowsItsBitmapAndCleansUp)
{
    SKIP_PICTURES_UNDER_TSAN();
    ASSERT_EQ(engine.StartRenderWindowForMonitor(0, kImage, "Fit", "image"), "");
    auto list = contexts();
    ASSERT_EQ(list.size(), 1u);
    auto context = list.front();
    EXPECT_TRUE(context->playing);
    EXPECT_TRUE(context->running);
    ASSERT_FALSE(context->renderedImagePath.empty());
    EXPECT_TRUE(sim.files().fileExists(context->renderedImagePath));
    EXPECT_EQ(sim.windows().staticBitmap(context->window), context->bitmap);
    // The path is copied out because the context that owns it is about to go.
    const auto bitmapFile = context->renderedImagePath;
    // Both the list and the local pointer hold the context. They are released first, so that
    // stopping the engine drops the last reference and the file can be removed.
    list.clear();
    context.reset();
    engine.StopAllRenderWindows();
    EXPECT_FALSE(sim.files().fileExists(bitmapFile)) << "the temporary bitmap goes with the context";
    EXPECT_EQ(sim.windows().liveBitmaps(), 0u);
}

TEST_F(RenderWindowTest, UnloadableBitmapFailsTheImageStart)
{
    SKIP_PICTURES_UNDER_TSAN();
    sim.windows().failBitmapLoads(true);
    EXPECT_EQ(engine.StartRenderWindowForMonitor(0, kImage, "Fit", "image"), "Fail start thread");
    // A failed start must leave nothing behind: no registered context and no static window.
    EXPECT_FALSE(engine.HasRenderWindows());
    EXPECT_EQ(sim.windows().windowCount(u"STATIC"), 0u);
    EXPECT_EQ(engine.StartRenderWindowForMonitor(1, "C:\\Pictures\\missing.png", "Fit", "image"), "Fail start thread");
}

} // namespace
} // namespace host::testing
