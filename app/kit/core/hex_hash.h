#pragma once

#include <QString>

namespace app::kit {

// Lowercase hexadecimal digests of the UTF-8 bytes of a text.
[[nodiscard]] QString sha256Hex(const QString& text);
[[nodiscard]] QString md5Hex(const QString& text);

} // namespace app::kit
