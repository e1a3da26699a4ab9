#pragma once

#include <array>
#include <string_view>
#include <utility>

// The wallpaper placement modes and the names "wallpaper/channel", state.dat and the registry spell them with. Both
// ends keep a name they do not know as received and echo it back, so the names are matched exactly (case
// included) and an unknown one parses to Other rather than to a default.
namespace engine {

enum class WallpaperMode {
    Stretch,
    Fill,
    Fit,
    Center,
    Tile,
    Duplicate,
    PerMonitor,
    Span, // the host's own: one picture spanned over the virtual screen
    Other,
};

inline constexpr std::array<std::pair<WallpaperMode, std::string_view>, 8> kWallpaperModeNames{{
    {WallpaperMode::Stretch, "Stretch"},
    {WallpaperMode::Fill, "Fill"},
    {WallpaperMode::Fit, "Fit"},
    {WallpaperMode::Center, "Center"},
    {WallpaperMode::Tile, "Tile"},
    {WallpaperMode::Duplicate, "Duplicate"},
    {WallpaperMode::PerMonitor, "Per-Monitor"},
    {WallpaperMode::Span, "span"},
}};

// Other for a name not in the table, the empty one included.
[[nodiscard]] constexpr WallpaperMode modeFromName(std::string_view name)
{
    for (const auto& [mode, spelled] : kWallpaperModeNames) {
        if (spelled == name) {
            return mode;
        }
    }
    return WallpaperMode::Other;
}

// The wire name; empty for Other, which has none of its own.
[[nodiscard]] constexpr std::string_view modeName(WallpaperMode mode)
{
    for (const auto& [known, spelled] : kWallpaperModeNames) {
        if (known == mode) {
            return spelled;
        }
    }
    return {};
}

} // namespace engine
