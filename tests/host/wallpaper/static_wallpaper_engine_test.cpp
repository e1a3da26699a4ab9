/*
 * Drives the wallpaper engine against simulated displays, wallpaper settings and a debug log. A
 * test arranges monitors or failures through f.sim, calls the engine, then compares its results
 * with the stored pictures, the recorded calls and the log lines. Engine positions follow monitor
 * enumeration, while the desktop-wallpaper interface numbers its devices in an order of its own;
 * the two-monitor fixture makes the two disagree. Failures set in the simulation last until they
 * are reset, so the order of steps within a test matters.
 */
#include <gtest/gtest.h>

#include "wallpaper_test_support.h"

namespace host {
namespace {

using platform::WallpaperPosition;
using Calls = std::vector<std::string>;

TEST(StaticWallpaperEngine, SetsTheSessionWallpaperWithBackslashes)
{
    test::EngineFixture f;
    EXPECT_TRUE(f.engine.SetWallpaper("C:/Pictures/a.jpg"));
    EXPECT_EQ(f.sim.wallpapers().current(), u"C:\\Pictures\\a.jpg");
    EXPECT_EQ(f.engine.GetCurrentWallpaperPath(), "C:\\Pictures\\a.jpg");

    // The successful set above logged nothing, so the log holds just this failure's line, with the
    // code in decimal. The earlier picture stays current.
    f.sim.wallpapers().setSetFailure(87u);
    EXPECT_FALSE(f.engine.SetWallpaper("C:/Pictures/b.jpg"));
    EXPECT_EQ(f.log(), Calls{"SetWallpaper failed with error code: 87\n"});
    EXPECT_EQ(f.sim.wallpapers().current(), u"C:\\Pictures\\a.jpg");
}

TEST(StaticWallpaperEngine, ReadsAndRefreshesTheCurrentWallpaper)
{
    test::EngineFixture f;
    EXPECT_FALSE(f.engine.RefreshDesktopWallpaper()); // nothing set: nothing changes
    EXPECT_TRUE(f.sim.wallpapers().calls().empty());

    f.sim.wallpapers().setCurrent(u"D:\\Fotos\\Grüße.jpg");
    EXPECT_EQ(f.engine.GetCurrentWallpaperPath(), "D:\\Fotos\\Grüße.jpg");
    // Refreshing reads the current path and sets that same path again, which shows as a single
    // recorded set call.
    EXPECT_TRUE(f.engine.RefreshDesktopWallpaper());
    EXPECT_EQ(f.sim.wallpapers().calls(), Calls{"SPI set D:\\Fotos\\Grüße.jpg"});
    // The result is that of setting it again.
    f.sim.wallpapers().setSetFailure(5u);
    EXPECT_FALSE(f.engine.RefreshDesktopWallpaper());
    // Lifted first, so that the next false result comes from the failed read and not from the set.
    f.sim.wallpapers().setSetFailure(std::nullopt);

    f.sim.wallpapers().setGetFails(true);
    EXPECT_EQ(f.engine.GetCurrentWallpaperPath(), "");
    EXPECT_FALSE(f.engine.RefreshDesktopWallpaper());
    f.sim.wallpapers().setGetFails(false);
    f.sim.wallpapers().setCurrent(u"D:\\" + std::u16string(300, u'x')); // longer than the 260-character buffer
    EXPECT_EQ(f.engine.GetCurrentWallpaperPath(), "");
}

// Two monitors whose desktop-wallpaper device order is the reverse of the enumeration order.
struct TwoMonitors : test::EngineFixture {
    // Members are initialized in declaration order: both monitors must be added before their
    // device paths are read, and left must come first to be monitors()[0].
    platform::MonitorId left = sim.displays().addMonitor({0, 0, 1920, 1080}, true);
    platform::MonitorId right = sim.displays().addMonitor({1920, 0, 3200, 1024});
    std::u16string leftDevice = sim.displays().monitors()[0].devicePath;
    std::u16string rightDevice = sim.displays().monitors()[1].devicePath;
    // Interface index 0 is now the right monitor and 1 the left, while engine positions 0 and 1
    // remain left and right. Mixing up the numberings would reach the wrong monitor.
    TwoMonitors() { sim.displays().setDeviceOrder({right, left}); }
};

TEST(StaticWallpaperEngine, ListsReadableMonitorsInEnumerationOrder)
{
    TwoMonitors f;
    // Added last although it lies left of the primary, so a list sorted by coordinates would fail:
    // -1280 is expected at index 2.
    const auto middle = f.sim.displays().addMonitor({-1280, 0, 0, 720});
    auto list = f.engine.ListMonitors();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].name, "\\\\.\\DISPLAY2");
    EXPECT_FALSE(list[1].isPrimary);
    // The simulation takes edges, the list gives sizes: 3200 - 1920 = 1280 wide.
    EXPECT_EQ((std::array{list[1].left, list[1].top, list[1].width, list[1].height}),
              (std::array{1920, 0, 1280, 1024}));
    EXPECT_TRUE(list[0].isPrimary);
    EXPECT_EQ(list[2].left, -1280);

    // An unreadable monitor takes no position: the third becomes the second.
    f.sim.displays().setReadable(f.right, false);
    list = f.engine.ListMonitors();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].left, -1280);
    auto wallpaper = f.sim.wallpapers().create();
    // The lookup has to skip the unreadable monitor just as the list does: position 1 now means
    // entry 2 of the simulation, which still holds all three.
    const auto device = f.engine.FindMonitorDevicePath(*wallpaper, 1);
    ASSERT_TRUE(device);
    EXPECT_EQ(*device, f.sim.displays().monitors()[2].devicePath);
    (void)middle;
}

