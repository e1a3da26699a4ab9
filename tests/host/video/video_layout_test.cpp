/*
 * Checks the arithmetic that places a video in a window, and the conversion of a Windows path into
 * a file URL. A layout takes the native size, window size, mode, zoom and offsets, and yields two
 * rectangles: the part of the video to show and the pixels to show it in. Tables of cases cover
 * the modes and the extreme inputs. No desktop or engine is needed, as the functions are called
 * directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "host/video/video_layout.h"

namespace host {
namespace {

struct LayoutCase {
    const char* name;
    platform::VideoSize native;
    std::string mode;
    // Values that are not a number count as 1, and huge ones stop at 100: a 1080 square in Fit
    // becomes 108000 wide, so around the centre at 960 it runs from -53040 to 54960.
    double zoom;
    int offsetX, offsetY;
    // Fractions of the video from 0 to 1. A square video filling 1920 x 1080 shows 1080 / 1920 =
    // 0.5625 of its height, leaving 0.21875 cut off above and below.
    platform::NormalizedRect source;
    // Window pixels, which may lie outside the window: Stretch at zoom 1.5 gives 2880 x 1620,
    // centred from -480 to 2400 and from -270 to 1350.
    platform::PixelRect destination;
};

TEST(VideoLayout, PlacesTheVideoInsideA1920x1080Window)
{
    const platform::PixelRect whole{0, 0, 1920, 1080};
    const platform::NormalizedRect all{0, 0, 1, 1};
    const LayoutCase cases[] = {
        {"fill 16:9 zoom 1", {1280, 720}, "Fill", 1.0, 0, 0, all, whole},
        {"fill 16:9 zoom 2 crops the middle", {1280, 720}, "Fill", 2.0, 0, 0, {0.25f, 0.25f, 0.75f, 0.75f}, whole},
        {"fill zoom below 1 never shrinks", {1280, 720}, "Fill", 0.5, 0, 0, all, whole},
        {"duplicate is fill", {1280, 720}, "Duplicate", 2.0, 0, 0, {0.25f, 0.25f, 0.75f, 0.75f}, whole},
        {"fill square video", {1080, 1080}, "Fill", 1.0, 0, 0, {0.0f, 0.21875f, 1.0f, 0.78125f}, whole},
        {"fit square video", {1080, 1080}, "Fit", 1.0, 0, 0, all, {420, 0, 1500, 1080}},
        {"fit square video zoom 0.5", {1080, 1080}, "Fit", 0.5, 0, 0, all, {690, 270, 1230, 810}},
        {"stretch within the 0.001 rule", {1280, 720}, "Stretch", 1.0005, 0, 0, all, whole},
        {"stretch zoom 1.5", {1280, 720}, "Stretch", 1.5, 0, 0, all, {-480, -270, 2400, 1350}},
        {"center ignores zoom", {1280, 720}, "Center", 3.0, 0, 0, all, whole},
        {"empty mode with offsets", {1280, 720}, "", 2.0, 50, 0, all, {50, 0, 1970, 1080}},
        {"NaN zoom counts as 1", {1280, 720}, "Fill", std::nan(""), 0, 0, all, whole},
        {"huge zoom is clamped", {1080, 1080}, "Fit", 1e300, 0, 0, all, {-53040, -53460, 54960, 54540}},
        {"offsets at the int32 limit saturate",
         {1280, 720},
         "Stretch",
         1.0,
         std::numeric_limits<int>::max(),
         0,
         all,
         {std::numeric_limits<int>::max(), 0, std::numeric_limits<int>::max(), 1080}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto layout = ComputeVideoLayout(c.native, 1920, 1080, c.mode, c.zoom, c.offsetX, c.offsetY);
        // Stops the test before an empty layout is dereferenced below.
        ASSERT_TRUE(layout);
        EXPECT_FLOAT_EQ(layout->source.left, c.source.left);
        EXPECT_FLOAT_EQ(layout->source.top, c.source.top);
        EXPECT_FLOAT_EQ(layout->source.right, c.source.right);
        EXPECT_FLOAT_EQ(layout->source.bottom, c.source.bottom);
        EXPECT_EQ(layout->destination.left, c.destination.left);
        EXPECT_EQ(layout->destination.top, c.destination.top);
        EXPECT_EQ(layout->destination.right, c.destination.right);
        EXPECT_EQ(layout->destination.bottom, c.destination.bottom);
    }
}

// One side of zero is enough for no layout to be returned.
TEST(VideoLayout, NothingWithoutANativeSize)
{
    EXPECT_FALSE(ComputeVideoLayout({0, 720}, 1920, 1080, "Fill", 1.0, 0, 0));
    EXPECT_FALSE(ComputeVideoLayout({1280, 0}, 1920, 1080, "Fit", 1.0, 0, 0));
}

// A window that has no size yet (0 x 0, or one side 0) still gives finite numbers in every mode.
TEST(VideoLayout, AWindowWithoutAnAreaGivesFiniteRectangles)
{
    struct Case {
        std::int32_t width, height;
        const char* mode;
    } cases[] = {{0, 0, "Fill"},    {0, 0, "Duplicate"}, {0, 0, "Fit"},
                 {0, 0, "Stretch"}, {0, 1080, "Fill"},   {1920, 0, "Fill"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
        // The offsets are not zero, so the checks also show that they move the rectangle when the
        // window has no area.
        const auto layout = ComputeVideoLayout({1280, 720}, c.width, c.height, c.mode, 1.0, 10, -4);
        ASSERT_TRUE(layout);
        for (const float v : {layout->source.left, layout->source.top, layout->source.right, layout->source.bottom}) {
            EXPECT_TRUE(std::isfinite(v));
            EXPECT_GE(v, 0.0f);
            EXPECT_LE(v, 1.0f);
        }
        // Equal edges are allowed, but they must never be swapped.
        EXPECT_LE(layout->source.left, layout->source.right);
        EXPECT_LE(layout->source.top, layout->source.bottom);
        EXPECT_EQ(layout->destination.left, 10) << "the offsets still apply";
        EXPECT_EQ(layout->destination.top, -4);
    }
    // With no offsets and no area, Fill falls back to showing the whole video.
    const auto none = ComputeVideoLayout({1280, 720}, 0, 0, "Fill", 1.0, 0, 0);
    EXPECT_FLOAT_EQ(none->source.left, 0.0f);
    EXPECT_FLOAT_EQ(none->source.right, 1.0f);
    EXPECT_FLOAT_EQ(none->source.bottom, 1.0f);
}

TEST(MakeFileUrl, TurnsBackslashesAndEscapesOnlyWhatChangesTheUrl)
{
    EXPECT_EQ(MakeFileUrl(u"C:\\Videos\\My Clip.mp4"), u"file:///C:/Videos/My Clip.mp4");
    // A raw # or ? would start the fragment or the query and cut the path short, and a raw % would
    // be read as the start of an escape.
    EXPECT_EQ(MakeFileUrl(u"C:\\100%\\a#b?.mp4"), u"file:///C:/100%25/a%23b%3F.mp4");
    // Letters outside ASCII stay as they are, just like the space above.
    EXPECT_EQ(MakeFileUrl(u"D:\\\u00e9t\u00e9.mp4"), u"file:///D:/\u00e9t\u00e9.mp4");
}

} // namespace
} // namespace host
