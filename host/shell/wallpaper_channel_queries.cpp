#include "host/shell/wallpaper_channel.h"

#include <vector>

#include "host/shell/wallpaper_engines.h"

namespace host {
namespace {

namespace key = engine::wallpaper_channel::key;

engine::Value MonitorList(const std::vector<MonitorInfoEntry>& monitors)
{
    engine::ValueList list;
    list.reserve(monitors.size());
    for (const auto& monitor : monitors) {
        list.emplace_back(engine::ValueMap{
            {key::kName, monitor.name},
            {key::kIsPrimary, monitor.isPrimary},
            {key::kWidth, monitor.width},
            {key::kHeight, monitor.height},
            {key::kLeft, monitor.left},
            {key::kTop, monitor.top},
        });
    }
    return list;
}

} // namespace

void WallpaperChannelHandler::getMonitors(const engine::Value&, engine::MethodResult& result)
{
    result.success(MonitorList(m_engines.still().ListMonitors()));
}

void WallpaperChannelHandler::getCurrentWallpaper(const engine::Value&, engine::MethodResult& result)
{
    result.success(m_engines.still().GetCurrentWallpaperPath());
}

void WallpaperChannelHandler::getCurrentWallpaperMode(const engine::Value&, engine::MethodResult& result)
{
    result.success(m_engines.still().ReadWallpaperMode());
}

void WallpaperChannelHandler::getVideoWallpaperState(const engine::Value&, engine::MethodResult& result)
{
    result.success(engine::ValueMap{
        {key::kActive, m_engines.video().HasRenderWindows()},
        {key::kPath, m_engines.video().GetActiveVideoPath()},
        {key::kMode, m_engines.video().GetActiveVideoMode()},
    });
}

void WallpaperChannelHandler::getWallpaperOffset(const engine::Value&, engine::MethodResult& result)
{
    const auto [offsetX, offsetY] = m_engines.video().GetActiveVideoOffset();
    result.success(engine::ValueMap{{key::kOffsetX, offsetX}, {key::kOffsetY, offsetY}});
}

void WallpaperChannelHandler::getVideoMuted(const engine::Value&, engine::MethodResult& result)
{
    result.success(m_engines.video().GetGlobalVideoMuted());
}

void WallpaperChannelHandler::getVideoVolume(const engine::Value&, engine::MethodResult& result)
{
    result.success(m_engines.video().GetGlobalVideoVolume());
}

void WallpaperChannelHandler::getRealNativeWallpapers(const engine::Value&, engine::MethodResult& result)
{
    // Defaults after a damaged file must not read as a desktop the user changed elsewhere.
    if (m_engines.still().DesktopLostSavedPictures()) {
        return result.error(engine::wallpaper_channel::kDesktopForgotErrorCode,
                            "The desktop's saved pictures could not be read back");
    }
    engine::ValueMap wallpapers;
    for (const auto& [index, path] : m_engines.still().GetRealMonitorsWallpapers()) {
        wallpapers.append(index, path);
    }
    result.success(wallpapers);
}

} // namespace host
