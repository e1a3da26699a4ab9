#include "host/wallpaper/wallpaper_mode.h"

namespace host {

WallpaperStyleValues ModeToRegistry(std::string_view mode)
{
    if (mode == "Stretch") {
        return {u"22", u"0"};
    }
    if (mode == "Duplicate") {
        return {u"10", u"0"};
    }
    if (mode == "Per-Monitor") {
        return {u"0", u"0"};
    }
    if (mode == "Tile") {
        return {u"0", u"1"};
    }
    if (mode == "Fit") {
        return {u"6", u"0"};
    }
    if (mode == "Fill") {
        return {u"10", u"0"};
    }
    return {u"22", u"0"};
}

std::string RegistryToMode(const std::optional<std::u16string>& wallpaperStyle,
                           const std::optional<std::u16string>& tileWallpaper)
{
    const std::u16string style = wallpaperStyle.value_or(u"22");
    const std::u16string tile = tileWallpaper.value_or(u"0");
    if (style == u"22") {
        return "Stretch";
    }
    if (style == u"10") {
        return "Duplicate";
    }
    if (style == u"0" && tile == u"1") {
        return "Tile";
    }
    if (style == u"6") {
        return "Fit";
    }
    if (style == u"2") {
        return "Fill";
    }
    return "Stretch";
}

} // namespace host
