#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/platform/geometry.h"

namespace host::platform {

using HResult = std::int32_t;
constexpr HResult kOk = 0;
constexpr HResult kFail = static_cast<HResult>(0x80004005u); // E_FAIL
[[nodiscard]] constexpr bool succeeded(HResult hr)
{
    return hr >= 0;
}

// DESKTOP_WALLPAPER_POSITION.
enum class WallpaperPosition { Center = 0, Tile = 1, Stretch = 2, Fit = 3, Fill = 4, Span = 5 };

// The per-monitor wallpaper object (IDesktopWallpaper); released when destroyed. Monitors are addressed by
// device path, in the object's own order, which need not be the display enumeration order.
class DesktopWallpaper {
public:
    virtual ~DesktopWallpaper() = default;

    virtual HResult setPosition(WallpaperPosition position) = 0; // global: applies to every monitor
    [[nodiscard]] virtual std::optional<std::uint32_t> devicePathCount() = 0;
    [[nodiscard]] virtual std::optional<std::u16string> devicePathAt(std::uint32_t index) = 0;
    [[nodiscard]] virtual std::optional<Rect> monitorRect(std::u16string_view devicePath) = 0;
    virtual HResult setWallpaper(std::u16string_view devicePath, std::u16string_view path) = 0; // "" = none
    // The monitor's picture; the empty text for a solid colour; nothing when it cannot be read.
    [[nodiscard]] virtual std::optional<std::u16string> getWallpaper(std::u16string_view devicePath) = 0;
};

class DesktopWallpaperFactory {
public:
    virtual ~DesktopWallpaperFactory() = default;
    // CoCreateInstance(CLSID_DesktopWallpaper, CLSCTX_LOCAL_SERVER); null when it fails.
    [[nodiscard]] virtual std::unique_ptr<DesktopWallpaper> create() = 0;
    // True while what the desktop reports are defaults because the pictures it was given in an earlier run could
    // not be read back (its own file was damaged); false again once it was given a picture. Windows keeps them.
    [[nodiscard]] virtual bool lostSavedPictures() const { return false; }
};

} // namespace host::platform
