/*
 * Works out which part of a video frame is shown and where in the window it is drawn, and turns
 * file paths into URLs for the media engine. The layout starts as the whole window, the mode then
 * changes either the source or the destination, and the offsets are added last. Results are
 * clamped to 32 bits, so extreme zooms and offsets stop at the limit instead of wrapping. No state
 * is kept between calls.
 */
#include "host/video/video_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/api/wallpaper_mode_name.h"

namespace host {

namespace {

using engine::WallpaperMode;

std::int32_t clampToInt32(double value)
{
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    // Clamping lets NaN through, and converting NaN or an out-of-range double to an integer is
    // undefined, so both are dealt with before the cast.
    if (std::isnan(value)) {
        return 0;
    }
    return static_cast<std::int32_t>(std::clamp(value, lo, hi));
}

std::int32_t clampToInt32(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// Centred rectangle of the given size inside width x height (integer halves, as the window maths does).
platform::PixelRect centred(std::int64_t width, std::int64_t height, std::int64_t w, std::int64_t h)
{
    // A rectangle larger than the window gets a negative corner: 3840 in a width of 1920 runs from
    // -960 to 2880.
    const std::int64_t x = (width - w) / 2;
    const std::int64_t y = (height - h) / 2;
    return {clampToInt32(x), clampToInt32(y), clampToInt32(x + w), clampToInt32(y + h)};
}

} // namespace

std::optional<VideoLayout> ComputeVideoLayout(platform::VideoSize native, std::int32_t width, std::int32_t height,
                                              std::string_view mode, double zoom, std::int32_t offsetX,
                                              std::int32_t offsetY)
{
    if (native.width == 0 || native.height == 0) {
        return std::nullopt;
    }
    zoom = SanitizeZoom(zoom);
    const double w = native.width, h = native.height;
    const double W = width, H = height;
    VideoLayout layout;
    layout.destination = {0, 0, width, height};

    const WallpaperMode placement = engine::modeFromName(mode);
    if (placement == WallpaperMode::Fill || placement == WallpaperMode::Duplicate) {
        // The larger ratio covers the window. A 1920x1080 video in a 1080x1080 window at zoom 1
        // has s = 1, so fx = 0.5625 and the source runs from 0.21875 to 0.78125 across, at full
        // height.
        const double s = std::max(W / w, H / h) * zoom;
        // A window without an area (not laid out yet) crops nothing: 0 / 0 would give no rectangle at all.
        if (s > 0.0 && std::isfinite(s)) {
            // Capped at 1, as no more than the whole frame can be shown.
            const double fx = std::min(W / (s * w), 1.0);
            const double fy = std::min(H / (s * h), 1.0);
            const double left = std::max((1.0 - fx) * 0.5, 0.0);
            const double top = std::max((1.0 - fy) * 0.5, 0.0);
            layout.source = {static_cast<float>(left), static_cast<float>(top), static_cast<float>(left + fx),
                             static_cast<float>(top + fy)};
        }
    } else if (placement == WallpaperMode::Fit) {
        // The smaller ratio keeps the whole frame visible: the same video and window give s =
        // 0.5625 and 1080x607, drawn from y = 236 to 843.
        const double s = std::min(W / w, H / h) * zoom;
        layout.destination = centred(width, height, clampToInt32(std::trunc(s * w)), clampToInt32(std::trunc(s * h)));
    } else if (placement == WallpaperMode::Stretch) {
        if (std::abs(zoom - 1.0) > 0.001) {
            layout.destination =
                centred(width, height, clampToInt32(std::trunc(W * zoom)), clampToInt32(std::trunc(H * zoom)));
        }
    }

    auto& d = layout.destination;
    // Both edges shift alike, so the size is kept unless an edge reaches the 32-bit limit.
    d = {clampToInt32(std::int64_t{d.left} + offsetX), clampToInt32(std::int64_t{d.top} + offsetY),
         clampToInt32(std::int64_t{d.right} + offsetX), clampToInt32(std::int64_t{d.bottom} + offsetY)};
    return layout;
}

std::u16string MakeFileUrl(std::u16string_view path)
{
    std::u16string url = u"file:///";
    for (char16_t c : path) {
        switch (c) {
        case u'\\':
            url += u'/';
            break;
        case u'%':
            url += u"%25";
            break;
        case u'#':
            url += u"%23";
            break;
        case u'?':
            url += u"%3F";
            break;
        default:
            url += c;
        }
    }
    return url;
}

std::u16string MakeFileUrl(std::u16string_view path, platform::PathStyle style)
{
    if (style == platform::PathStyle::Windows) {
        return MakeFileUrl(path);
    }
    std::u16string url = u"file://";
    for (char16_t c : path) {
        switch (c) {
        case u'%':
            url += u"%25";
            break;
        case u'#':
            url += u"%23";
            break;
        case u'?':
            url += u"%3F";
            break;
        case u'\\':
            url += u"%5C";
            break;
        default:
            url += c;
        }
    }
    return url;
}

} // namespace host
