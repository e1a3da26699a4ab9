/*
 * Checks the main window by driving it with window messages, simulated time and tray clicks, then
 * reading back what the simulated desktop recorded. A test normally calls create(), then
 * firstFrame(), which shows the window and adds the tray icon, and then module() when it needs the
 * channel, which exists only after a successful create(). Timers fire when a test advances the
 * simulated clock, and posted messages are handled when it runs or dispatches them. Work on other
 * threads or on the channel needs a real wait as well.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "channel_fixture.h"
#include "host/platform/host_windows.h"
#include "host/shell/host_window.h"
#include "host/wide_text.h"

namespace host::testing {
namespace {

using platform::ShowCommand;
using platform::WindowId;

// The main window created over the simulated desktop, with a UI engine that draws its first frame on demand.
struct WindowSetup : ChannelSetup {
    WindowSetup() = default;

    // Origin and size are given for 96 dpi and scaled by the window itself. The window object is
    // kept even when this returns false, so a test can look at what a failed creation left behind.
    bool create()
    {
        window = std::make_unique<HostWindow>(session.context, session.shell, session.engines, session.views,
                                              classState, engine::EngineProject{});
        return window->CreateTopLevel(u"dusklane", {10, 10}, {1280, 720});
    }
    // The engine's first frame: the window shows itself and adds its tray icon.
    void firstFrame() { session.views.last->drawFrame(); }
    WindowId handle() const { return window->NativeHandle(); }
    platform::sim::SimHostWindows& windows() { return session.windows; }
    // The module installs its channel handler on the engine's messenger.
    ModuleSide& module()
    {
        // Built on first use, because the view it connects to exists only after create(). Later
        // calls return the same object, so the calls it receives collect in one place.
        if (!moduleSide)
            moduleSide = std::make_unique<ModuleSide>(session.views.last->router.moduleEnd());
        return *moduleSide;
    }

    // "Sair" in the tray menu, and the message the choice posts handled; false when nothing was posted.
    bool chooseSair()
    {
        // The choice has to be waiting before the click, since the menu opened by the click takes
        // it.
        session.tray.chooseInNextMenu(kMenuExitId);
        session.tray.click(handle(), kTrayIconId, platform::kWmRButtonUp);
        platform::Message message;
        if (!windows().getMessage(message))
            return false;
        // Handles exactly one message. The quit that this message leads to stays in the queue, so
        // the caller can check for it with getMessage.
        windows().dispatchMessage(message);
        return true;
    }

    // Declared before the window, and so destroyed after it: the window class state outlives the
    // window created with it.
    Win32WindowClassState classState;
    std::unique_ptr<HostWindow> window;
    // Declared last, and so destroyed first, while the window and its view still exist.
    std::unique_ptr<ModuleSide> moduleSide;
};

TEST(HostWindow, CreationScalesByDpiRegistersEverythingAndShowsAfterTheFirstFrame)
{
    WindowSetup s;
    ASSERT_TRUE(s.create());
    const WindowId window = s.handle();
    const auto* record = s.windows().window(window);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->title, u"dusklane");
    EXPECT_EQ(record->style, platform::kWsOverlappedWindow);
    EXPECT_TRUE(record->nonClientDpiScaling);
    // Creation alone must not show the window, or the user would see it before the engine has
    // drawn anything.
    EXPECT_FALSE(record->visible);
    EXPECT_TRUE(s.windows().classRegistered(kHostWindowClassName));

    auto* view = s.session.views.last;
    EXPECT_EQ(s.session.views.createdSize, (platform::Size{1280, 720}));
    // The whole list is compared, order included, so adding, removing or moving a plugin
    // registration has to be matched here.
    EXPECT_EQ(
        view->plugins,
        (std::vector<std::string>{"file_drop", "video_thumbnail", "secure_storage", "video_playback_libraries",
                                  "video_output", "display_enumeration", "url_opener", "web_view", "window_control"}));
    EXPECT_EQ(view->redraws, 1);
    EXPECT_TRUE(s.session.context.video.resourceMonitor.running.load());
    const auto* content = s.windows().window(view->viewWindow());
    EXPECT_EQ(content->parent, window);
    EXPECT_EQ(content->rect, (platform::Rect{0, 0, 1280, 720}));
    // The tray icon also waits for the first frame.
    EXPECT_TRUE(s.session.tray.icons().empty());

    s.firstFrame();
    EXPECT_TRUE(s.windows().isVisible(window));
    ASSERT_EQ(s.session.tray.icons().size(), 1u);
    const auto icon = s.session.tray.icons()[0];
    EXPECT_EQ(icon.window, window);
    EXPECT_EQ(icon.id, 1u);
    EXPECT_EQ(icon.callbackMessage, 0x8001u);
    EXPECT_EQ(icon.flags, platform::kNifMessage | platform::kNifIcon | platform::kNifTip);
    EXPECT_EQ(icon.iconResource, 101);
    EXPECT_EQ(icon.tip, u"Dusklane");
}

TEST(HostWindow, OriginAndSizeFollowTheDpiOfTheNearestMonitor)
{
    // The scale is dpi / 96. At 144 it is 1.5: the origin 10 becomes 15, the width 1280 becomes
    // 1920, and the right edge is 15 + 1920 = 1935. At 120 it is 1.25 and 12.5 is cut to 12, so
    // the right edge is 12 + 1600 = 1612. Origin and size are scaled separately and then added.
    for (const auto& [dpi, rect] :
         {std::pair{96u, platform::Rect{10, 10, 1290, 730}}, std::pair{144u, platform::Rect{15, 15, 1935, 1095}},
          std::pair{120u, platform::Rect{12, 12, 1612, 912}}}) {
        SCOPED_TRACE(dpi);
        SimSession session;
        auto& displays = session.desktop.displays();
        displays.addMonitor({0, 0, 3840, 2160}, true);
        // Set before the window is created, because its rectangle is worked out from this value
        // during creation.
        session.windows.setMonitorDpi(displays.monitors()[0].id, dpi);
        Win32WindowClassState state;
        HostWindow window(session.context, session.shell, session.engines, session.views, state, {});
        ASSERT_TRUE(window.CreateTopLevel(u"dusklane", {10, 10}, {1280, 720}));
        EXPECT_EQ(session.windows.window(window.NativeHandle())->rect, rect);
    }
}

TEST(HostWindow, CreationFailsWithoutEngineOrViewOrWindow)
{
    // Round 0 has no engine, round 1 an engine without a view, and round 2 fails at the native
    // window. Creation has to report false for each of them.
    for (int failure = 0; failure < 3; ++failure) {
        SCOPED_TRACE(failure);
        WindowSetup s;
        s.session.views.withEngine = failure != 0;
        s.session.views.withView = failure != 1;
        if (failure == 2)
            s.windows().failNextCreate();
        EXPECT_FALSE(s.create());
    }
}

TEST(HostWindow, ThreeDisplayChangesGiveOneCallHalfASecondAfterTheLast)
{
    WindowSetup s;
    ASSERT_TRUE(s.create());
    s.firstFrame();
    auto& module = s.module();
    auto& windows = s.windows();
    // The changes come at 0, 100 and 200 ms. Each one restarts the half-second timer, so the only
    // tick is due at 200 + 500 = 700 ms.
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            windows.advance(100);
        windows.broadcastDisplayChange();
        windows.runUntilIdle();
    }
    windows.advance(499);
    // The condition is never true, so this pumps up to its limit and gives a call sent too early
    // time to arrive. The clock stands at 699 here.
    pumpUntil([] { return false; }, 50);
    EXPECT_TRUE(module.received.empty());
    EXPECT_TRUE(windows.hasTimer(s.handle(), kDisplayChangeTimer));
    windows.advance(1);
    ASSERT_TRUE(pumpUntil([&] { return !module.received.empty(); }));
    EXPECT_EQ(windows.timerTicks().size(), 1u);
    EXPECT_EQ(windows.timerTicks()[0].at, 700u);
    EXPECT_FALSE(windows.hasTimer(s.handle(), kDisplayChangeTimer)); // killed: no second tick
    // Ten more timer periods pass. A timer that kept repeating would send further calls to the
    // module.
    windows.advance(5000);
    pumpUntil([] { return false; }, 50);
    ASSERT_EQ(module.received.size(), 1u);
    EXPECT_EQ(module.received[0].method, "onDisplayChanged");
    EXPECT_EQ(module.received[0].arguments, engine::Value(true));
}

TEST(HostWindow, ATimerTickWithoutAChannelSendsNothing)
{
    WindowSetup s;
    s.session.views.withView = false; // OnCreate stops before the channel exists; the native window stays
    ASSERT_FALSE(s.create());
    ASSERT_NE(s.handle(), 0u);
    EXPECT_EQ(s.window->channel(), nullptr);
    // The display change starts its timer even though there is no channel. The tick then has to
    // stop the timer and cope with the null channel.
    s.windows().send(s.handle(), platform::kWmDisplayChange);
    s.windows().advance(500);
    EXPECT_EQ(s.windows().timerTicks().size(), 1u);
    EXPECT_FALSE(s.windows().hasTimer(s.handle(), kDisplayChangeTimer));
}

TEST(HostWindow, CloseHidesAndTheTrayBringsItBack)
{
    WindowSetup s;
    ASSERT_TRUE(s.create());
    s.firstFrame();
    auto& windows = s.windows();
    auto& tray = s.session.tray;
    const WindowId window = s.handle();

    EXPECT_EQ(s.session.desktop.process().releases(), 0);
    windows.userClose(window);
    EXPECT_TRUE(windows.isWindow(window));
    EXPECT_FALSE(windows.isVisible(window));
    EXPECT_EQ(tray.icons().size(), 1u);
    EXPECT_EQ(s.session.desktop.process().releases(), 1) << "what the hidden pages freed is handed back";

    // Only a double click opens the window. The parts of a single click are sent here, and neither
    // may show it or open the menu.
    tray.click(window, kTrayIconId, platform::kWmLButtonUp); // a single left click does nothing
    tray.click(window, kTrayIconId, platform::kWmLButtonDown);
    windows.runUntilIdle();
    EXPECT_FALSE(windows.isVisible(window));
    EXPECT_TRUE(tray.shownMenus().empty());

    // Leaves the window both minimised and hidden, so the double click has to restore it as well
    // as show it.
    windows.userMinimize(window);
    windows.showWindow(window, ShowCommand::Hide);
    tray.click(window, kTrayIconId, platform::kWmLButtonDblClk);
    windows.runUntilIdle();
    EXPECT_TRUE(windows.isVisible(window));
    EXPECT_FALSE(windows.isIconic(window));
    EXPECT_EQ(windows.foreground(), window);

    // Right click: the menu, nothing chosen; then "Abrir".
    windows.showWindow(window, ShowCommand::Hide);
    // With nothing in the foreground, foregroundWhenShown below proves that the window came to the
    // front before its menu opened. Windows needs this for a tray menu to close when the user
    // clicks elsewhere.
    windows.setForegroundWindow(0);
    tray.click(window, kTrayIconId, platform::kWmRButtonUp);
    windows.runUntilIdle();
    ASSERT_EQ(tray.shownMenus().size(), 1u);
    const auto& shown = tray.shownMenus()[0];
    ASSERT_EQ(shown.menu.items.size(), 3u);
    EXPECT_EQ(shown.menu.items[0].id, kMenuOpenId);
    EXPECT_EQ(shown.menu.items[0].text, u"Abrir");
    EXPECT_TRUE(shown.menu.items[1].separator);
    EXPECT_EQ(shown.menu.items[2].id, kMenuExitId);
    EXPECT_EQ(shown.menu.items[2].text, u"Sair");
    EXPECT_EQ(shown.menu.defaultItem, kMenuOpenId);
    // With the return-command flag the chosen id is the result of the menu call, and no command
    // message is sent to the window.
    EXPECT_EQ(shown.flags, platform::kTpmReturnCmd | platform::kTpmNoNotify | platform::kTpmRightButton);
    EXPECT_EQ(shown.owner, window);
    EXPECT_EQ(shown.foregroundWhenShown, window);
    EXPECT_EQ(shown.at, tray.cursorPos());
    // Opening the menu and choosing nothing leaves the window hidden.
    EXPECT_FALSE(windows.isVisible(window));

    tray.chooseInNextMenu(kMenuOpenId);
    tray.click(window, kTrayIconId, platform::kWmRButtonUp);
    windows.runUntilIdle();
    EXPECT_TRUE(windows.isVisible(window));
}

TEST(HostWindow, TheWorkingSetIsTrimmedOnceTheWindowStaysInTheTray)
{
    WindowSetup s;
    ASSERT_TRUE(s.create());
    s.firstFrame();
    auto& windows = s.windows();
    auto& process = s.session.desktop.process();
    const WindowId window = s.handle();
    // Counted from here, so trims made during creation or the first frame do not matter.
    const int before = process.trims();

    // Shown again before the delay is over: nothing is trimmed.
    windows.userClose(window);
    windows.advance(kTrayTrimDelayMs / 2);
    s.session.tray.click(window, kTrayIconId, platform::kWmLButtonDblClk);
    windows.runUntilIdle();
    ASSERT_TRUE(windows.isVisible(window));
    // Together with the half before it, one and a half delays have passed since the close. The
    // count stays the same only if showing the window cancelled the pending trim.
    windows.advance(kTrayTrimDelayMs);
    EXPECT_EQ(process.trims(), before);

    // Left in the tray: one trim after the delay, on a thread of its own.
    const int threads = process.threadsStarted();
    windows.userClose(window);
    // One millisecond before the delay ends nothing may have happened yet. The next step reaches
    // it exactly.
    windows.advance(kTrayTrimDelayMs - 1);
    EXPECT_EQ(process.trims(), before);
    windows.advance(1);
    // The trim runs on a real thread that the simulated clock does not control, so this polls in
    // real time, for 5000 waits of at least a millisecond each.
    for (int wait = 0; wait < 5000 && process.trims() == before; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(process.trims(), before + 1);
    EXPECT_EQ(process.threadsStarted(), threads + 1);
    EXPECT_FALSE(windows.hasTimer(window, kTrayTrimTimer));

    // Without a thread the UI thread does not walk the mappings itself.
    process.failThreadStarts(true);
    s.session.tray.click(window, kTrayIconId, platform::kWmLButtonDblClk);
    windows.runUntilIdle();
    windows.userClose(window);
    windows.advance(kTrayTrimDelayMs);
    EXPECT_EQ(process.trims(), before + 1);
}

TEST(HostWindow, SairStopsRenderWindowsRefreshesTheWallpaperRemovesTheIconAndQuits)
{
    WindowSetup s;
    ASSERT_TRUE(s.create());
    s.firstFrame();
    s.module().call("setVideoWallpaper", engine::ValueMap{{"path", ChannelSetup::kVideo}});
    ASSERT_FALSE(s.contexts().empty());
    auto& wallpapers = s.session.desktop.wallpapers();
    wallpapers.setCurrent(u"C:\\Pictures\\old.jpg");
    // Drops the calls made while the video wallpaper was set up, so the list checked below holds
    // only what "Sair" did.
    wallpapers.clearCalls();

    ASSERT_TRUE(s.chooseSair());
    platform::Message message;

    EXPECT_TRUE(s.contexts().empty());
    EXPECT_EQ(wallpapers.calls(), std::vector<std::string>{"SPI set C:\\Pictures\\old.jpg"});
    EXPECT_TRUE(s.session.tray.icons().empty());
    EXPECT_FALSE(s.window->trayAdded());
    // As in Win32, getMessage returns false when it takes the quit message. The message's wParam
    // then holds the exit code, 0.
    EXPECT_FALSE(s.windows().getMessage(message)); // WM_QUIT
    EXPECT_FALSE(s.windows().stalled());
    EXPECT_EQ(message.wParam, 0u);
    EXPECT_TRUE(s.windows().isWindow(s.handle())); // the window object is destroyed later, by the start-up
}

// A still that an image render window shows stays on its monitor after "Sair": its bitmap becomes that
// monitor's own wallpaper (kept under a name that is never deleted), set after the whole-desktop refresh that
// would otherwise cover it with the older picture.
TEST(HostWindow, SairLeavesTheStillOfAnImageWindowOnItsMonitor)
{
    WindowSetup s;
    ASSERT_TRUE(s.create());
    s.firstFrame();
    s.module().call("setVideoWallpaper", engine::ValueMap{{"path", ChannelSetup::kVideo}});
    ASSERT_EQ(s.module().call("setStaticWallpaperForMonitor",
                              engine::ValueMap{{"path", ChannelSetup::kImage}, {"monitorIndex", 1}}),
              Ok());
    std::u16string shown;
    // Read before "Sair", because the contexts that hold the path are gone afterwards.
    for (const auto& context : s.contexts())
        if (context->type == "image")
            shown = context->renderedImagePath;
    ASSERT_FALSE(shown.empty());
    auto& wallpapers = s.session.desktop.wallpapers();
    auto& files = s.session.desktop.files();
    wallpapers.setCurrent(u"C:\\Pictures\\old.jpg");
    wallpapers.clearCalls();

    ASSERT_TRUE(s.chooseSair());
    platform::Message message;

    EXPECT_TRUE(s.contexts().empty());
    const std::u16string kept = *files.tempPath() + u"dkl_temp_monitor_1_0.bmp";
    const auto calls = wallpapers.calls();
    ASSERT_FALSE(calls.empty());
    // The desktop-wide refresh has to come first and the monitor's own picture last. In the other
    // order the old picture would cover the still.
    EXPECT_EQ(calls.front(), "SPI set C:\\Pictures\\old.jpg");
    const auto device = WideToUtf8(s.session.desktop.displays().monitors()[1].devicePath);
    EXPECT_EQ(calls.back(), "SetWallpaper " + device + " " + WideToUtf8(kept));
    // The bitmap remains only under the kept name. The file the render window showed no longer
    // exists.
    EXPECT_FALSE(files.fileExists(shown));
    const QImage bitmap = files.readImage(kept);
    EXPECT_EQ(bitmap.size(), QSize(1280, 1024));
    // The middle of the 1280 by 1024 bitmap, which shows that it holds picture content and not
    // just the right size.
    EXPECT_EQ(bitmap.pixel(640, 512), qRgb(255, 0, 0));
    EXPECT_FALSE(s.windows().getMessage(message)); // WM_QUIT
}

TEST(HostWindow, SizeIsHeldAtTheMinimumAndTheViewFollows)
{
    WindowSetup s;
    ASSERT_TRUE(s.create());
    // Both sides are below the minimum, so 500 by 400 is raised to 900 by 600. The 1000 by 700
    // that follows is above it and is taken as it is.
    s.windows().userResize(s.handle(), {500, 400});
    EXPECT_EQ(s.windows().clientRect(s.handle()), (platform::Rect{0, 0, 900, 600}));
    s.windows().userResize(s.handle(), {1000, 700});
    const auto* view = s.windows().window(s.session.views.last->viewWindow());
    EXPECT_EQ(view->rect, (platform::Rect{0, 0, 1000, 700}));

    // A DPI change moves the window to the suggested rectangle.
    platform::Rect suggested{100, 50, 1600, 1000};
    // The message carries a pointer to the suggested rectangle in its last parameter. The
    // rectangle is used as given, with no further scaling.
    s.windows().send(s.handle(), platform::kWmDpiChanged, 0, reinterpret_cast<std::intptr_t>(&suggested));
    EXPECT_EQ(s.windows().window(s.handle())->rect, suggested);
}

TEST(HostWindow, TitleBarFollowsAppsUseLightTheme)
{
    const std::u16string_view key = kPersonalizeKey;
    // A value of 0 gives a dark title bar and 1 a light one. If the value is missing, the title
    // bar attribute is never set, which the empty optional stands for.
    for (const auto& [value, dark] : {std::pair{std::optional<std::uint32_t>{0}, std::optional<bool>{true}},
                                      std::pair{std::optional<std::uint32_t>{1}, std::optional<bool>{false}},
                                      std::pair{std::optional<std::uint32_t>{}, std::optional<bool>{}}}) {
        WindowSetup s;
        auto& registry = s.session.desktop.registry();
        // The key is created in each round, so the last one tests a missing value under an
        // existing key.
        registry.createKey(key);
        if (value)
            registry.setDword(key, u"AppsUseLightTheme", *value);
        ASSERT_TRUE(s.create());
        EXPECT_EQ(s.windows().window(s.handle())->darkTitleBar, dark);
        // Changing the colour setting while running re-reads it.
        registry.setDword(key, u"AppsUseLightTheme", 0);
        s.windows().send(s.handle(), platform::kWmDwmColorizationColorChanged);
        EXPECT_EQ(s.windows().window(s.handle())->darkTitleBar, std::optional<bool>{true});
    }
}

TEST(HostWindow, TheEngineSeesMessagesFirstAndFontChangesReachIt)
{
    WindowSetup s;
    ASSERT_TRUE(s.create());
    auto* view = s.session.views.last;
    s.windows().send(s.handle(), platform::kWmFontChange);
    EXPECT_EQ(view->fontReloads, 1);
    // The fake engine is told to consume the close message. The answer 0 shows that it never got
    // the chance, since a consumed message gives 7, as the next check shows.
    view->consume = platform::kWmClose;
    EXPECT_EQ(s.windows().send(s.handle(), platform::kWmClose), 0); // close is the window's own, before the engine
    view->consume = 0x0400u;
    EXPECT_EQ(s.windows().send(s.handle(), 0x0400u), 7);
}

TEST(HostWindow, DestructionReleasesTrayChannelViewAndClass)
{
    WindowSetup s;
    ASSERT_TRUE(s.create());
    s.firstFrame();
    const WindowId window = s.handle();
    // Destroys the window without "Sair" first, so the destructor alone has to remove the icon,
    // stop the resource monitor and unregister the class.
    s.window.reset();
    EXPECT_FALSE(s.windows().isWindow(window));
    EXPECT_TRUE(s.session.tray.icons().empty());
    EXPECT_FALSE(s.windows().classRegistered(kHostWindowClassName));
    EXPECT_FALSE(s.session.context.video.resourceMonitor.running.load());
    // The count of live windows has to return to 0, as this was the only window and the class goes
    // with the last one.
    EXPECT_EQ(s.classState.liveWindows, 0);
}

// Without a notification area (or an icon) nothing could bring a hidden window back: closing minimises it. An
// area that appears later shows the icon, and closing hides again.
TEST(HostWindow, WithoutANotificationAreaCloseMinimises)
{
    // In the first round the icon can be added once the area appears. In the second, adding still
    // fails, so the window has to go on minimising.
    for (const bool addFails : {false, true}) {
        SCOPED_TRACE(addFails);
        WindowSetup s;
        auto& tray = s.session.tray;
        tray.setAreaPresent(false);
        tray.setAddFails(addFails);
        ASSERT_TRUE(s.create());
        s.firstFrame();
        auto& windows = s.windows();
        const WindowId window = s.handle();
        windows.userClose(window);
        EXPECT_TRUE(windows.isVisible(window));
        EXPECT_TRUE(windows.isIconic(window));

        // Undoes the first minimising, so the state checked at the end comes from the second close
        // alone.
        windows.showWindow(window, ShowCommand::Restore);
        tray.setAreaPresent(true);
        windows.userClose(window);
        // A minimised window still counts as visible, so with addFails both checks expect true.
        // Without it the window is hidden and neither holds.
        EXPECT_EQ(windows.isVisible(window), addFails) << "hidden once the icon is shown";
        EXPECT_EQ(windows.isIconic(window), addFails);
    }
}

TEST(HostWindow, ATrayIconThatCannotBeAddedIsNeverRemoved)
{
    WindowSetup s;
    // Set before creation, so the attempt made at the first frame already fails. The window has to
    // appear all the same.
    s.session.tray.setAddFails(true);
    ASSERT_TRUE(s.create());
    s.firstFrame();
    EXPECT_TRUE(s.windows().isVisible(s.handle()));
    EXPECT_FALSE(s.window->trayAdded());
    s.window.reset();
    // Removal depends on the icon having been added, so destroying the window must not ask the
    // tray to delete anything.
    EXPECT_EQ(s.session.tray.deletions(), 0);
}

} // namespace
} // namespace host::testing
