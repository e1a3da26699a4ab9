#pragma once

#include <cstdint>

namespace host::platform {

// Opaque handles of the window system; 0 is the null handle.
using WindowId = std::uint64_t;
using BitmapId = std::uint64_t;

} // namespace host::platform
