#pragma once

#include <chrono>
#include <optional>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/host_context.h"
#include "host/platform/displays.h"
#include "host/platform/geometry.h"
#include "host/platform/win_events.h"
#include "host/video/video_player_context.h"
#include "host/wallpaper/monitor_layout_entry.h"

namespace host {

// The video engine: render windows behind the desktop icons, their playback contexts, the render context
// list and the pause policy. Its state lives in HostContext::video; the playback, watcher and monitor threads
// it starts use only that state (each on an engine object of its own), so this object is a cheap view that
// may go at any time, while the HostContext outlives every such thread (its destructor stops and drains them).
// Everything runs on the platform thread unless a comment says otherwise; errors are returned as texts (empty
// on success) and logged with "[VideoWP]".
// Its members sit in host/video/ by concern: video_wallpaper_engine.cpp (log, start and stop),
// render_window_finder.cpp, render_windows.cpp (creation, shown picture), render_context_list.cpp,
// render_window_layout.cpp, render_window_placement.cpp, spanning_video.cpp, video_settings.cpp, video_playback.cpp,
// video_probe.cpp, shown_stills.cpp, render_windows_seen.cpp and pause_policy.cpp.
class VideoWallpaperEngine {
public:
    explicit VideoWallpaperEngine(HostContext& context) : m_context(context) { }

    // Any thread: a diagnostic line, formatted into 1024 bytes, to the debugger output.
    [[gnu::format(printf, 2, 3)]] void VideoDebugLog(const char* format, ...);

    // ---- desktop render windows ----
    // The window the render windows go into; sets ProgmanFallbackActive. The caller stores the result.
    [[nodiscard]] platform::WindowId FindWallpaperHostWindow();
    // Enumeration step over one top-level window: a window holding the icons' view makes the result the
    // next top-level worker window after it (or none).
    bool FindWorkerWProc(platform::WindowId window, platform::WindowId& result);
    [[nodiscard]] platform::WindowId CreateRenderWindow(platform::WindowId host, std::int32_t x, std::int32_t y,
                                                        std::int32_t width, std::int32_t height, std::string_view type);
    bool ShowImageInRenderWindow(VideoPlayerContext& context);

    // ---- playback contexts ----
    [[nodiscard]] VideoPlayerContextPtr MakeContext();
    bool StartRenderContext(const VideoPlayerContextPtr& context);
    // The body of a playback thread: 0 after a normal end, 1 when it could not start.
    int VideoPlaybackThread(VideoPlayerContextPtr context);
    bool InitSharedVideoDevices();
    // Any thread: places the video inside its window after the mode, zoom, offsets or size changed.
    void UpdateVideoLayout(VideoPlayerContext& context);

    // ---- before a video is started ----
    // Whether the engine can play the file: it is opened by a player of its own, without a window, until the
    // first frame is decoded or the engine reports an error, for at most HostTimings::videoProbeWait. Empty when
    // it plays, and when the file does not exist (the start reports that); else why it cannot be played. Runs
    // on a thread of its own; the caller waits for it.
    [[nodiscard]] std::string ProbeVideoFile(std::string_view path);

    // ---- the render context list ----
    std::string StartVideoOnAllMonitors(std::string_view path, std::string_view mode);
    std::string StartRenderWindowForMonitor(std::int32_t position, std::string_view path, std::string_view mode,
                                            std::string_view type);
    // One video over the bounding rectangle of the monitors at the positions (a merged group): one window and
    // one player for the whole canvas, its context on the first position and spanning the others. Whatever the
    // members showed is stopped; the other monitors keep theirs.
    std::string StartVideoOnMonitorGroup(const std::vector<std::int32_t>& positions, std::string_view path,
                                         std::string_view mode);
    void ReconcileRenderWindows(const std::vector<MonitorLayoutEntry>& entries);
    void StopAllRenderWindows();
    // Stops what plays over those monitors; a window spanning others as well gives way to them only.
    void StopRenderWindowsOn(const std::vector<std::int32_t>& positions);
    // Stops the image render windows that show this picture (the desktop's own picture of it is to be seen).
    void StopImageWindowsShowing(std::string_view path);
    // The bitmaps that image render windows show, with their monitor positions; the caller owns those files from
    // then on (their contexts no longer delete them). For leaving the stills on the desktop.
    [[nodiscard]] std::vector<std::pair<std::int32_t, std::u16string>> TakeShownStills();
    void FixRenderWindowZOrder();
    void ReattachRenderWindows();
    // After monitors were resized or moved: every render window back on its monitor's rectangle (or the host
    // window's whole client area), a video placed again for its new size, a picture rendered again for it.
    void FitRenderWindowsToMonitors();
    // Whether the render windows are seen on their monitors: why none would be on this desktop at all (empty:
    // they can be), and, after a start, the reason the first unseen one is not, every unseen one stopped (empty:
    // all are seen). Logged.
    [[nodiscard]] std::string RenderWindowsRefused();
    std::string StopUnseenRenderWindows();

