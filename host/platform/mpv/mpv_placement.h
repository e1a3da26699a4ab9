#pragma once

#include <cstdint>
#include <optional>

#include "host/platform/media_engine.h"

namespace host::platform::mpv {

// The core's placement properties that show a source part of the frame in a destination rectangle of the
// window, for a player that draws the frame unscaled (video-unscaled) from the corner of its video box
// (video-align -1): the box is the window less the margins (video-margin-ratio-*, fractions of the window),
// the frame's drawn size is its display size times video-scale-x/y, its corner lands pan times the drawn size
// from the box's corner, and the core clips what falls outside the box. So the box is the destination (as far
// as it lies in the window) and the frame is scaled and moved so that the source part fills it.
struct MpvPlacement {
    double scaleX = 1.0, scaleY = 1.0;
    double alignX = -1.0, alignY = -1.0;
    double panX = 0.0, panY = 0.0;
    double marginLeft = 0.0, marginRight = 0.0, marginTop = 0.0, marginBottom = 0.0;
};

// None when a rectangle has no area, or the frame or the window has no size.
[[nodiscard]] std::optional<MpvPlacement> PlaceFrame(const NormalizedRect& source, const PixelRect& destination,
                                                     VideoSize frame, std::int64_t windowWidth,
                                                     std::int64_t windowHeight);

} // namespace host::platform::mpv
