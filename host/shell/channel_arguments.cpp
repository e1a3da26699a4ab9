/*
 * Turns the loosely typed values of a channel call into plain C++ values. The scalar readers look
 * the key up through Find, test the stored kind with getIf and fall back to the caller's default,
 * so a malformed argument yields a usable value instead of an error. GetIntListArgument reports
 * failure as nullopt instead. ReadMonitorLayoutEntry builds on the map readers and adds the limits
 * for speed and volume.
 */
#include "host/shell/channel_arguments.h"

#include <algorithm>
#include <cmath>

#include "engine/api/wallpaper_mode_name.h"
#include "engine/api/wallpaper_channel_contract.h"

namespace host {
namespace {

// Null stands both for a value that is not a map and for an absent key, so callers need one check.
const engine::Value* Find(const engine::Value& map, std::string_view key)
{
    const auto* entries = map.getIf<engine::ValueMap>();
    return entries ? entries->find(key) : nullptr;
}

} // namespace

bool GetMapBool(const engine::Value& map, std::string_view key, bool defaultValue)
{
    const auto* value = Find(map, key);
    const bool* flag = value ? value->getIf<bool>() : nullptr;
    return flag ? *flag : defaultValue;
}

std::int32_t GetMapInt(const engine::Value& map, std::string_view key, std::int32_t defaultValue)
{
    const auto* value = Find(map, key);
    const std::int32_t* number = value ? value->getIf<std::int32_t>() : nullptr;
    return number ? *number : defaultValue;
}

double GetMapDouble(const engine::Value& map, std::string_view key, double defaultValue)
{
    const auto* value = Find(map, key);
    if (!value) {
        return defaultValue;
    }
    if (const auto* number = value->getIf<double>()) {
        return std::isfinite(*number) ? *number : defaultValue; // NaN and infinities would pass every range check
    }
    // A whole number such as 1 may be stored as an integer; without this branch it would be lost
    // to the default.
    if (const auto* number = value->getIf<std::int32_t>()) {
        return static_cast<double>(*number);
    }
    return defaultValue;
}

std::string GetMapString(const engine::Value& map, std::string_view key, std::string_view defaultValue)
{
    const auto* value = Find(map, key);
    const std::string* text = value ? value->getIf<std::string>() : nullptr;
    return text ? *text : std::string(defaultValue);
}

bool GetBoolArgument(const engine::Value& arguments, std::string_view key, bool defaultValue)
{
    return GetMapBool(arguments, key, defaultValue);
}

std::int32_t GetIntArgument(const engine::Value& arguments, std::string_view key, std::int32_t defaultValue)
{
    return GetMapInt(arguments, key, defaultValue);
}

std::string GetStringArgument(const engine::Value& arguments, std::string_view key)
{
    return GetMapString(arguments, key, {});
}

std::optional<std::vector<std::int32_t>> GetIntListArgument(const engine::Value& arguments, std::string_view key)
{
    const auto* map = arguments.getIf<engine::ValueMap>();
    const engine::Value* value = map ? map->find(key) : nullptr;
    const auto* list = value ? value->getIf<engine::ValueList>() : nullptr;
    if (!list) {
        return std::nullopt;
    }
    std::vector<std::int32_t> numbers;
    for (const auto& element : *list) {
        const auto* number = element.getIf<std::int32_t>();
        // One wrong element rejects the whole list, while an empty list is valid and gives an
        // empty vector.
        if (!number) {
            return std::nullopt;
        }
        numbers.push_back(*number);
    }
    return numbers;
}

MonitorLayoutEntry ReadMonitorLayoutEntry(const engine::Value& map)
{
    namespace key = engine::wallpaper_channel::key;
    MonitorLayoutEntry entry;
    // LayoutMonitors in the call queue uses the same default of 0; the two must agree, or the
    // queue compares other monitors than those read here.
    entry.monitorIndex = GetMapInt(map, key::kMonitorIndex, 0);
    entry.type = GetMapString(map, key::kType, "none");
    entry.path = GetMapString(map, key::kPath, "");
    entry.mode = GetMapString(map, key::kMode, engine::modeName(engine::WallpaperMode::Stretch));
    entry.zoom = GetMapDouble(map, key::kZoom, 1.0);
    entry.offsetX = GetMapInt(map, key::kOffsetX, 0);
    entry.offsetY = GetMapInt(map, key::kOffsetY, 0);
    entry.playbackSpeed = GetMapDouble(map, key::kPlaybackSpeed, 1.0);
    // Zero and negative speeds become 1.0, while 0.25 stays.
    if (entry.playbackSpeed <= 0.0) {
        entry.playbackSpeed = 1.0;
    }
    entry.isMuted = GetMapBool(map, key::kIsMuted, true);
    // The reader has already replaced NaN, which std::clamp would let through; 1.5 gives 1.0.
    entry.volume = std::clamp(GetMapDouble(map, key::kVolume, 1.0), 0.0, 1.0);
    return entry;
}

} // namespace host
