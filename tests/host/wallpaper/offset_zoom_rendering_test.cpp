/*
 * Runs the engine against a simulated desktop of two monitors and checks the bitmaps it draws,
 * their names, the wallpaper it sets and what it logs. A picture is loaded, placed on a canvas the
 * size of one monitor or of the virtual screen, and saved in the temporary folder; the file is
 * then set as wallpaper or its path returned. Two names alternate per monitor, so the order of
 * calls decides which one a test expects. Failures are switched on in the simulation, and the
 * engine must then leave the desktop as it was or fall back to the picture file.
 */
#include <gtest/gtest.h>

#include <QImageReader>

#include <functional>
#include <limits>

#include "host/platform/sim/sim_registry.h"
#include "host/wallpaper/temp_bitmap_names.h"
#include "wallpaper_test_support.h"

namespace host {
namespace {

using platform::sim::kDesktopKey;
using platform::sim::kWallpaperHistoryKey;
using Calls = std::vector<std::string>;

// The rectangles are left, top, right, bottom: the left monitor is 1920 x 1080, the right one 1280
// x 1024, and together they span 3200 x 1080. The members are initialised in order, after the base
// has made sim, so both monitors exist before monitors() is read for the device paths.
struct RenderFixture : test::EngineFixture {
    platform::MonitorId left = sim.displays().addMonitor({0, 0, 1920, 1080}, true);
    platform::MonitorId right = sim.displays().addMonitor({1920, 0, 3200, 1024});
    std::u16string leftDevice = sim.displays().monitors()[0].devicePath;
    std::u16string rightDevice = sim.displays().monitors()[1].devicePath;

