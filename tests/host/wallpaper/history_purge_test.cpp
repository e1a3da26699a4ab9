/*
 * Seeds the five history slots of a simulated registry, runs the purge and compares the slots with
 * what should be left. An entry goes when it lies in the temporary folder and its file name starts
 * with dkl_, both compared without regard to case; the rest move up in order and close the gaps.
 * The fixture holds the registry and the temporary path, so both are set before the engine is
 * called. The later tests cover a key that cannot be opened and the purge that follows a
 * successful set.
 */
#include <gtest/gtest.h>

#include "host/platform/sim/sim_registry.h"
#include "host/wallpaper/history_purge.h"
#include "wallpaper_test_support.h"

namespace host {
namespace {

using platform::sim::kWallpaperHistoryKey;
using Slots = std::array<std::optional<std::u16string>, 5>;

std::u16string slotName(int i)
{
    return u"BackgroundHistoryPath" + std::u16string(1, char16_t(u'0' + i));
}

void setHistory(test::EngineFixture& f, const Slots& entries)
{
    for (int i = 0; i < 5; ++i) {
        // Removing the value first makes an empty entry a missing value, not one left over from
        // before.
        f.sim.registry().removeValue(kWallpaperHistoryKey, slotName(i));
        if (entries[static_cast<std::size_t>(i)])
            f.sim.registry().setString(kWallpaperHistoryKey, slotName(i), *entries[static_cast<std::size_t>(i)]);
    }
}

Slots history(test::EngineFixture& f)
{
    Slots entries;
    for (int i = 0; i < 5; ++i)
        entries[static_cast<std::size_t>(i)] = f.sim.registry().string(kWallpaperHistoryKey, slotName(i));
    return entries;
}

TEST(HistoryPurge, DropsOnlyOurBitmapsInsideTheTemporaryFolder)
{
    struct Case {
        const char* name;
        std::optional<std::u16string> temp;
        Slots before;
        Slots after;
    };
    // Ends with a backslash, while one case below gives C:\Temp without it: the purge has to take
    // both forms.
    const std::u16string t = u"C:\\Users\\u\\AppData\\Local\\Temp\\";
    // In the gap case slots 0 and 3 hold foreign files, 1 is missing, and 2 and 4 are ours, so
    // slots 0 and 1 end up filled and the others missing. C:\Temp2 shows that the folder has to
    // match up to a separator.
    const Case cases[] = {
        {"the example",
         t,
         {t + u"DKL_offset_wallpaper.bmp", u"D:\\Photos\\beach.jpg", t + u"other.jpg", {}, {}},
         {u"D:\\Photos\\beach.jpg", t + u"other.jpg", {}, {}, {}}},
        {"dkl_ outside the temporary folder stays",
         t,
         {u"D:\\dkl_pictures\\x.jpg", t + u"dkl_temp_monitor_1_0.bmp", {}, {}, {}},
         {u"D:\\dkl_pictures\\x.jpg", {}, {}, {}, {}}},
        {"entries after a gap are kept and close it up",
         t,
         {u"D:\\a.jpg", {}, t + u"dkl_temp_monitor_0_1.bmp", u"E:\\b.png", t + u"DKL_TEMP_MONITOR_IMAGE_2_0.BMP"},
         {u"D:\\a.jpg", u"E:\\b.png", {}, {}, {}}},
        {"a folder that only starts like the temporary folder is not it",
         u"C:\\Temp",
         {u"C:\\Temp2\\dkl_x.bmp", u"C:\\Temp\\sub\\notdkl_x.bmp", u"C:\\temp\\dkl_offset_wallpaper.bmp", {}, {}},
         {u"C:\\Temp2\\dkl_x.bmp", u"C:\\Temp\\sub\\notdkl_x.bmp", {}, {}, {}}},
        {"unknown temporary folder: nothing is ours",
         std::nullopt,
         {t + u"DKL_offset_wallpaper.bmp", u"D:\\dkl_pictures\\x.jpg", {}, {}, {}},
         {t + u"DKL_offset_wallpaper.bmp", u"D:\\dkl_pictures\\x.jpg", {}, {}, {}}},
        {"nothing of ours: unchanged",
         t,
         {u"D:\\a.jpg", u"D:\\b.jpg", u"D:\\c.jpg", u"D:\\d.jpg", u"D:\\e.jpg"},
         {u"D:\\a.jpg", u"D:\\b.jpg", u"D:\\c.jpg", u"D:\\d.jpg", u"D:\\e.jpg"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::EngineFixture f;
        f.sim.files().setTempPath(c.temp);
        setHistory(f, c.before);
        f.engine.PurgeWallpaperHistory();
        EXPECT_EQ(history(f), c.after);
    }
}

TEST(HistoryPurge, LeavesTheHistoryAloneWhenTheKeyCannotBeOpened)
{
    test::EngineFixture f;
    const Slots before{f.wtemp("dkl_offset_wallpaper.bmp"), {}, {}, {}, {}};
    setHistory(f, before);
    // This fails the engine's opening of the key; history() can still read the slots.
    f.sim.registry().setOpenFails(kWallpaperHistoryKey, true);
    f.engine.PurgeWallpaperHistory();
    EXPECT_EQ(history(f), before);
}

TEST(HistoryPurge, RunsAfterEverySuccessfulSet)
{
    test::EngineFixture f;
    f.sim.displays().addMonitor({0, 0, 800, 600}, true);
    ASSERT_TRUE(f.engine.SetWallpaper("D:/Photos/beach.jpg"));
    // This set would leave our bitmap in the history; the purge takes it out, and beach.jpg is in
    // slot 0 again.
    ASSERT_TRUE(f.engine.SetWallpaper(f.temp("dkl_offset_wallpaper.bmp")));
    EXPECT_EQ(history(f), (Slots{u"D:\\Photos\\beach.jpg", {}, {}, {}, {}}));
    ASSERT_TRUE(f.engine.SetWallpaperForMonitor(0, f.temp("dkl_temp_monitor_0_0.bmp")));
    EXPECT_EQ(history(f), (Slots{u"D:\\Photos\\beach.jpg", {}, {}, {}, {}}));
}

} // namespace
} // namespace host
