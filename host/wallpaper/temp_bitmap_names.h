#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace host {

inline constexpr char16_t kOffsetWallpaperFile[] = u"dkl_offset_wallpaper.bmp";

// The next of the two alternating names for a monitor: reads and advances the counter at position mod 16
// and gives the value read mod 2.
[[nodiscard]] int NextTempImageIndex(std::array<std::uint32_t, 16>& counters, std::int32_t position);

// "dkl_temp_monitor_<position>_<n>.bmp" (static layouts) and "dkl_temp_monitor_image_<position>_<n>.bmp"
// (image render windows).
[[nodiscard]] std::u16string LayoutBitmapFileName(std::int32_t position, int n);
[[nodiscard]] std::u16string MonitorImageFileName(std::int32_t position, int n);

} // namespace host
