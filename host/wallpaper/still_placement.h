#pragma once

#include <cstdint>
#include <string_view>

#include "host/platform/imaging.h"

namespace host {

// Zoom as the renderers use it: a value that is not finite counts as 1, others are held to 0.01 .. 100.
[[nodiscard]] double SanitizeZoom(double zoom);

// Where a w x h picture is drawn on a W x H canvas: covered (every mode but "Stretch", scale in single
// precision, centred), then zoomed about its centre when |zoom - 1| >= 0.001, then moved by the offsets.
// Arithmetic is wide and the result held to 32-bit range, so no input overflows.
[[nodiscard]] platform::DrawRect ComputePlacement(std::int32_t canvasWidth, std::int32_t canvasHeight,
                                                  std::int32_t imageWidth, std::int32_t imageHeight,
                                                  std::string_view mode, double zoom, std::int32_t offsetX,
                                                  std::int32_t offsetY);

} // namespace host
