#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "host/wallpaper/still_placement.h"
#include "wallpaper_test_support.h"

namespace host {
namespace {

using platform::DrawRect;

struct PlacementCase {
    const char* name;
    const char* mode;
    double zoom;
    int offsetX, offsetY;
    DrawRect expected;
};

// Monitor 1920 x 1080, picture 1000 x 1000.
const PlacementCase kCases[] = {
    {"fill", "Fill", 1.0, 0, 0, {0, -420, 1920, 1920}},
    {"stretch", "Stretch", 1.0, 0, 0, {0, 0, 1920, 1080}},
    {"fit covers like fill", "Fit", 1.0, 0, 0, {0, -420, 1920, 1920}},
    {"center covers like fill", "Center", 1.0, 0, 0, {0, -420, 1920, 1920}},
    {"zoom 1.5", "Fill", 1.5, 0, 0, {-480, -900, 2880, 2880}},
    {"zoom 0.5", "Fill", 0.5, 0, 0, {480, 60, 960, 960}},
    {"offsets", "Fill", 1.0, 100, -50, {100, -470, 1920, 1920}},
    {"zoom 1.0005 is 1", "Fill", 1.0005, 0, 0, {0, -420, 1920, 1920}},
    {"stretch zoomed", "Stretch", 1.5, 0, 0, {-480, -270, 2880, 1620}},
    {"zoom 0.5 and offsets", "Fill", 0.5, -500, 30, {-20, 90, 960, 960}},
};

TEST(Placement, ComputesEveryExample)
{
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ComputePlacement(1920, 1080, 1000, 1000, c.mode, c.zoom, c.offsetX, c.offsetY), c.expected);
    }
}

TEST(Placement, KeepsSinglePrecisionCoverScaleAndDoubleZoom)
{
    // Cases where double arithmetic would give another size: 1920 / 103 * 103 is 1919.99.. in double and
    // 1920 in single precision; 2560 / 133 * 133 is 2560 in double and 2559.99.. in single precision.
    EXPECT_EQ(ComputePlacement(1920, 1080, 103, 103, "Fill", 1.0, 0, 0), (DrawRect{0, -420, 1920, 1920}));
    EXPECT_EQ(ComputePlacement(2560, 1440, 133, 133, "Fill", 1.0, 0, 0), (DrawRect{0, -559, 2559, 2559}));
    // 2560 x 1440 from 3000 x 2000: s = 2560 / 3000; (1440 - 1706) / 2 truncates toward zero to -133.
    EXPECT_EQ(ComputePlacement(2560, 1440, 3000, 2000, "Fill", 1.0, 0, 0), (DrawRect{0, -133, 2560, 1706}));
    // The zoom step runs from a difference of 0.001 on (1.002 here; 1.001 - 1 is just below 0.001 in double).
    EXPECT_EQ(ComputePlacement(1921, 1080, 1000, 1000, "Fill", 1.002, 0, 0), (DrawRect{-1, -421, 1924, 1924}));
    // The difference is taken in double: 1.001 is no zoom (in single precision it would be), 0.999 is one.
    EXPECT_EQ(ComputePlacement(1920, 1080, 1000, 1000, "Fill", 1.001, 0, 0), (DrawRect{0, -420, 1920, 1920}));
    EXPECT_EQ(ComputePlacement(1920, 1080, 1000, 1000, "Fill", 0.999, 0, 0), (DrawRect{1, -419, 1918, 1918}));
    // The zoomed size is a double product: 1920 * 1.05 is 2016 (2015 in single precision), 1440 * 0.7 is
    // 1007 (1008 in single precision).
    EXPECT_EQ(ComputePlacement(1920, 1080, 1000, 1000, "Fill", 1.05, 0, 0), (DrawRect{-48, -468, 2016, 2016}));
    EXPECT_EQ(ComputePlacement(2560, 1440, 1000, 1000, "Stretch", 0.7, 0, 0), (DrawRect{384, 216, 1792, 1007}));
}

