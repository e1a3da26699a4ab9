#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace host {

// The registry values (HKCU "Control Panel\Desktop") that stand for a wallpaper mode.
struct WallpaperStyleValues {
    std::u16string wallpaperStyle;
    std::u16string tileWallpaper;
    friend bool operator==(const WallpaperStyleValues&, const WallpaperStyleValues&) = default;
};

// The values written for a mode; an unknown mode is written as span ("22", "0").
[[nodiscard]] WallpaperStyleValues ModeToRegistry(std::string_view mode);
// The mode read back from the values; a missing style counts as "22", a missing tile as "0". Not the
// inverse of ModeToRegistry: Windows has no "Per-Monitor" value and "Fill" shares "10" with "Duplicate".
[[nodiscard]] std::string RegistryToMode(const std::optional<std::u16string>& wallpaperStyle,
                                         const std::optional<std::u16string>& tileWallpaper);

} // namespace host
