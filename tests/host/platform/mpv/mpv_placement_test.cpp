// The libmpv placement of a source part in a destination rectangle, for a 640 x 480 frame in a 1920 x 1080
// window: the values the core turns back into the same rectangles.
#include <gtest/gtest.h>

#include "host/platform/mpv/mpv_placement.h"

namespace host::platform::mpv {
namespace {

constexpr VideoSize kFrame{640, 480};

struct PlacementCase {
    const char* name;
    NormalizedRect source;
    PixelRect destination;
    MpvPlacement expected;
};

TEST(MpvPlacement, PutsTheSourcePartOnTheDestination)
{
    const double quarter = 0.25 / 1920; // margins are a quarter pixel over, see marginRatio
    const PlacementCase cases[] = {
        // Cover: the frame drawn 1920 x 1440, 180 pixels of it above the window.
        {"fill crops top and bottom",
         {0.0f, 0.125f, 1.0f, 0.875f},
         {0, 0, 1920, 1080},
         {3.0, 3.0, -1.0, -1.0, 0.0, -0.125, 0.0, 0.0, 0.0, 0.0}},
        // Letterbox: the box is the destination, the frame fills it.
        {"fit pillarboxes",
         {0, 0, 1, 1},
         {240, 0, 1680, 1080},
         {2.25, 2.25, -1.0, -1.0, 0.0, 0.0, 240.0 / 1920 + quarter, 240.0 / 1920 + quarter, 0.0, 0.0}},
        // Moved right by 300: the box starts there; the frame starts a quarter of its width before the box.
        {"fill zoom 2 moved right",
         {0.25f, 0.25f, 0.75f, 0.75f},
         {300, 0, 2220, 1080},
         {6.0, 4.5, -1.0, -1.0, -0.25, -0.25, 300.0 / 1920 + quarter, 0.0, 0.0, 0.0}},
        // Larger than the window on every side: no box to cut, the frame starts before the window.
        {"stretch zoom 1.5",
         {0, 0, 1, 1},
         {-480, -270, 2400, 1350},
         {4.5, 3.375, -1.0, -1.0, -480.0 / 2880, -270.0 / 1620, 0.0, 0.0, 0.0, 0.0}},
        // Nothing of the destination in the window: the frame goes past the far edge.
        {"moved out of the window",
         {0, 0, 1, 1},
         {2000, 0, 3920, 1080},
         {3.0, 2.25, 1.0, -1.0, 3.0, 0.0, 0.0, 0.0, 0.0, 0.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = PlaceFrame(c.source, c.destination, kFrame, 1920, 1080);
        ASSERT_TRUE(p);
        EXPECT_NEAR(p->scaleX, c.expected.scaleX, 1e-6);
        EXPECT_NEAR(p->scaleY, c.expected.scaleY, 1e-6);
        EXPECT_EQ(p->alignX, c.expected.alignX);
        EXPECT_EQ(p->alignY, c.expected.alignY);
        EXPECT_NEAR(p->panX, c.expected.panX, 1e-6);
        EXPECT_NEAR(p->panY, c.expected.panY, 1e-6);
        EXPECT_NEAR(p->marginLeft, c.expected.marginLeft, 1e-9);
        EXPECT_NEAR(p->marginRight, c.expected.marginRight, 1e-9);
        EXPECT_NEAR(p->marginTop, c.expected.marginTop, 1e-9);
        EXPECT_NEAR(p->marginBottom, c.expected.marginBottom, 1e-9);
    }
}

TEST(MpvPlacement, NothingWithoutSizesOrAreas)
{
    const NormalizedRect all;
    const PixelRect whole{0, 0, 1920, 1080};
    EXPECT_FALSE(PlaceFrame(all, whole, {0, 480}, 1920, 1080));
    EXPECT_FALSE(PlaceFrame(all, whole, kFrame, 0, 1080));
    EXPECT_FALSE(PlaceFrame({0.5f, 0.0f, 0.5f, 1.0f}, whole, kFrame, 1920, 1080));
    EXPECT_FALSE(PlaceFrame(all, {100, 0, 100, 1080}, kFrame, 1920, 1080));
}

} // namespace
} // namespace host::platform::mpv
