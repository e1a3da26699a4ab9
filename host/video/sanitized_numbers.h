#pragma once

#include <algorithm>
#include <cmath>

namespace host {

// Channel numbers may be anything a double holds; a volume outside 0..1 (or NaN) must not reach an engine.
[[nodiscard]] inline double sanitizeVolume(double volume)
{
    return std::isnan(volume) ? 1.0 : std::clamp(volume, 0.0, 1.0);
}

// A layout entry's speed: a positive finite number, else normal speed.
[[nodiscard]] inline double sanitizeLayoutSpeed(double speed)
{
    return (std::isfinite(speed) && speed > 0.0) ? speed : 1.0;
}

} // namespace host
