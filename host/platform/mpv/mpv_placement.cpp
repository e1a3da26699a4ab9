#include "host/platform/mpv/mpv_placement.h"

#include <algorithm>
#include <cmath>

namespace host::platform::mpv {

namespace {

constexpr double kMaxScale = 10000.0; // the core's limit for video-scale-x/y
constexpr double kMaxPan = 3.0;       // and for video-pan-x/y

struct Axis {
    double scale = 1.0, align = -1.0, pan = 0.0, marginLow = 0.0, marginHigh = 0.0;
};

// A margin of `pixels` as the core's fraction of the window, a quarter pixel over so that the core's
// conversion back to whole pixels gives the same number.
double marginRatio(double pixels, double window)
{
    return pixels < 1.0 ? 0.0 : std::min((pixels + 0.25) / window, 1.0);
}

std::optional<Axis> placeAxis(double sourceLow, double sourceHigh, double destinationLow, double destinationHigh,
                              std::uint32_t frame, std::int64_t windowSize)
{
    const double sourceSpan = sourceHigh - sourceLow;
    if (!(sourceSpan > 0.0) || frame == 0 || windowSize <= 0) {
        return std::nullopt;
    }
    const double window = static_cast<double>(windowSize);
    // The whole frame's size on the screen, and where its first pixel lands.
    const double drawn = (destinationHigh - destinationLow) / sourceSpan;
    if (!(drawn > 0.0) || !std::isfinite(drawn)) {
        return std::nullopt;
    }
    const double start = destinationLow - sourceLow * drawn;
    Axis axis;
    axis.scale = std::min(drawn / frame, kMaxScale);
    // The core pans by its whole-pixel drawn size.
    const double size = std::max(1.0, std::trunc(frame * axis.scale));

    const double low = std::clamp(destinationLow, 0.0, window);
    const double high = std::clamp(destinationHigh, 0.0, window);
    if (high - low < 1.0) {
        // Nothing of the destination is in the window: the frame goes past the far edge.
        axis.align = 1.0;
        axis.pan = kMaxPan;
        return axis;
    }
    axis.marginLow = marginRatio(low, window);
    axis.marginHigh = marginRatio(window - high, window);
    // From the box's corner; the frame starts at most two of its sizes before it (a source part that starts
    // inside the frame, in a destination that starts before the window), never after it.
    axis.pan = std::clamp((start - low) / size, -kMaxPan, kMaxPan);
    return axis;
}

} // namespace

std::optional<MpvPlacement> PlaceFrame(const NormalizedRect& source, const PixelRect& destination, VideoSize frame,
                                       std::int64_t windowWidth, std::int64_t windowHeight)
{
    const auto x = placeAxis(source.left, source.right, destination.left, destination.right, frame.width, windowWidth);
    const auto y =
        placeAxis(source.top, source.bottom, destination.top, destination.bottom, frame.height, windowHeight);
    if (!x || !y) {
        return std::nullopt;
    }
    MpvPlacement placement;
    placement.scaleX = x->scale;
    placement.scaleY = y->scale;
    placement.alignX = x->align;
    placement.alignY = y->align;
    placement.panX = x->pan;
    placement.panY = y->pan;
    placement.marginLeft = x->marginLow;
    placement.marginRight = x->marginHigh;
    placement.marginTop = y->marginLow;
    placement.marginBottom = y->marginHigh;
    return placement;
}

} // namespace host::platform::mpv
