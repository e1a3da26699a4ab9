#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/api/value.h"
#include "host/wallpaper/monitor_layout_entry.h"

namespace host {

// Readers of "wallpaper/channel" arguments. A missing key, a value of another kind, or arguments that are not
// a map all give the default. 32-bit integers, 64-bit integers and doubles are different kinds.
[[nodiscard]] bool GetBoolArgument(const engine::Value& arguments, std::string_view key, bool defaultValue);
[[nodiscard]] std::int32_t GetIntArgument(const engine::Value& arguments, std::string_view key,
                                          std::int32_t defaultValue);
[[nodiscard]] std::string GetStringArgument(const engine::Value& arguments, std::string_view key);
// A list of 32-bit integers only; none when the key is missing or anything else is in it.
[[nodiscard]] std::optional<std::vector<std::int32_t>> GetIntListArgument(const engine::Value& arguments,
                                                                          std::string_view key);

[[nodiscard]] std::int32_t GetMapInt(const engine::Value& map, std::string_view key, std::int32_t defaultValue);
// A double, or a 32-bit integer converted to double. A double that is not finite gives the default.
[[nodiscard]] double GetMapDouble(const engine::Value& map, std::string_view key, double defaultValue);
[[nodiscard]] std::string GetMapString(const engine::Value& map, std::string_view key, std::string_view defaultValue);
[[nodiscard]] bool GetMapBool(const engine::Value& map, std::string_view key, bool defaultValue);

// One element of applyPerMonitorLayout's "layout" list.
[[nodiscard]] MonitorLayoutEntry ReadMonitorLayoutEntry(const engine::Value& map);

} // namespace host
