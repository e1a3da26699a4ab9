#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "host/platform/registry.h"

namespace host::platform::sim {

// An in-memory HKEY_CURRENT_USER. Key paths and value names are case-insensitive. Tests set and read
// values directly and can make a key impossible to open.
class SimRegistry final : public Registry {
public:
    SimRegistry();

    std::unique_ptr<RegistryKey> openCurrentUser(std::u16string_view subkey, Access access) override;

    // test and inspection API
    void createKey(std::u16string_view subkey);
    void setOpenFails(std::u16string_view subkey, bool fails);
    void setString(std::u16string_view subkey, std::u16string_view name, std::u16string_view value);
    void setDword(std::u16string_view subkey, std::u16string_view name, std::uint32_t value);
    void removeValue(std::u16string_view subkey, std::u16string_view name);
    [[nodiscard]] std::optional<std::u16string> string(std::u16string_view subkey, std::u16string_view name) const;
    [[nodiscard]] std::optional<std::uint32_t> dword(std::u16string_view subkey, std::u16string_view name) const;
    [[nodiscard]] bool hasValue(std::u16string_view subkey, std::u16string_view name) const;

    // Windows' wallpaper history: a newly set picture goes to BackgroundHistoryPath0, the others move
    // down, at most five are kept, and a path already in the list moves to the front.
    void pushWallpaperHistory(std::u16string_view path);

private:
    friend class SimRegistryKey;
    using Value = std::variant<std::u16string, std::uint32_t>;
    struct Key {
        std::map<std::u16string, Value> values; // by lower-cased name
    };

    mutable std::mutex m_mutex;
    std::map<std::u16string, Key> m_keys; // by lower-cased path
    std::set<std::u16string> m_openFails;
};

inline constexpr std::u16string_view kDesktopKey = u"Control Panel\\Desktop";
inline constexpr std::u16string_view kWallpaperHistoryKey =
    u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Wallpapers";

} // namespace host::platform::sim
