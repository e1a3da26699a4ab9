#include "workspace/monitor_config.h"

#include "kit/core/json_read.h"
#include "workspace/detail/strict_numbers.h"
#include "workspace/wallpaper_channel_methods.h"

#include <limits>

namespace app::workspace {

MonitorConfig MonitorConfig::fromJson(const kit::Json& json)
{
    const kit::Json& object = kit::expectObject(json);
    MonitorConfig config;
    config.monitorIndex = detail::truncatedInt(object, "monitorIndex", 0).value_or(config.monitorIndex);
    config.type = kit::optionalText(object, "type").value_or(config.type);
    config.path = kit::optionalText(object, "path").value_or(config.path);
    config.mode = kit::optionalText(object, "mode").value_or(config.mode);
    config.thumbnailUrl = kit::optionalText(object, "thumbnailUrl").value_or(config.thumbnailUrl);
    config.zoom = detail::finiteReal(object, "zoom").value_or(config.zoom);
    config.offsetX = detail::truncatedInt(object, "offsetX", std::numeric_limits<int>::min()).value_or(config.offsetX);
    config.offsetY = detail::truncatedInt(object, "offsetY", std::numeric_limits<int>::min()).value_or(config.offsetY);
    config.playbackSpeed = detail::finiteReal(object, "playbackSpeed").value_or(config.playbackSpeed);
    config.isMuted = kit::optionalBool(object, "isMuted").value_or(config.isMuted);
    config.volume = detail::finiteReal(object, "volume").value_or(config.volume);
    return config;
}

kit::Json MonitorConfig::toJson() const
{
    return kit::Json{
        {"monitorIndex", monitorIndex},
        {"type", kit::jsonString(type)},
        {"path", kit::jsonString(path)},
        {"mode", kit::jsonString(mode)},
        {"thumbnailUrl", kit::jsonString(thumbnailUrl)},
        {"zoom", zoom},
        {"offsetX", offsetX},
        {"offsetY", offsetY},
        {"playbackSpeed", playbackSpeed},
        {"isMuted", isMuted},
        {"volume", volume},
    };
}

engine::Value MonitorConfig::toChannelValue() const
{
    namespace key = channel_methods::key;
    return engine::ValueMap{
        {key::kMonitorIndex, std::int32_t{monitorIndex}},
        {key::kType, type.toStdString()},
        {key::kPath, path.toStdString()},
        {key::kMode, mode.toStdString()},
        {key::kThumbnailUrl, thumbnailUrl.toStdString()},
        {key::kZoom, zoom},
        {key::kOffsetX, std::int32_t{offsetX}},
        {key::kOffsetY, std::int32_t{offsetY}},
        {key::kPlaybackSpeed, playbackSpeed},
        {key::kIsMuted, isMuted},
        {key::kVolume, volume},
    };
}

MonitorConfig MonitorConfig::copyWith(const MonitorConfigChanges& changes) const
{
    MonitorConfig copy = *this;
    copy.zoom = changes.zoom.value_or(zoom);
    copy.playbackSpeed = changes.playbackSpeed.value_or(playbackSpeed);
    copy.mode = changes.mode.value_or(mode);
    copy.isMuted = changes.isMuted.value_or(isMuted);
    copy.volume = changes.volume.value_or(volume);
    copy.offsetX = changes.offsetX.value_or(offsetX);
    copy.offsetY = changes.offsetY.value_or(offsetY);
    return copy;
}

} // namespace app::workspace
