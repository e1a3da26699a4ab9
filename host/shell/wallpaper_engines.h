#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/video/video_wallpaper_engine.h"
#include "host/wallpaper/monitor_info_entry.h"
#include "host/wallpaper/monitor_layout_entry.h"
#include "host/wallpaper/static_wallpaper_engine.h"

namespace host {

// The engine operations that the channel and the main window call, in one place: the still-image engine, the
// render-context list and the pause policy, all over one host context. Platform thread only. It must outlive
// every thread the engines start (they call back into the engine objects held here).
class WallpaperEngines {
public:
    explicit WallpaperEngines(HostContext& context) : m_context(context), m_still(context), m_video(context) {}

    [[nodiscard]] HostContext& context() { return m_context; }

    // still images
    [[nodiscard]] std::vector<MonitorInfoEntry> ListMonitors();
    bool SetWallpaper(std::string_view path);
    bool SetWallpaperForMonitor(std::int32_t position, std::string_view path);
    [[nodiscard]] std::string GetCurrentWallpaperPath();
    bool RefreshDesktopWallpaper();
    bool ApplyWallpaperMode(std::string_view mode);
    [[nodiscard]] std::string ReadWallpaperMode();
    [[nodiscard]] std::map<std::int32_t, std::string> GetRealMonitorsWallpapers();
    void ApplyStaticMonitorLayout(const std::vector<MonitorLayoutEntry>& entries);
    bool ApplyOffsetZoomWallpaper(std::string_view path, std::string_view mode, double zoom, std::int32_t offsetX,
                                  std::int32_t offsetY);

    // render windows; the texts are empty on success
    void StopAllRenderWindows();
    [[nodiscard]] std::string StartVideoOnAllMonitors(std::string_view path, std::string_view mode);
    [[nodiscard]] std::string StartRenderWindowForMonitor(std::int32_t position, std::string_view path,
                                                          std::string_view mode, std::string_view type);
    void ReconcileRenderWindows(const std::vector<MonitorLayoutEntry>& entries);
    void ReattachRenderWindows();
    [[nodiscard]] bool HasRenderWindows();
    void SetVideoModeAll(std::string_view mode);
    void SetVideoOffsetAll(std::int32_t offsetX, std::int32_t offsetY);
    void SetVideoZoomAll(double zoom);
    void SetVideoSpeedAll(double speed);
    void SetVideoMutedAll(bool muted);
    void SetVideoVolumeAll(double volume);
    void SetMonitorVideoMuted(std::int32_t position, bool muted);
    void SetMonitorVideoVolume(std::int32_t position, double volume);
    [[nodiscard]] std::string GetActiveVideoPath();
    [[nodiscard]] std::string GetActiveVideoMode();
    [[nodiscard]] std::pair<std::int32_t, std::int32_t> GetActiveVideoOffset();
    [[nodiscard]] bool GetGlobalVideoMuted();
    [[nodiscard]] double GetGlobalVideoVolume();

    // pause policy
    void SetMemoryLimitMb(std::int32_t limitMb);
    void StartResourceMonitor();
    void StopResourceMonitor();

private:
    HostContext& m_context;
    StaticWallpaperEngine m_still;
    VideoWallpaperEngine m_video;
};

} // namespace host
