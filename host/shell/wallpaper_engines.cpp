#include "host/shell/wallpaper_engines.h"

#include "host/host_context.h"
#include "host/video/video_wallpaper_engine.h"
#include "host/wallpaper/static_wallpaper_engine.h"

namespace host {

std::vector<MonitorInfoEntry> WallpaperEngines::ListMonitors() { return m_still.ListMonitors(); }
bool WallpaperEngines::SetWallpaper(std::string_view path) { return m_still.SetWallpaper(path); }
bool WallpaperEngines::SetWallpaperForMonitor(std::int32_t position, std::string_view path)
{
    return m_still.SetWallpaperForMonitor(position, path);
}
std::string WallpaperEngines::GetCurrentWallpaperPath() { return m_still.GetCurrentWallpaperPath(); }
bool WallpaperEngines::RefreshDesktopWallpaper() { return m_still.RefreshDesktopWallpaper(); }
bool WallpaperEngines::ApplyWallpaperMode(std::string_view mode) { return m_still.ApplyWallpaperMode(mode); }
std::string WallpaperEngines::ReadWallpaperMode() { return m_still.ReadWallpaperMode(); }
std::map<std::int32_t, std::string> WallpaperEngines::GetRealMonitorsWallpapers()
{
    return m_still.GetRealMonitorsWallpapers();
}
void WallpaperEngines::ApplyStaticMonitorLayout(const std::vector<MonitorLayoutEntry>& entries)
{
    m_still.ApplyStaticMonitorLayout(entries);
}
bool WallpaperEngines::ApplyOffsetZoomWallpaper(std::string_view path, std::string_view mode, double zoom,
                                                std::int32_t offsetX, std::int32_t offsetY)
{
    return m_still.ApplyOffsetZoomWallpaper(path, mode, zoom, offsetX, offsetY);
}

void WallpaperEngines::StopAllRenderWindows() { m_video.StopAllRenderWindows(); }
std::string WallpaperEngines::StartVideoOnAllMonitors(std::string_view path, std::string_view mode)
{
    return m_video.StartVideoOnAllMonitors(path, mode);
}
std::string WallpaperEngines::StartRenderWindowForMonitor(std::int32_t position, std::string_view path,
                                                          std::string_view mode, std::string_view type)
{
    return m_video.StartRenderWindowForMonitor(position, path, mode, type);
}
void WallpaperEngines::ReconcileRenderWindows(const std::vector<MonitorLayoutEntry>& entries)
{
    m_video.ReconcileRenderWindows(entries);
}
void WallpaperEngines::ReattachRenderWindows() { m_video.ReattachRenderWindows(); }
bool WallpaperEngines::HasRenderWindows() { return m_video.HasRenderWindows(); }
void WallpaperEngines::SetVideoModeAll(std::string_view mode) { m_video.SetVideoModeAll(mode); }
void WallpaperEngines::SetVideoOffsetAll(std::int32_t offsetX, std::int32_t offsetY)
{
    m_video.SetVideoOffsetAll(offsetX, offsetY);
}
void WallpaperEngines::SetVideoZoomAll(double zoom) { m_video.SetVideoZoomAll(zoom); }
void WallpaperEngines::SetVideoSpeedAll(double speed) { m_video.SetVideoSpeedAll(speed); }
void WallpaperEngines::SetVideoMutedAll(bool muted) { m_video.SetVideoMutedAll(muted); }
void WallpaperEngines::SetVideoVolumeAll(double volume) { m_video.SetVideoVolumeAll(volume); }
void WallpaperEngines::SetMonitorVideoMuted(std::int32_t position, bool muted)
{
    m_video.SetMonitorVideoMuted(position, muted);
}
void WallpaperEngines::SetMonitorVideoVolume(std::int32_t position, double volume)
{
    m_video.SetMonitorVideoVolume(position, volume);
}
std::string WallpaperEngines::GetActiveVideoPath() { return m_video.GetActiveVideoPath(); }
std::string WallpaperEngines::GetActiveVideoMode() { return m_video.GetActiveVideoMode(); }
std::pair<std::int32_t, std::int32_t> WallpaperEngines::GetActiveVideoOffset()
{
    return m_video.GetActiveVideoOffset();
}
bool WallpaperEngines::GetGlobalVideoMuted() { return m_video.GetGlobalVideoMuted(); }
double WallpaperEngines::GetGlobalVideoVolume() { return m_video.GetGlobalVideoVolume(); }

void WallpaperEngines::SetMemoryLimitMb(std::int32_t limitMb) { m_video.SetMemoryLimitMb(limitMb); }
void WallpaperEngines::StartResourceMonitor() { m_video.StartResourceMonitor(); }
void WallpaperEngines::StopResourceMonitor() { m_video.StopResourceMonitor(); }

} // namespace host
