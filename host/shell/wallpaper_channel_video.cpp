#include "host/shell/wallpaper_channel.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/api/wallpaper_mode_name.h"
#include "host/shell/channel_arguments.h"
#include "host/shell/wallpaper_engines.h"

namespace host {
namespace {

namespace key = engine::wallpaper_channel::key;

bool IsNonFiniteDouble(const engine::Value& args, std::string_view name)
{
    const auto* map = args.getIf<engine::ValueMap>();
    const engine::Value* value = map ? map->find(name) : nullptr;
    const double* number = value ? value->getIf<double>() : nullptr;
    return number && !std::isfinite(*number);
}

} // namespace

void WallpaperChannelHandler::setVideoWallpaper(const engine::Value& args, engine::MethodResult& result)
{
    const std::string path = GetStringArgument(args, key::kPath);
    std::string mode = GetStringArgument(args, key::kMode);
    if (mode.empty()) {
        mode = engine::modeName(engine::WallpaperMode::Fill);
    }
    if (path.empty()) {
        return fail(result, "No video path provided");
    }
    log("[Channel] setVideoWallpaper: " + path + " mode=" + mode + "\n");
    // Found out before anything is stopped: a file that cannot be played leaves the desktop as it was.
    if (const std::string refusal = m_engines.video().ProbeVideoFile(path); !refusal.empty()) {
        return fail(result, "Video wallpaper failed: " + refusal);
    }
    const std::string error =
        startSeen(Extent::Whole, [&] { return m_engines.video().StartVideoOnAllMonitors(path, mode); });
    if (!error.empty()) {
        return fail(result, "Video wallpaper failed: " + error);
    }
    result.success(true);
}

void WallpaperChannelHandler::stopVideoWallpaper(const engine::Value&, engine::MethodResult& result)
{
    m_engines.video().StopAllRenderWindows();
    m_engines.still().RefreshDesktopWallpaper();
    result.success(true);
}

void WallpaperChannelHandler::setVideoWallpaperMode(const engine::Value& args, engine::MethodResult& result)
{
    const std::string mode = GetStringArgument(args, key::kMode);
    if (mode.empty()) {
        return fail(result, "No video mode provided");
    }
    m_engines.video().SetVideoModeAll(mode);
    result.success(true);
}

void WallpaperChannelHandler::setVideoWallpaperForMonitor(const engine::Value& args, engine::MethodResult& result)
{
    const std::string path = GetStringArgument(args, key::kPath);
    std::string mode = GetStringArgument(args, key::kMode);
    if (mode.empty()) {
        mode = engine::modeName(engine::WallpaperMode::Fill);
    }
    const std::int32_t index = GetIntArgument(args, key::kMonitorIndex, -1);
    if (path.empty()) {
        return fail(result, "No video path provided");
    }
    if (index < 0) {
        return fail(result, "No valid monitorIndex provided");
    }
    // A merged group names all its members: one video spans them.
    std::vector<std::int32_t> group{index};
    if (const auto members = GetIntListArgument(args, key::kMonitorIndices)) {
        group.insert(group.end(), members->begin(), members->end());
    }
    if (std::any_of(group.begin(), group.end(), [](std::int32_t member) { return member < 0; })) {
        return fail(result, "No valid monitorIndex provided");
    }
    log("[Channel] setVideoWallpaperForMonitor: idx=" + std::to_string(index) + " path=" + path + "\n");
    if (const std::string refusal = m_engines.video().ProbeVideoFile(path); !refusal.empty()) {
        return fail(result, "Video wallpaper for monitor failed: " + refusal);
    }
    const std::string error =
        startSeen(Extent::OneMonitor, [&] { return m_engines.video().StartVideoOnMonitorGroup(group, path, mode); });
    if (!error.empty()) {
        return fail(result, "Video wallpaper for monitor failed: " + error);
    }
    result.success(true);
}

void WallpaperChannelHandler::setMemoryLimit(const engine::Value& args, engine::MethodResult& result)
{
    if (!args.is<engine::ValueMap>()) {
        return fail(result, "Invalid arguments");
    }
    const engine::Value* limit = args.get<engine::ValueMap>().find(std::string_view(key::kLimitMb));
    if (!limit) {
        return fail(result, "Parameter 'limitMb' not provided");
    }
    const auto* limitMb = limit->getIf<std::int32_t>();
    if (!limitMb) {
        return fail(result, "Parameter 'limitMb' must be a 32-bit integer");
    }
    m_engines.video().SetMemoryLimitMb(*limitMb);
    result.success(*limitMb);
}

void WallpaperChannelHandler::setVideoSpeed(const engine::Value& args, engine::MethodResult& result)
{
    const double speed = GetMapDouble(args, key::kSpeed, 1.0);
    // A speed that is not a number is ignored like one of 0 or less, not turned into the default.
    if (m_engines.video().HasRenderWindows() && !IsNonFiniteDouble(args, key::kSpeed)) {
        m_engines.video().SetVideoSpeedAll(speed);
    }
    result.success(true);
}

void WallpaperChannelHandler::setVideoMuted(const engine::Value& args, engine::MethodResult& result)
{
    m_engines.video().SetVideoMutedAll(GetBoolArgument(args, key::kMuted, true));
    result.success(true);
}

void WallpaperChannelHandler::setVideoVolume(const engine::Value& args, engine::MethodResult& result)
{
    m_engines.video().SetVideoVolumeAll(GetMapDouble(args, key::kVolume, 1.0));
    result.success(true);
}

void WallpaperChannelHandler::setVideoMutedForMonitor(const engine::Value& args, engine::MethodResult& result)
{
    const bool muted = GetMapBool(args, key::kMuted, true);
    const std::int32_t index = GetMapInt(args, key::kMonitorIndex, -1);
    if (index >= 0) {
        m_engines.video().SetMonitorVideoMuted(index, muted);
    }
    result.success(true);
}

void WallpaperChannelHandler::setVideoVolumeForMonitor(const engine::Value& args, engine::MethodResult& result)
{
    const double volume = GetMapDouble(args, key::kVolume, 1.0);
    const std::int32_t index = GetMapInt(args, key::kMonitorIndex, -1);
    if (index >= 0) {
        m_engines.video().SetMonitorVideoVolume(index, std::clamp(volume, 0.0, 1.0));
    }
    result.success(true);
}

std::string WallpaperChannelHandler::startSeen(Extent extent, const std::function<std::string()>& start)
{
    auto& video = m_engines.video();
    if (std::string refused = video.RenderWindowsRefused(); !refused.empty()) {
        log("[Channel] " + refused + "\n");
        return refused;
    }
    if (std::string error = start(); !error.empty()) {
        return error;
    }
    std::string unseen = video.StopUnseenRenderWindows();
    if (unseen.empty()) {
        return {};
    }
    log("[Channel] " + unseen + "\n");
    if (extent == Extent::Whole) {
        video.StopAllRenderWindows();
    }
    return unseen;
}

} // namespace host
