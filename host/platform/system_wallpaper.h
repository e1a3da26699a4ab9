#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host::platform {

// The desktop wallpaper of the whole session (SystemParametersInfoW).
class SystemWallpaper {
public:
    virtual ~SystemWallpaper() = default;

    // SPI_SETDESKWALLPAPER with SPIF_UPDATEINIFILE | SPIF_SENDCHANGE; the empty path means no picture.
    // On failure lastError() tells why.
    virtual bool set(std::u16string_view path) = 0;
    // SPI_GETDESKWALLPAPER into a buffer of bufferChars characters; nothing when the call fails.
    [[nodiscard]] virtual std::optional<std::u16string> get(std::size_t bufferChars) = 0;
    // GetLastError after the last failed call.
    [[nodiscard]] virtual std::uint32_t lastError() = 0;
    // Has the desktop drawn again with what it is set to show, as setting the current wallpaper again does on
    // Windows (which is what this does by default); false when no wallpaper is set.
    virtual bool redrawCurrent(std::size_t bufferChars)
    {
        const auto current = get(bufferChars);
        return current && !current->empty() && set(*current);
    }
};

} // namespace host::platform
