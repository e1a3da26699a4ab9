/*
 * Converts the saved wallpaper state between its struct and the JSON text of state.dat. Reading
 * goes parse, fromJson, then the per-monitor and group readers; writing goes serialize, toJson,
 * then text. The two directions have to agree: what toJson leaves out or writes as null must be
 * something fromJson accepts. A value that breaks the rules raises instead of being repaired, so a
 * caller gets a whole state or none.
 */
#include "workspace/saved_wallpaper_state.h"

#include "kit/core/failure.h"
#include "kit/core/json_read.h"
#include "workspace/detail/strict_numbers.h"

namespace app::workspace {

namespace {

// An empty optional is written as null, so the key stays in the file and reads back as empty.
kit::Json optionalString(const std::optional<QString>& text)
{
    return text ? kit::jsonString(*text) : kit::Json(nullptr);
}

// "Present" here means the key exists: a null "perMonitorConfigs" or "mergedConfig" is refused, not skipped.
const kit::Json* objectUnderKey(const kit::Json& object, std::string_view key)
{
    const auto found = object.find(key);
    if (found == object.end()) {
        return nullptr;
    }
    if (!found->is_object()) {
        throw kit::Failure(QStringLiteral("\"%1\" is no object")
                               .arg(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()))));
    }
    return &*found;
}

} // namespace

SavedWallpaperState SavedWallpaperState::fromJson(const kit::Json& json)
{
    const kit::Json& object = kit::expectObject(json);
    SavedWallpaperState state;
    state.path = kit::optionalText(object, "path");
    // The fallback is the member's own initial value, so the defaults live only in the struct.
    // Without "isMuted", for example, the result is true.
    state.isVideo = kit::optionalBool(object, "isVideo").value_or(state.isVideo);
    state.isMuted = kit::optionalBool(object, "isMuted").value_or(state.isMuted);
    state.volume = detail::finiteReal(object, "volume").value_or(state.volume);
    state.mode = kit::optionalText(object, "mode").value_or(state.mode);
    state.thumbnailUrl = kit::optionalText(object, "thumbnailUrl");
    state.offsetX = detail::exactInt(object, "offsetX").value_or(state.offsetX);
    state.offsetY = detail::exactInt(object, "offsetY").value_or(state.offsetY);
    state.videoSpeed = detail::finiteReal(object, "videoSpeed").value_or(state.videoSpeed);
    state.zoomLevel = detail::finiteReal(object, "zoomLevel").value_or(state.zoomLevel);
    if (const kit::Json* configs = objectUnderKey(object, "perMonitorConfigs")) {
        for (const auto& [key, value] : configs->items()) {
            // The map index comes from the JSON key, not from a field inside the config.
            const int index = detail::monitorIndexKey(key);
            if (!value.is_object()) {
                throw kit::Failure(QStringLiteral("perMonitorConfigs \"%1\" is no object").arg(index));
            }
            state.perMonitorConfigs.put(index, MonitorConfig::fromJson(value));
        }
    }
    if (const kit::Json* merged = objectUnderKey(object, "mergedConfig")) {
        state.mergedConfig = MergedDisplayConfig::fromJson(*merged);
    }
    return state;
}

kit::Json SavedWallpaperState::toJson() const
{
    // Starting from an explicit object makes an empty map come out as {}. A null here would be
    // refused by objectUnderKey on the next read.
    kit::Json configs = kit::Json::object();
    for (const auto& [index, config] : perMonitorConfigs) {
        configs[std::to_string(index)] = config.toJson();
    }
    kit::Json json{
        {"path", optionalString(path)},
        {"isVideo", isVideo},
        {"isMuted", isMuted},
        {"volume", volume},
        {"mode", kit::jsonString(mode)},
        {"thumbnailUrl", optionalString(thumbnailUrl)},
        {"offsetX", offsetX},
        {"offsetY", offsetY},
        {"videoSpeed", videoSpeed},
        {"zoomLevel", zoomLevel},
        {"perMonitorConfigs", configs},
    };
    // Left out when there is no group, because fromJson refuses a null under this key.
    if (mergedConfig) {
        json["mergedConfig"] = mergedConfig->toJson();
    }
    return json;
}

SavedWallpaperState SavedWallpaperState::parse(const QByteArray& utf8)
{
    return fromJson(kit::parseJson(utf8));
}

QByteArray SavedWallpaperState::serialize() const
{
    return kit::toCompactJson(toJson());
}

} // namespace app::workspace
