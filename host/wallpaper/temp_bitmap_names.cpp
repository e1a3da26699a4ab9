/*
 * Builds the file names of temporary wallpaper bitmaps and picks the alternating number, 0 or 1,
 * that goes into them.
 */
#include "host/wallpaper/temp_bitmap_names.h"

#include <string>

namespace host {

namespace {

std::u16string decimal(std::int64_t v)
{
    const auto text = std::to_string(v);
    return std::u16string(text.begin(), text.end());
}

} // namespace

int NextTempImageIndex(std::array<std::uint32_t, 16>& counters, std::int32_t position)
{
    // Adding 16 brings a negative remainder into range: position -1 uses slot 15. Positions 1 and
    // 17 share a slot.
    auto& counter = counters[static_cast<std::size_t>(((position % 16) + 16) % 16)];
    const std::uint32_t value = counter++;
    return static_cast<int>(value % 2);
}

std::u16string LayoutBitmapFileName(std::int32_t position, int n)
{
    return u"dkl_temp_monitor_" + decimal(position) + u"_" + decimal(n) + u".bmp";
}

std::u16string MonitorImageFileName(std::int32_t position, int n)
{
    return u"dkl_temp_monitor_image_" + decimal(position) + u"_" + decimal(n) + u".bmp";
}

} // namespace host
