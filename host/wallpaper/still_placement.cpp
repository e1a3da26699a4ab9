/*
 * Works out the rectangle in which a still picture is drawn on a canvas. ComputePlacement takes
 * either a cover size or the canvas size itself, scales it by the zoom that SanitizeZoom has
 * bounded, and adds the offsets last, so these are canvas pixels that the zoom does not scale.
 */
#include "host/wallpaper/still_placement.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/api/wallpaper_mode_name.h"

namespace host {

namespace {

constexpr double kMinZoom = 0.01;
constexpr double kMaxZoom = 100.0;

std::int64_t truncToInt64(double v)
{
    // Held well inside int64 before the conversion, which is undefined out of range.
    return static_cast<std::int64_t>(std::clamp(v, -9.0e15, 9.0e15));
}

std::int32_t toInt32(std::int64_t v)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

} // namespace

double SanitizeZoom(double zoom)
{
    // Tested before the clamp, which would hand NaN back unchanged and turn an infinity into one
    // of the limits instead of 1.
    if (!std::isfinite(zoom)) {
        return 1.0;
    }
    return std::clamp(zoom, kMinZoom, kMaxZoom);
}

platform::DrawRect ComputePlacement(std::int32_t W, std::int32_t H, std::int32_t w, std::int32_t h,
                                    std::string_view mode, double zoom, std::int32_t offsetX, std::int32_t offsetY)
{
    std::int64_t x = 0, y = 0, width = W, height = H;
    // A picture without a size skips the cover step too, as that divides by w and h; it then fills
    // the canvas.
    if (w > 0 && h > 0 && engine::modeFromName(mode) != engine::WallpaperMode::Stretch) {
        // Single precision on purpose: the cover sizes must come out as the Windows build computes them
        // (1.92f * 1000 is 1920, where double arithmetic would give 1919).
        const float s =
            std::max(static_cast<float>(W) / static_cast<float>(w), static_cast<float>(H) / static_cast<float>(h));
        const float scaledW = s * static_cast<float>(w);
        const float scaledH = s * static_cast<float>(h);
        width = truncToInt64(scaledW);
        height = truncToInt64(scaledH);
        x = (W - width) / 2;
        y = (H - height) / 2;
    }
    const double z = SanitizeZoom(zoom);
    if (std::fabs(z - 1.0) >= 0.001) {
        const std::int64_t zoomedW = truncToInt64(static_cast<double>(width) * z);
        const std::int64_t zoomedH = truncToInt64(static_cast<double>(height) * z);
        // Half of the size change goes to each side. A 1000 x 1000 picture on 1920 x 1080 covers
        // at 1920 x 1920 from (0, -420); zoom 0.5 makes it 960 x 960 at (480, 60).
        x += (width - zoomedW) / 2;
        y += (height - zoomedH) / 2;
        width = zoomedW;
        height = zoomedH;
    }
    return {toInt32(x + offsetX), toInt32(y + offsetY), toInt32(width), toInt32(height)};
}

} // namespace host
