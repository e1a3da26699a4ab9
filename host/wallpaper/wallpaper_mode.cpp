/*
 * Translates wallpaper mode names to the style and tile texts of the registry and back, using the
 * engine's mode enumeration in both directions. Both functions only map values and leave reading
 * and writing the registry to their callers.
 */
#include "host/wallpaper/wallpaper_mode.h"

#include "engine/api/wallpaper_mode_name.h"

namespace host {

using engine::WallpaperMode;

WallpaperStyleValues ModeToRegistry(std::string_view mode)
{
    switch (engine::modeFromName(mode)) {
    case WallpaperMode::Stretch:
        return {u"22", u"0"};
    case WallpaperMode::Duplicate:
        return {u"10", u"0"};
    case WallpaperMode::PerMonitor:
        return {u"0", u"0"};
    case WallpaperMode::Tile:
        return {u"0", u"1"};
    case WallpaperMode::Fit:
        return {u"6", u"0"};
    case WallpaperMode::Fill:
        return {u"10", u"0"};
    // Listed without a default label, so that a compiler can warn when a mode is added to the
    // enumeration and not handled here.
    case WallpaperMode::Center:
    case WallpaperMode::Span:
    case WallpaperMode::Other:
        break;
    }
    return {u"22", u"0"};
}

std::string RegistryToMode(const std::optional<std::u16string>& wallpaperStyle,
                           const std::optional<std::u16string>& tileWallpaper)
{
    const std::u16string style = wallpaperStyle.value_or(u"22");
    const std::u16string tile = tileWallpaper.value_or(u"0");
    // Kept when no branch below matches, as for "0" with "0": what ModeToRegistry gives for
    // PerMonitor therefore reads back as Stretch.
    WallpaperMode mode = WallpaperMode::Stretch;
    if (style == u"22") {
        mode = WallpaperMode::Stretch;
    } else if (style == u"10") {
        mode = WallpaperMode::Duplicate;
    } else if (style == u"0" && tile == u"1") {
        mode = WallpaperMode::Tile;
    } else if (style == u"6") {
        mode = WallpaperMode::Fit;
    } else if (style == u"2") {
        mode = WallpaperMode::Fill;
    }
    return std::string(engine::modeName(mode));
}

} // namespace host
