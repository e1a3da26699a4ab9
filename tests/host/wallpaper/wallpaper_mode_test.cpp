/*
 * Checks how a wallpaper mode name becomes the two desktop registry strings and how those strings
 * are read back as a name, over the simulated registry. Writing and reading follow different
 * tables, so a mode need not come back under the name it was applied with. Applying a mode also
 * sets the current picture again, which the last test follows through the recorded calls. The
 * table cases run on fresh fixtures, so values from one do not reach the next.
 */
#include <gtest/gtest.h>

#include "host/platform/sim/sim_registry.h"
#include "host/wallpaper/wallpaper_mode.h"
#include "wallpaper_test_support.h"

namespace host {
namespace {

using platform::sim::kDesktopKey;

// Written and read back over the simulated registry; the last column shows the three asymmetries.
TEST(WallpaperMode, WritesTheTableAndReadsBackTheOtherTable)
{
    struct Case {
        const char* mode;
        const char16_t* style;
        const char16_t* tile;
        const char* readBack;
    };
    // "Fill" writes 10 and 0, the same pair as "Duplicate", and so reads back as that. Names match
    // by exact case: "fill" falls to 22 and 0 like the empty name.
    const Case cases[] = {
        {"Stretch", u"22", u"0", "Stretch"},
        {"Duplicate", u"10", u"0", "Duplicate"},
        {"Per-Monitor", u"0", u"0", "Stretch"},
        {"Tile", u"0", u"1", "Tile"},
        {"Fit", u"6", u"0", "Fit"},
        {"Fill", u"10", u"0", "Duplicate"},
        {"Center", u"22", u"0", "Stretch"},
        {"", u"22", u"0", "Stretch"},
        {"fill", u"22", u"0", "Stretch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        test::EngineFixture f;
        EXPECT_TRUE(f.engine.ApplyWallpaperMode(c.mode));
        EXPECT_EQ(f.sim.registry().string(kDesktopKey, u"WallpaperStyle"), c.style);
        EXPECT_EQ(f.sim.registry().string(kDesktopKey, u"TileWallpaper"), c.tile);
        EXPECT_EQ(f.engine.ReadWallpaperMode(), c.readBack);
    }
}

TEST(WallpaperMode, ReadsValuesTheProgramNeverWritesAndMissingOnes)
{
    using V = std::optional<std::u16string>;
    struct Case {
        V style, tile;
        const char* mode;
    };
    // In these rows the tile value counts only beside style 0: 0 and 1 give "Tile", while 10 and 1
    // stay "Duplicate".
    const Case cases[] = {
        {u"2", u"0", "Fill"},
        {u"2", std::nullopt, "Fill"},
        {std::nullopt, std::nullopt, "Stretch"},
        {std::nullopt, u"1", "Stretch"},
        {u"0", std::nullopt, "Stretch"},
        {u"0", u"1", "Tile"},
        {u"10", u"1", "Duplicate"},
        {u"6", u"1", "Fit"},
        {u"99", u"0", "Stretch"},
        {u"", u"", "Stretch"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RegistryToMode(c.style, c.tile), c.mode);
        test::EngineFixture f;
        // Both values go first, so that a std::nullopt row reads as missing whatever the fixture
        // starts with.
        f.sim.registry().removeValue(kDesktopKey, u"WallpaperStyle");
        f.sim.registry().removeValue(kDesktopKey, u"TileWallpaper");
        if (c.style)
            f.sim.registry().setString(kDesktopKey, u"WallpaperStyle", *c.style);
        if (c.tile)
            f.sim.registry().setString(kDesktopKey, u"TileWallpaper", *c.tile);
        EXPECT_EQ(f.engine.ReadWallpaperMode(), c.mode);
    }
    // A value too long for the 32-byte buffer counts as missing.
    test::EngineFixture f;
    // Cut short, this value would still begin with 2, the style of "Fill"; "Stretch" shows that it
    // is dropped whole.
    f.sim.registry().setString(kDesktopKey, u"WallpaperStyle", u"2" + std::u16string(40, u' '));
    EXPECT_EQ(f.engine.ReadWallpaperMode(), "Stretch");
}

TEST(WallpaperMode, SetsTheCurrentPictureAgainEvenWhenTheKeyCannotBeOpened)
{
    test::EngineFixture f;
    f.sim.wallpapers().setCurrent(u"D:\\Photos\\beach.jpg");
    f.sim.registry().setOpenFails(kDesktopKey, true);
    EXPECT_TRUE(f.engine.ApplyWallpaperMode("Tile"));
    EXPECT_EQ(f.sim.registry().string(kDesktopKey, u"TileWallpaper"), std::nullopt);
    EXPECT_EQ(f.sim.wallpapers().calls(), std::vector<std::string>{"SPI set D:\\Photos\\beach.jpg"});
    EXPECT_EQ(f.engine.ReadWallpaperMode(), "Stretch");

    // An empty current picture is set again as it is; a failed read sets nothing.
    test::EngineFixture g;
    EXPECT_TRUE(g.engine.ApplyWallpaperMode("Fit"));
    EXPECT_EQ(g.sim.wallpapers().calls(), std::vector<std::string>{"SPI set "});
    g.sim.wallpapers().clearCalls();
    // With no path to set again, the call still reports success.
    g.sim.wallpapers().setGetFails(true);
    EXPECT_TRUE(g.engine.ApplyWallpaperMode("Fit"));
    EXPECT_TRUE(g.sim.wallpapers().calls().empty());
}

} // namespace
} // namespace host