TEST(Placement, SurvivesInputsThatWouldOverflow)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(ComputePlacement(1920, 1080, 1000, 1000, "Fill", nan, 0, 0), (DrawRect{0, -420, 1920, 1920}));
    EXPECT_EQ(ComputePlacement(1920, 1080, 1000, 1000, "Fill", inf, 0, 0), (DrawRect{0, -420, 1920, 1920}));
    EXPECT_EQ(ComputePlacement(1920, 1080, 1000, 1000, "Fill", 1e300, 0, 0),
              (DrawRect{-95040, -95460, 192000, 192000}));
    EXPECT_EQ(ComputePlacement(1920, 1080, 1000, 1000, "Fill", -3.0, 0, 0).width, 19);
    const auto far = ComputePlacement(1920, 1080, 1000, 1000, "Fill", 1.0, std::numeric_limits<std::int32_t>::max(),
                                      std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(far.x, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(far.y, std::numeric_limits<std::int32_t>::min());
    const auto tall = ComputePlacement(3840, 2160, 1, 1000000, "Fill", 100.0, 0, 0);
    EXPECT_EQ(tall.height, std::numeric_limits<std::int32_t>::max());
    // A picture without size is stretched over the canvas.
    EXPECT_EQ(ComputePlacement(1920, 1080, 0, 1000, "Fill", 1.0, 0, 0), (DrawRect{0, 0, 1920, 1080}));
}

// The same examples drawn into a real bitmap for an image render window and read back.
TEST(Placement, WrittenBitmapsShowThePictureWhereItIsPlacedAndBlackElsewhere)
{
    test::EngineFixture f;
    f.sim.displays().addMonitor({0, 0, 1920, 1080}, true);
    ASSERT_TRUE(f.sim.files().writeImage(u"C:\\Pictures\\quarters.png", test::quarters(1000, 1000), "PNG"));

    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto file =
            f.engine.RenderMonitorImage(0, "C:/Pictures/quarters.png", c.mode, c.zoom, c.offsetX, c.offsetY);
        ASSERT_FALSE(file.empty());
        EXPECT_EQ(f.sim.imaging().lastDestination(), c.expected);
        const QImage bmp = f.sim.files().readImage(file);
        ASSERT_EQ(bmp.size(), QSize(1920, 1080));

        const auto& r = c.expected;
        const auto inCanvas = [&](int x, int y) { return x >= 0 && y >= 0 && x < 1920 && y < 1080; };
        const auto at = [&](int x, int y) { return bmp.pixel(x, y); };
        // Just inside each edge of the drawn rectangle: picture; just outside: black.
        const int cx = std::clamp(r.x + r.width / 2, 3, 1916), cy = std::clamp(r.y + r.height / 2, 3, 1076);
        const std::pair<int, int> inside[] = {
            {r.x + 3, cy}, {r.x + r.width - 4, cy}, {cx, r.y + 3}, {cx, r.y + r.height - 4}};
        const std::pair<int, int> outside[] = {
            {r.x - 3, cy}, {r.x + r.width + 2, cy}, {cx, r.y - 3}, {cx, r.y + r.height + 2}};
        for (auto [x, y] : inside) {
            if (inCanvas(x, y)) {
                EXPECT_FALSE(test::isBlack(at(x, y))) << x << "," << y;
            }
        }
        for (auto [x, y] : outside) {
            if (inCanvas(x, y)) {
                EXPECT_TRUE(test::isBlack(at(x, y))) << x << "," << y;
            }
        }
        // The picture's centre is the rectangle's centre, the right way round.
        const int mx = r.x + r.width / 2, my = r.y + r.height / 2;
        if (inCanvas(mx - 10, my - 10) && inCanvas(mx + 10, my + 10)) {
            EXPECT_EQ(at(mx - 10, my - 10), test::kTopLeft);
            EXPECT_EQ(at(mx + 10, my - 10), test::kTopRight);
            EXPECT_EQ(at(mx - 10, my + 10), test::kBottomLeft);
            EXPECT_EQ(at(mx + 10, my + 10), test::kBottomRight);
        }
    }
}

} // namespace
} // namespace host
