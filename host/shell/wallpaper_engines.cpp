#include "host/shell/wallpaper_engines.h"

#include "host/host_context.h"
#include "host/video/video_wallpaper_engine.h"
#include "host/wallpaper/static_wallpaper_engine.h"

namespace host {
namespace {

StaticWallpaperEngine Still(HostContext& context) { return StaticWallpaperEngine(context); }
VideoWallpaperEngine Video(HostContext& context) { return VideoWallpaperEngine(context); }

} // namespace

std::vector<MonitorInfoEntry> WallpaperEngines::ListMonitors() { return Still(m_context).ListMonitors(); }
bool WallpaperEngines::SetWallpaper(std::string_view path) { return Still(m_context).SetWallpaper(path); }
bool WallpaperEngines::SetWallpaperForMonitor(std::int32_t position, std::string_view path)
{
    return Still(m_context).SetWallpaperForMonitor(position, path);
}
std::string WallpaperEngines::GetCurrentWallpaperPath() { return Still(m_context).GetCurrentWallpaperPath(); }
bool WallpaperEngines::RefreshDesktopWallpaper() { return Still(m_context).RefreshDesktopWallpaper(); }
bool WallpaperEngines::ApplyWallpaperMode(std::string_view mode) { return Still(m_context).ApplyWallpaperMode(mode); }
std::string WallpaperEngines::ReadWallpaperMode() { return Still(m_context).ReadWallpaperMode(); }
std::map<std::int32_t, std::string> WallpaperEngines::GetRealMonitorsWallpapers()
{
    return Still(m_context).GetRealMonitorsWallpapers();
}
void WallpaperEngines::ApplyStaticMonitorLayout(const std::vector<MonitorLayoutEntry>& entries)
{
    Still(m_context).ApplyStaticMonitorLayout(entries);
}
bool WallpaperEngines::ApplyOffsetZoomWallpaper(std::string_view path, std::string_view mode, double zoom,
                                                std::int32_t offsetX, std::int32_t offsetY)
{
    return Still(m_context).ApplyOffsetZoomWallpaper(path, mode, zoom, offsetX, offsetY);
}

void WallpaperEngines::StopAllRenderWindows() { Video(m_context).StopAllRenderWindows(); }
std::string WallpaperEngines::StartVideoOnAllMonitors(std::string_view path, std::string_view mode)
{
    return Video(m_context).StartVideoOnAllMonitors(path, mode);
}
std::string WallpaperEngines::StartRenderWindowForMonitor(std::int32_t position, std::string_view path,
                                                          std::string_view mode, std::string_view type)
{
    return Video(m_context).StartRenderWindowForMonitor(position, path, mode, type);
}
void WallpaperEngines::ReconcileRenderWindows(const std::vector<MonitorLayoutEntry>& entries)
{
    Video(m_context).ReconcileRenderWindows(entries);
}
void WallpaperEngines::ReattachRenderWindows() { Video(m_context).ReattachRenderWindows(); }
bool WallpaperEngines::HasRenderWindows() { return Video(m_context).HasRenderWindows(); }
void WallpaperEngines::SetVideoModeAll(std::string_view mode) { Video(m_context).SetVideoModeAll(mode); }
void WallpaperEngines::SetVideoOffsetAll(std::int32_t offsetX, std::int32_t offsetY)
{
    Video(m_context).SetVideoOffsetAll(offsetX, offsetY);
}
void WallpaperEngines::SetVideoZoomAll(double zoom) { Video(m_context).SetVideoZoomAll(zoom); }
void WallpaperEngines::SetVideoSpeedAll(double speed) { Video(m_context).SetVideoSpeedAll(speed); }
void WallpaperEngines::SetVideoMutedAll(bool muted) { Video(m_context).SetVideoMutedAll(muted); }
void WallpaperEngines::SetVideoVolumeAll(double volume) { Video(m_context).SetVideoVolumeAll(volume); }
void WallpaperEngines::SetMonitorVideoMuted(std::int32_t position, bool muted)
{
    Video(m_context).SetMonitorVideoMuted(position, muted);
}
void WallpaperEngines::SetMonitorVideoVolume(std::int32_t position, double volume)
{
    Video(m_context).SetMonitorVideoVolume(position, volume);
}
std::string WallpaperEngines::GetActiveVideoPath() { return Video(m_context).GetActiveVideoPath(); }
std::string WallpaperEngines::GetActiveVideoMode() { return Video(m_context).GetActiveVideoMode(); }
std::pair<std::int32_t, std::int32_t> WallpaperEngines::GetActiveVideoOffset()
{
    return Video(m_context).GetActiveVideoOffset();
}
bool WallpaperEngines::GetGlobalVideoMuted() { return Video(m_context).GetGlobalVideoMuted(); }
double WallpaperEngines::GetGlobalVideoVolume() { return Video(m_context).GetGlobalVideoVolume(); }

void WallpaperEngines::SetMemoryLimitMb(std::int32_t limitMb) { Video(m_context).SetMemoryLimitMb(limitMb); }
void WallpaperEngines::StartResourceMonitor() { Video(m_context).StartResourceMonitor(); }
void WallpaperEngines::StopResourceMonitor() { Video(m_context).StopResourceMonitor(); }

} // namespace host