TEST(StaticWallpaperEngine, SetsOneMonitorByItsDevicePathFilledAndLogs)
{
    TwoMonitors f;
    EXPECT_TRUE(f.engine.SetWallpaperForMonitor(1, "D:/x/b.png"));
    // The stored path has backslashes, while the log line below keeps the path as the caller
    // passed it.
    EXPECT_EQ(f.sim.wallpapers().deviceWallpaper(f.rightDevice), u"D:\\x\\b.png");
    EXPECT_EQ(f.sim.wallpapers().deviceWallpaper(f.leftDevice), std::nullopt);
    EXPECT_EQ(f.sim.wallpapers().position(), WallpaperPosition::Fill);
    EXPECT_EQ(f.log(), Calls{"[WallpaperAPI] SetWallpaperForMonitor(1) hr=0x00000000 path=D:/x/b.png\n"});
    // The interface object made for the call is released by the time it returns.
    EXPECT_EQ(f.sim.wallpapers().liveObjects(), 0);

    f.sim.debug().clear();
    f.sim.wallpapers().setDeviceSetResult(platform::kFail);
    EXPECT_FALSE(f.engine.SetWallpaperForMonitor(0, "D:\\x\\c.png"));
    EXPECT_EQ(f.log(), Calls{"[WallpaperAPI] SetWallpaperForMonitor(0) hr=0x80004005 path=D:\\x\\c.png\n"});
}

TEST(StaticWallpaperEngine, RefusesMonitorsItCannotAddressAfterSettingFill)
{
    struct Case {
        const char* name;
        int position;
        // Left empty by the index cases, hence the check before the call: invoking an empty
        // std::function throws.
        std::function<void(TwoMonitors&)> arrange;
        std::string line;
        // Fill is set before the monitor is looked up, so that call is recorded even when the
        // lookup fails; without an interface object there is none.
        Calls calls;
    };
    const std::string outOfRange = "[WallpaperAPI] Monitor index out of range\n";
    const Case cases[] = {
        {"index -1", -1, {}, outOfRange, {"SetPosition 4"}},
        {"index == count", 2, {}, outOfRange, {"SetPosition 4"}},
        {"no matching device path",
         0,
         [](TwoMonitors& f) {
             f.sim.wallpapers().setDevicePathUnreadable(1, true); // the left monitor's device
         },
         "[WallpaperAPI] Failed to get monitor device path\n",
         {"SetPosition 4"}},
        {"no wallpaper object",
         0,
         [](TwoMonitors& f) { f.sim.wallpapers().setCreateFails(true); },
         "[WallpaperAPI] Failed to create IDesktopWallpaper instance\n",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case keeps failures, log and calls from carrying over.
        TwoMonitors f;
        if (c.arrange)
            c.arrange(f);
        EXPECT_FALSE(f.engine.SetWallpaperForMonitor(c.position, "D:\\a.jpg"));
        EXPECT_EQ(f.log(), Calls{c.line});
        EXPECT_EQ(f.sim.wallpapers().calls(), c.calls);
    }
}

TEST(StaticWallpaperEngine, ReportsRealWallpapersInTheInterfacesOwnOrder)
{
    TwoMonitors f;
    const auto third = f.sim.displays().addMonitor({-800, 0, 0, 600});
    // Enumeration is left, right, third; the interface has right, third, left. No monitor has the
    // same index in both, so keys taken from the enumeration would show.
    f.sim.displays().setDeviceOrder({f.right, third, f.left});
    const auto thirdDevice = f.sim.displays().monitors()[2].devicePath;
    f.sim.wallpapers().setDeviceWallpaper(f.rightDevice, u"D:\\Fotos\\Grüße.jpg");
    f.sim.wallpapers().setDeviceWallpaper(thirdDevice, u""); // solid colour
    f.sim.wallpapers().setDeviceWallpaper(f.leftDevice, u"C:\\a.jpg");

    EXPECT_EQ(f.engine.GetRealMonitorsWallpapers(),
              (std::map<std::int32_t, std::string>{{0, "D:\\Fotos\\Grüße.jpg"}, {1, ""}, {2, "C:\\a.jpg"}}));
    EXPECT_EQ(f.log(), Calls{"[WallpaperAPI] GetRealMonitorsWallpapers: found 3 monitors\n"});

    // An unreadable picture gives the empty text; an unreadable device path leaves its key out.
    f.sim.wallpapers().setDeviceWallpaperUnreadable(f.leftDevice, true);
    f.sim.wallpapers().setDevicePathUnreadable(0, true);
    // Key 0, the right monitor, is gone and the others keep their numbers: 1 is still the solid
    // colour, 2 the unreadable picture.
    EXPECT_EQ(f.engine.GetRealMonitorsWallpapers(), (std::map<std::int32_t, std::string>{{1, ""}, {2, ""}}));

    f.sim.debug().clear();
    f.sim.wallpapers().setCreateFails(true);
    EXPECT_TRUE(f.engine.GetRealMonitorsWallpapers().empty());
    EXPECT_EQ(f.log(), Calls{"[WallpaperAPI] GetRealMonitorsWallpapers: failed to create IDesktopWallpaper\n"});
}

} // namespace
} // namespace host
