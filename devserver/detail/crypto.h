#pragma once

#include <string>
#include <string_view>

namespace dusklane::devserver {

// Hex of n random bytes from the OS generator.
[[nodiscard]] std::string randomHex(std::size_t bytes);
[[nodiscard]] std::string sha256Hex(std::string_view data);
// A readable random password for the demo accounts (only letters and digits, 16 characters).
[[nodiscard]] std::string randomPassword();

// "pbkdf2_sha256$<rounds>$<salt hex>$<hash hex>"
[[nodiscard]] std::string hashPassword(std::string_view password, int rounds);
[[nodiscard]] bool verifyPassword(std::string_view password, std::string_view stored);

} // namespace dusklane::devserver