    RenderFixture()
    {
        // The devices are listed in the reverse of the monitor order, so a layout that paired them
        // by position would put a bitmap on the wrong monitor.
        sim.displays().setDeviceOrder({right, left});
        sim.files().writeImage(u"C:\\Pictures\\quarters.png", test::quarters(1000, 1000), "PNG");
        sim.files().writeImage(u"C:\\Pictures\\photo.jpg", test::quarters(640, 480), "JPEG");
        sim.files().writeImage(u"C:\\Pictures\\photo.webp", test::quarters(320, 200), "WEBP");
        sim.files().writeImage(u"C:\\Pictures\\photo.bmp", test::quarters(300, 300), "BMP");
        sim.files().writeFile(u"C:\\Pictures\\notes.txt", "not a picture at all");
        sim.files().writeFile(u"C:\\Pictures\\empty.png", "");
        // A bitmap header that claims 0 x 0 pixels.
        QByteArray zero(54, '\0');
        // The letters BM, the offset 54 to the pixels, a header size of 40, one plane and 32 bits
        // a pixel make the header well formed; width and height, at offsets 18 and 22, stay zero.
        zero[0] = 'B', zero[1] = 'M', zero[10] = 54, zero[14] = 40, zero[26] = 1, zero[28] = 32;
        sim.files().writeFile(u"C:\\Pictures\\zero.bmp", zero);
    }
};

// GetTempPathW fills a buffer of 260 characters, terminator included.
std::u16string tempFolderOfLength(std::size_t length)
{
    // The parts add up to length: 3 + 200 + 1 + (length - 205) + 1. Below 205 the subtraction
    // would wrap round. 259 is the longest that fits the buffer with its terminator, and 260 is
    // one too many.
    return u"C:\\" + std::u16string(200, u'a') + u"\\" + std::u16string(length - 205, u'b') + u"\\";
}

TEST(TempBitmapNames, AlternateTwoNamesPerMonitorWithSharedCountersModulo16)
{
    // Monitor 19 shares the counter of monitor 3: the first call for 3 gives 0, the one for 19
    // gives 1, and the next for 3 gives 0 again.
    std::array<std::uint32_t, 16> counters{};
    EXPECT_EQ(NextTempImageIndex(counters, 2), 0);
    EXPECT_EQ(NextTempImageIndex(counters, 2), 1);
    EXPECT_EQ(NextTempImageIndex(counters, 2), 0);
    EXPECT_EQ(NextTempImageIndex(counters, 3), 0);
    EXPECT_EQ(NextTempImageIndex(counters, 19), 1); // 19 mod 16 == 3
    EXPECT_EQ(NextTempImageIndex(counters, 3), 0);
    // The name has the full number 19, not 3, so two monitors that share a counter still write
    // different files.
    EXPECT_EQ(LayoutBitmapFileName(19, 1), u"dkl_temp_monitor_19_1.bmp");
    EXPECT_EQ(MonitorImageFileName(2, 0), u"dkl_temp_monitor_image_2_0.bmp");
}

TEST(OffsetZoomRendering, NamesFollowTheirOwnCounterPerKind)
{
    RenderFixture f;
    const auto source = f.sim.imaging().load(u"C:\\Pictures\\quarters.png");
    ASSERT_TRUE(source);
    std::vector<std::u16string> layout;
    // A failed render becomes ?, which equals none of the expected names, so it shows in the
    // comparison. Position 3 gets 0 both times because 19 took the 1 in between.
    for (int position : {2, 2, 2, 3, 19, 3})
        layout.push_back(
            f.engine.RenderLayoutBitmap(*source, {0, 0, 64, 36}, "Fill", 1.0, 0, 0, position).value_or(u"?"));
    EXPECT_EQ(layout,
              (std::vector<std::u16string>{f.wtemp("dkl_temp_monitor_2_0.bmp"), f.wtemp("dkl_temp_monitor_2_1.bmp"),
                                           f.wtemp("dkl_temp_monitor_2_0.bmp"), f.wtemp("dkl_temp_monitor_3_0.bmp"),
                                           f.wtemp("dkl_temp_monitor_19_1.bmp"), f.wtemp("dkl_temp_monitor_3_0.bmp")}));
    // The render-window kind counts on its own.
    EXPECT_EQ(f.engine.RenderMonitorImage(1, "C:/Pictures/quarters.png", "Fill", 1.0, 0, 0),
              f.wtemp("dkl_temp_monitor_image_1_0.bmp"));
    EXPECT_EQ(f.engine.RenderMonitorImage(1, "C:/Pictures/quarters.png", "Fill", 1.0, 0, 0),
              f.wtemp("dkl_temp_monitor_image_1_1.bmp"));
    EXPECT_TRUE(f.sim.files().fileExists(f.wtemp("dkl_temp_monitor_19_1.bmp")));
    EXPECT_EQ(f.sim.imaging().running(), 0);
}

TEST(OffsetZoomRendering, DecodesEveryFormatAndRefusesWhatIsNoPicture)
{
    RenderFixture f;
    for (const char* path :
         {"C:/Pictures/photo.jpg", "C:/Pictures/photo.webp", "C:/Pictures/photo.bmp", "c:\\PICTURES\\QUARTERS.PNG"}) {
        SCOPED_TRACE(path);
        const auto file = f.engine.RenderMonitorImage(1, path, "Fill", 1.0, 0, 0);
        ASSERT_FALSE(file.empty());
        const QImage bmp = f.sim.files().readImage(file);
        // Monitor 1 is 1280 x 1024. The points tested lie at a quarter and at three quarters of
        // both sides, well away from the middle where the colours meet, and are compared with a
        // tolerance because JPEG does not keep colours exactly.
        ASSERT_EQ(bmp.size(), QSize(1280, 1024));
        EXPECT_TRUE(test::near(bmp.pixel(320, 256), test::kTopLeft));
        EXPECT_TRUE(test::near(bmp.pixel(960, 768), test::kBottomRight));
    }
    for (const char* path : {"C:/Pictures/missing.png", "C:/Pictures/notes.txt", "C:/Pictures/empty.png",
                             "C:/Pictures/zero.bmp", "", "relative.png", "C:/Pictures/../../etc/passwd"}) {
        SCOPED_TRACE(path);
        f.sim.debug().clear();
        EXPECT_EQ(f.engine.RenderMonitorImage(0, path, "Fill", 1.0, 0, 0), u"");
        // The zoom of 1.5 makes this call need a render; at 1 it would set the file undrawn. Two
        // calls fail in a round but one line is logged, so just one of them reports it.
        EXPECT_FALSE(f.engine.ApplyOffsetZoomWallpaper(path, "Fill", 1.5, 0, 0));
        EXPECT_EQ(f.log(), Calls{"[WallpaperAPI] Failed to load source image\n"});
    }
    // Two monitors exist, so the valid indexes are 0 and 1; one step past either end gives the
    // empty text.
    EXPECT_EQ(f.engine.RenderMonitorImage(-1, "C:/Pictures/photo.jpg", "Fill", 1.0, 0, 0), u"");
    EXPECT_EQ(f.engine.RenderMonitorImage(2, "C:/Pictures/photo.jpg", "Fill", 1.0, 0, 0), u"");
    EXPECT_EQ(f.sim.imaging().running(), 0);
    EXPECT_EQ(f.sim.wallpapers().current(), u"");
}

TEST(OffsetZoomRendering, WithoutOffsetsOrZoomOnlyAppliesTheModeAndSetsTheFile)
{
    RenderFixture f;
    // A zoom of 1.0005 is near enough to 1 to count as no zoom, so the original file is set and
    // the placing is left to Windows through the style value.
    EXPECT_TRUE(f.engine.ApplyOffsetZoomWallpaper("C:/Pictures/quarters.png", "Fit", 1.0005, 0, 0));
    EXPECT_EQ(f.sim.imaging().renders(), 0);
    EXPECT_EQ(f.sim.registry().string(kDesktopKey, u"WallpaperStyle"), u"6");
    EXPECT_EQ(f.sim.wallpapers().current(), u"C:\\Pictures\\quarters.png");
    EXPECT_FALSE(f.sim.files().fileExists(f.wtemp("dkl_offset_wallpaper.bmp")));

    // A zoom that is not a number counts as 1 here too.
    EXPECT_TRUE(f.engine.ApplyOffsetZoomWallpaper("C:/Pictures/photo.jpg", "Fill",
                                                  std::numeric_limits<double>::quiet_NaN(), 0, 0));
    EXPECT_EQ(f.sim.imaging().renders(), 0);
    EXPECT_EQ(f.sim.wallpapers().current(), u"C:\\Pictures\\photo.jpg");
}

TEST(OffsetZoomRendering, RendersTheWholeVirtualScreenSpansItAndPurgesTheHistory)
{
    RenderFixture f;
    // The earlier wallpaper's history entry has to be what is left in slot 0 after the call, with
    // slot 1 missing.
    f.sim.wallpapers().setCurrent(u"D:\\Photos\\beach.jpg");
    f.sim.registry().setString(kWallpaperHistoryKey, u"BackgroundHistoryPath0", u"D:\\Photos\\beach.jpg");

    EXPECT_TRUE(f.engine.ApplyOffsetZoomWallpaper("C:/Pictures/quarters.png", "Fill", 1.0, 0, 100));
    const auto file = f.wtemp("dkl_offset_wallpaper.bmp");
    EXPECT_EQ(f.sim.wallpapers().current(), file);
    EXPECT_EQ(f.sim.registry().string(kDesktopKey, u"WallpaperStyle"), u"22");
    EXPECT_EQ(f.sim.registry().string(kDesktopKey, u"TileWallpaper"), u"0");
    EXPECT_EQ(f.log(), Calls{"[WallpaperAPI] Offset wallpaper applied successfully\n"});
    EXPECT_EQ(f.sim.registry().string(kWallpaperHistoryKey, u"BackgroundHistoryPath0"), u"D:\\Photos\\beach.jpg");
    EXPECT_FALSE(f.sim.registry().hasValue(kWallpaperHistoryKey, u"BackgroundHistoryPath1"));

    // Cover is applied to the 3200 x 1080 virtual screen: 3200 x 3200 at (0, -1060), moved 100 down.
    EXPECT_EQ(f.sim.imaging().lastDestination(), (platform::DrawRect{0, -960, 3200, 3200}));
    const QImage bmp = f.sim.files().readImage(file);
    ASSERT_EQ(bmp.size(), QSize(3200, 1080));
    // The picture's middle lies at x = 1600 and y = -960 + 1600 = 640. The two points are ten
    // pixels to either side of it, so a larger shift would show as a wrong colour.
    EXPECT_EQ(bmp.pixel(1590, 630), test::kTopLeft);
    EXPECT_EQ(bmp.pixel(1610, 650), test::kBottomRight);
    EXPECT_EQ(f.sim.imaging().running(), 0);

    // "Stretch" is the span, which keeps the picture's aspect: an offset must not distort it.
    EXPECT_TRUE(f.engine.ApplyOffsetZoomWallpaper("C:/Pictures/quarters.png", "Stretch", 1.0, 0, 100));
    EXPECT_EQ(f.sim.imaging().lastDestination(), (platform::DrawRect{0, -960, 3200, 3200}));

    // With no virtual-screen metrics the primary screen's size is used.
    f.sim.displays().setVirtualScreenSizeOverride(platform::Size{0, 0});
    EXPECT_TRUE(f.engine.ApplyOffsetZoomWallpaper("C:/Pictures/quarters.png", "Fill", 2.0, 0, 0));
    EXPECT_EQ(f.sim.imaging().lastCanvas(), (platform::Size{1920, 1080}));
}

TEST(OffsetZoomRendering, ChangesNothingWhenAStepFails)
{
    struct Case {
        const char* name;
        std::function<void(RenderFixture&)> arrange;
        // The exact lines expected; an empty list means that the step fails without a message.
        Calls log;
    };
    const Case cases[] = {
        {"imaging does not start",
         [](RenderFixture& f) { f.sim.imaging().setStartupFails(true); },
         {"[WallpaperAPI] GDI+ startup failed\n"}},
        {"bitmap cannot be saved", [](RenderFixture& f) { f.sim.imaging().setSaveFails(true); }, {}},
        {"no temporary folder", [](RenderFixture& f) { f.sim.files().setTempPath(std::nullopt); }, {}},
        {"temporary folder too long for its buffer",
         [](RenderFixture& f) { f.sim.files().setTempPath(tempFolderOfLength(260)); },
         {}},
        {"Windows refuses the file",
         [](RenderFixture& f) { f.sim.wallpapers().setSetFailure(5u); },
         {"[WallpaperAPI] SystemParametersInfoW failed\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RenderFixture f;
        f.sim.wallpapers().setCurrent(u"D:\\Photos\\beach.jpg");
        c.arrange(f);
        // Zoom and offsets all differ from their neutral values, so the call has to take the
        // rendering path, where these failures lie.
        EXPECT_FALSE(f.engine.ApplyOffsetZoomWallpaper("C:/Pictures/quarters.png", "Fill", 1.2, 5, 5));
        EXPECT_EQ(f.log(), c.log);
        EXPECT_EQ(f.sim.wallpapers().current(), u"D:\\Photos\\beach.jpg");
        EXPECT_EQ(f.sim.imaging().running(), 0);
    }
}

TEST(OffsetZoomRendering, MonitorImageIsTheEmptyTextWhenNoBitmapIsSaved)
{
    const std::function<void(RenderFixture&)> failures[] = {
        [](RenderFixture& f) { f.sim.imaging().setSaveFails(true); },
        [](RenderFixture& f) { f.sim.imaging().setStartupFails(true); },
        [](RenderFixture& f) { f.sim.files().setTempPath(std::nullopt); },
        [](RenderFixture& f) { f.sim.files().setTempPath(tempFolderOfLength(260)); },
    };
    for (const auto& fail : failures) {
        RenderFixture f;
        fail(f);
        EXPECT_EQ(f.engine.RenderMonitorImage(0, "C:/Pictures/quarters.png", "Fill", 1.0, 0, 0), u"");
        EXPECT_EQ(f.sim.imaging().running(), 0);
    }
    RenderFixture f;
    const auto longest = tempFolderOfLength(259);
    f.sim.files().setTempPath(longest);
    EXPECT_EQ(f.engine.RenderMonitorImage(0, "C:/Pictures/quarters.png", "Fill", 1.0, 0, 0),
              longest + u"dkl_temp_monitor_image_0_0.bmp");
}

TEST(OffsetZoomRendering, ExtremeZoomAndOffsetsRenderWithoutFault)
{
    RenderFixture f;
    const auto maxOffset = std::numeric_limits<std::int32_t>::max();
    // Covering 3200 x 1080 with a square picture makes it 3200 wide, and the limit of 100 gives
    // 320000; 1e308 without a limit would not fit an integer coordinate.
    EXPECT_TRUE(f.engine.ApplyOffsetZoomWallpaper("C:/Pictures/quarters.png", "Fill", 1e308, 0, 0));
    EXPECT_EQ(f.sim.imaging().lastDestination().width, 320000); // zoom held to 100
    // Offsets at the ends of the 32-bit range push the picture off the canvas, so both corners are
    // black. Here a left edge plus a width no longer fits in 32 bits.
    EXPECT_TRUE(f.engine.ApplyOffsetZoomWallpaper("C:/Pictures/quarters.png", "Fill", -1.0, maxOffset, -maxOffset));
    const QImage bmp = f.sim.files().readImage(f.wtemp("dkl_offset_wallpaper.bmp"));
    ASSERT_FALSE(bmp.isNull());
    EXPECT_TRUE(test::isBlack(bmp.pixel(0, 0)) && test::isBlack(bmp.pixel(3199, 1079)));
    // -maxOffset - 1 is the smallest 32-bit value, written so that no step overflows. The name
    // returned shows that a bitmap was still made.
    EXPECT_EQ(f.engine.RenderMonitorImage(0, "C:/Pictures/quarters.png", "Fill",
                                          std::numeric_limits<double>::infinity(), -maxOffset - 1, maxOffset),
              f.wtemp("dkl_temp_monitor_image_0_0.bmp"));
}

TEST(StaticMonitorLayout, GivesEachDeviceARealBitmapOrItsOwnFile)
{
    RenderFixture f;
    // The right monitor starts with a picture so that the entry of type none has something to
    // clear.
    f.sim.wallpapers().setDeviceWallpaper(f.rightDevice, u"D:\\before.jpg");
    f.engine.ApplyStaticMonitorLayout({
        {.monitorIndex = 0, .type = "image", .path = "C:/Pictures/quarters.png", .mode = "Fill", .zoom = 0.5},
        {.monitorIndex = 1, .type = "none"},
        {.monitorIndex = 5, .type = "image", .path = "C:/Pictures/quarters.png"}, // no such monitor
    });
    const auto leftBitmap = f.wtemp("dkl_temp_monitor_0_0.bmp");
    EXPECT_EQ(f.sim.wallpapers().deviceWallpaper(f.leftDevice), leftBitmap);
    EXPECT_EQ(f.sim.wallpapers().deviceWallpaper(f.rightDevice), u"");
    EXPECT_EQ(f.sim.wallpapers().position(), platform::WallpaperPosition::Fill);
    QImageReader reader(QString::fromStdString(f.sim.files().localPath(leftBitmap)));
    EXPECT_EQ(reader.format(), "bmp");
    const QImage bmp = reader.read();
    // Covering 1920 x 1080 takes 1920 x 1920; zoom 0.5 halves that to 960 x 960, centred at (1920
    // - 960) / 2 = 480 and (1080 - 960) / 2 = 60. Its middle is (960, 540), between the two
    // coloured points tested.
    ASSERT_EQ(bmp.size(), QSize(1920, 1080));
    EXPECT_TRUE(test::isBlack(bmp.pixel(470, 540))); // left of the 960 x 960 picture at (480, 60)
    EXPECT_TRUE(test::isBlack(bmp.pixel(960, 50)));  // above it
    EXPECT_EQ(bmp.pixel(950, 530), test::kTopLeft);
    EXPECT_EQ(bmp.pixel(970, 550), test::kBottomRight);
    // Our bitmap entered Windows' history and was purged from it again.
    for (const char16_t* slot : {u"BackgroundHistoryPath0", u"BackgroundHistoryPath1"})
        EXPECT_NE(f.sim.registry().string(kWallpaperHistoryKey, slot), leftBitmap);

    // Video and image-without-path entries leave their monitor alone; an unloadable source is set itself.
    f.sim.wallpapers().clearCalls();
    f.engine.ApplyStaticMonitorLayout({
        {.monitorIndex = 0, .type = "video", .path = "C:/Videos/a.mp4"},
        {.monitorIndex = 0, .type = "image"},
        {.monitorIndex = 1, .type = "image", .path = "C:/Pictures/notes.txt", .mode = "Fill", .zoom = 2.0},
    });
    // The full list of calls shows that the left monitor was not touched. notes.txt cannot be
    // decoded, so its own path is set and the zoom of 2 has no effect.
    EXPECT_EQ(f.sim.wallpapers().calls(),
              (Calls{"SetPosition 4", "SetWallpaper " + WideToUtf8(f.rightDevice) + " C:\\Pictures\\notes.txt"}));
    EXPECT_EQ(f.sim.wallpapers().deviceWallpaper(f.leftDevice), leftBitmap);

    // A later entry for a monitor wins; the counter moves on to the other name.
    f.engine.ApplyStaticMonitorLayout({
        {.monitorIndex = 1, .type = "image", .path = "C:/Pictures/photo.jpg"},
        {.monitorIndex = 1, .type = "image", .path = "C:/Pictures/photo.webp", .mode = "Stretch"},
    });
    const auto rightBitmap = f.wtemp("dkl_temp_monitor_1_1.bmp");
    EXPECT_EQ(f.sim.wallpapers().deviceWallpaper(f.rightDevice), rightBitmap);
    EXPECT_EQ(f.sim.files().readImage(rightBitmap).size(), QSize(1280, 1024));
    EXPECT_EQ(f.sim.imaging().running(), 0);
    EXPECT_EQ(f.sim.wallpapers().liveObjects(), 0);
}

// One picture on every monitor of a layout is decoded once for all its bitmaps, and each bitmap is what a render
// of its own gives (monitors of different sizes, modes, zooms and offsets).
TEST(StaticMonitorLayout, BitmapsOfOnePictureComeFromOneDecode)
{
    for (const char* picture : {"C:/Pictures/photo.jpg", "C:/Pictures/quarters.png"}) {
        SCOPED_TRACE(picture);
        RenderFixture f;
        const auto source = f.sim.imaging().load(NormalizePath(picture, platform::PathStyle::Windows));
        ASSERT_TRUE(source);
        // These two renders take the names ending in _0 for monitors 0 and 1, so the layout moves
        // on to _1 and does not overwrite the bitmaps it is compared with.
        const auto alone0 = f.engine.RenderLayoutBitmap(*source, {0, 0, 1920, 1080}, "Fill", 1.0, 0, 0, 0);
        const auto alone1 = f.engine.RenderLayoutBitmap(*source, {1920, 0, 3200, 1024}, "Stretch", 1.5, 40, -20, 1);
        ASSERT_TRUE(alone0 && alone1);
        // The count may already include the renders above, so the layout's share is taken as a
        // difference.
        const int before = f.sim.imaging().renderCalls();

        f.engine.ApplyStaticMonitorLayout({
            {.monitorIndex = 0, .type = "image", .path = picture, .mode = "Fill"},
            {.monitorIndex = 1,
             .type = "image",
             .path = picture,
             .mode = "Stretch",
             .zoom = 1.5,
             .offsetX = 40,
             .offsetY = -20},
        });
        EXPECT_EQ(f.sim.imaging().renderCalls() - before, 1);
        const auto left = f.sim.wallpapers().deviceWallpaper(f.leftDevice).value_or(u"");
        const auto right = f.sim.wallpapers().deviceWallpaper(f.rightDevice).value_or(u"");
        EXPECT_EQ(left, f.wtemp("dkl_temp_monitor_0_1.bmp"));
        EXPECT_EQ(right, f.wtemp("dkl_temp_monitor_1_1.bmp"));
        const std::pair<std::u16string, std::u16string> pairs[] = {{left, *alone0}, {right, *alone1}};
        // The images must be equal pixel for pixel, with no tolerance, although one decode serves
        // two sizes, modes and zooms.
        for (const auto& [shared, own] : pairs)
            EXPECT_EQ(f.sim.files().readImage(shared), f.sim.files().readImage(own));
    }
}

TEST(StaticMonitorLayout, FallsBackToTheFilesWhenImagingIsMissingAndStopsWithoutTheObject)
{
    RenderFixture f;
    f.sim.imaging().setStartupFails(true);
    // Without imaging the zoom of 2 cannot be drawn, and the file itself is set for the device.
    f.engine.ApplyStaticMonitorLayout(
        {{.monitorIndex = 0, .type = "image", .path = "C:/Pictures/quarters.png", .zoom = 2.0}});
    EXPECT_EQ(f.sim.wallpapers().deviceWallpaper(f.leftDevice), u"C:\\Pictures\\quarters.png");

    f.sim.imaging().setStartupFails(false);
    f.sim.imaging().setSaveFails(true); // a bitmap that cannot be saved: the file itself
    f.engine.ApplyStaticMonitorLayout({{.monitorIndex = 1, .type = "image", .path = "C:/Pictures/photo.jpg"}});
    EXPECT_EQ(f.sim.wallpapers().deviceWallpaper(f.rightDevice), u"C:\\Pictures\\photo.jpg");

    f.sim.wallpapers().clearCalls();
    f.sim.wallpapers().setCreateFails(true);
    // Our own bitmap is planted in the history as a probe: it is still there afterwards, which
    // shows that the layout stopped without a purge as well as without a call to the desktop.
    f.sim.registry().setString(kWallpaperHistoryKey, u"BackgroundHistoryPath0", f.wtemp("dkl_temp_monitor_0_0.bmp"));
    f.engine.ApplyStaticMonitorLayout({{.monitorIndex = 0, .type = "none"}});
    EXPECT_TRUE(f.sim.wallpapers().calls().empty());
    EXPECT_EQ(f.sim.registry().string(kWallpaperHistoryKey, u"BackgroundHistoryPath0"),
              f.wtemp("dkl_temp_monitor_0_0.bmp"));
}

} // namespace
} // namespace host