    void SetVideoModeAll(std::string_view mode);
    void SetVideoOffsetAll(std::int32_t x, std::int32_t y);
    void SetVideoZoomAll(double zoom);
    // The same for the videos over some monitors only (a merged group); none given: every video.
    void SetVideoOffsetOn(const std::vector<std::int32_t>& positions, std::int32_t x, std::int32_t y);
    void SetVideoZoomOn(const std::vector<std::int32_t>& positions, double zoom);
    void SetVideoSpeedAll(double speed);
    void SetVideoMutedAll(bool muted);
    void SetVideoVolumeAll(double volume);
    void SetMonitorVideoMuted(std::int32_t position, bool muted);
    void SetMonitorVideoVolume(std::int32_t position, double volume);

    // The getters first drop the contexts whose file could not be played (see dropUnplayableContexts).
    [[nodiscard]] bool HasRenderWindows();
    [[nodiscard]] std::string GetActiveVideoPath();
    [[nodiscard]] std::string GetActiveVideoMode();
    [[nodiscard]] std::pair<std::int32_t, std::int32_t> GetActiveVideoOffset();
    [[nodiscard]] bool GetGlobalVideoMuted();
    [[nodiscard]] double GetGlobalVideoVolume();

    // ---- pause policy ----
    // Any thread.
    void PauseAllVideos();
    void ResumeAllVideos();
    void StartForegroundWatcher();
    void StopForegroundWatcher();
    void StartResourceMonitor();
    void StopResourceMonitor();
    void SetMemoryLimitMb(std::int32_t limit);

private:
    struct MonitorSlot {
        platform::MonitorId id = 0;
        platform::Rect rect;
    };

    std::vector<MonitorSlot> monitorsByPosition();
    platform::Point clientPosition(platform::WindowId host, platform::Rect monitorRect);
    // The bounding rectangle of the monitors at the positions; none when a position has no monitor.
    static std::optional<platform::Rect> spanRect(const std::vector<MonitorSlot>& monitors,
                                                  const std::vector<std::int32_t>& positions);
    void stopContexts(std::vector<VideoPlayerContextPtr> contexts, std::chrono::milliseconds wait);
    // Kept contexts whose window spans the host: each is moved and sized to its own monitor.
    void fitToOwnMonitor(const std::vector<VideoPlayerContextPtr>& contexts);
    // Moves and sizes the context's window to the monitors it spans now (its own monitor when none); false when
    // it has no window or no such monitor.
    bool fitToSpan(VideoPlayerContext& context);
    // Shows a spanning window over its members only, where their box takes in other monitors.
    void shapeToMembers(VideoPlayerContext& context, const platform::Rect& span,
                        const std::vector<MonitorSlot>& monitors);
    // The contexts that show the position, spanning ones included.
    std::vector<VideoPlayerContextPtr> takeContextsOfPosition(std::int32_t position);
    std::vector<VideoPlayerContextPtr> takeContextsOfPositions(const std::vector<std::int32_t>& positions);
    std::vector<VideoPlayerContextPtr> contextsShowing(const std::vector<std::int32_t>& positions);
    void appendContext(const VideoPlayerContextPtr& context);
    std::vector<VideoPlayerContextPtr> snapshot();
    // Stops and removes the contexts whose file the engine could not play, so that they no longer count as
    // render windows and the desktop's picture shows again where they were.
    void dropUnplayableContexts();
    platform::WindowId hostWindowOrSearch(bool& searched);
    // rendered: an image entry's bitmap drawn beforehand (handed over), empty to draw it here.
    void CreateLayoutWindowForMonitor(platform::WindowId host, std::int32_t position, platform::Rect rect,
                                      const MonitorLayoutEntry& entry, std::u16string rendered = {});
    void playOrPauseUnderLock(bool play); // caller holds RenderContextsLock

    void ForegroundWatcherThread(const std::shared_ptr<ForegroundWatcherRun>& run);
    void ForegroundEventProc(const std::shared_ptr<ForegroundWatcherRun>& run, const platform::WinEvent& event);
    void CheckForegroundCoverage(const std::shared_ptr<ForegroundWatcherRun>& run);
    void ResourceMonitorLoop();

    HostContext& m_context;
};

} // namespace host
