#pragma once

#include "kit/core/json.h"

#include <QString>

#include <optional>
#include <string_view>

namespace app::workspace::detail {

// Readers of one member of a state.dat object on top of the kit's strict readers. Absent or null: no value.
// Every one raises kit::Failure naming the key for a value of another kind, a number that is not finite, or a number
// that does not fit its 32-bit field.

// Any number as a real.
[[nodiscard]] std::optional<double> finiteReal(const kit::Json& object, std::string_view key);
// Any number, the fraction dropped, within [minimum, 2^31 - 1].
[[nodiscard]] std::optional<int> truncatedInt(const kit::Json& object, std::string_view key, int minimum);
// A JSON integer token only (5.0 is refused), within the 32-bit range.
[[nodiscard]] std::optional<int> exactInt(const kit::Json& object, std::string_view key);

// A "perMonitorConfigs" member key: decimal digits only, 0 to 2^31 - 1; otherwise kit::Failure.
[[nodiscard]] int monitorIndexKey(const std::string& key);

} // namespace app::workspace::detail
