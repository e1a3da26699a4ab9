#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace host::platform {

// One open key of the current user's registry (an HKEY from RegOpenKeyExW); closed when destroyed.
class RegistryKey {
public:
    virtual ~RegistryKey() = default;

    // A REG_SZ value (RegQueryValueExW / RegQueryValueExA). bufferChars is the caller's buffer size in
    // characters, terminator included; a value that does not fit, a missing value or one of another type
    // gives nothing. Whether the backend reads it as ANSI or wide text is its own detail.
    [[nodiscard]] virtual std::optional<std::u16string> getString(std::u16string_view name,
                                                                  std::size_t bufferChars) = 0;
    [[nodiscard]] virtual std::optional<std::uint32_t> getDword(std::u16string_view name) = 0;
    // REG_SZ with its terminating zero (RegSetValueExW); false when the key was not opened for setting.
    virtual bool setString(std::u16string_view name, std::u16string_view data) = 0;
    virtual bool setDword(std::u16string_view name, std::uint32_t data) = 0;

    enum class Deletion { Deleted, NotFound, Failed };
    virtual Deletion deleteValue(std::u16string_view name) = 0; // RegDeleteValueW
};

// HKEY_CURRENT_USER.
class Registry {
public:
    virtual ~Registry() = default;

    enum class Access { Read, SetValue, ReadWrite };
    // RegOpenKeyExW on an existing key; null when it cannot be opened.
    [[nodiscard]] virtual std::unique_ptr<RegistryKey> openCurrentUser(std::u16string_view subkey, Access access) = 0;
};

} // namespace host::platform
