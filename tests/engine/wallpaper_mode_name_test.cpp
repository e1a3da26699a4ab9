#include "engine/api/wallpaper_mode_name.h"

#include <gtest/gtest.h>

#include <string_view>

using engine::modeFromName;
using engine::modeName;
using engine::WallpaperMode;

namespace {

struct KnownName {
    WallpaperMode mode;
    std::string_view name;
};

// Spelled out here rather than taken from the header: the names are what state files, registry values and the
// other end of the channel already hold.
constexpr KnownName kKnown[] = {
    {WallpaperMode::Stretch, "Stretch"},        {WallpaperMode::Fill, "Fill"}, {WallpaperMode::Fit, "Fit"},
    {WallpaperMode::Center, "Center"},          {WallpaperMode::Tile, "Tile"}, {WallpaperMode::Duplicate, "Duplicate"},
    {WallpaperMode::PerMonitor, "Per-Monitor"}, {WallpaperMode::Span, "span"},
};

static_assert(modeFromName("Per-Monitor") == WallpaperMode::PerMonitor);
static_assert(modeName(WallpaperMode::Fill) == "Fill");

TEST(WallpaperModeName, EveryKnownNameRoundTrips)
{
    for (const auto& [mode, name] : kKnown) {
        SCOPED_TRACE(name);
        EXPECT_EQ(modeFromName(name), mode);
        EXPECT_EQ(modeName(mode), name);
    }
    EXPECT_EQ(std::size(kKnown), engine::kWallpaperModeNames.size());
}

TEST(WallpaperModeName, AnyOtherNameIsOther)
{
    // Matched exactly: another case, a blank or a near spelling is a name of its own, kept as received.
    for (const std::string_view name :
         {"", "stretch", "FILL", "Span", "PerMonitor", "Per-monitor", " Fit", "Tile ", "Other", "Stretch\n"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(modeFromName(name), WallpaperMode::Other);
    }
    EXPECT_EQ(modeFromName(std::string_view("Fill\0", 5)), WallpaperMode::Other);
    EXPECT_EQ(modeName(WallpaperMode::Other), "");
}

} // namespace
