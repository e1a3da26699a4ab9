// The video engine's core: its diagnostic log, starting the render windows and stopping them.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <thread>

#include "engine/api/wallpaper_mode_name.h"
#include "host/platform/debug_output.h"
#include "host/platform/displays.h"
#include "host/platform/file_system.h"
#include "host/platform/window_system.h"
#include "host/video/video_wallpaper_engine.h"
#include "host/wide_text.h"

namespace host {

void VideoWallpaperEngine::VideoDebugLog(const char* format, ...)
{
    auto* out = m_context.platform.debugOutput;
    // Without an output the line is dropped before any formatting is done.
    if (!out) {
        return;
    }
    char buffer[1024];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 1023 characters plus the terminator, so the buffer is a valid string
    // for write.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    out->write(buffer);
}

// The callers take the contexts out of the shared list first and pass them by value, so the
// waiting here happens without renderContextsLock.
void VideoWallpaperEngine::stopContexts(std::vector<VideoPlayerContextPtr> contexts, std::chrono::milliseconds wait)
{
    // Signal every context first, then wait for each: hung threads cost one wait each, not one after another
    // on top of a signal that came late.
    for (auto& c : contexts) {
        // Cleared before the event is set, so a thread woken by the event already finds running
        // false.
        c->running = false;
        c->stopEvent.set();
    }
    auto& windows = *m_context.platform.windows;
    for (auto& c : contexts) {
        // A thread given up on keeps its own reference; the context lives until the thread ends.
        JoinOrGiveUp(c->thread, wait, m_context.video.reaper);
        // Destroyed only after the wait, so a thread that ended in time never loses its window
        // while playing. The isWindow test skips a handle whose window is already gone.
        if (c->window && windows.isWindow(c->window)) {
            windows.destroyWindow(c->window);
        }
        c->window = 0;
    }
    m_context.video.reaper.reapFinished();
}

// Reuses the stored host window while it still exists, else searches and stores the result, even a
// zero one, so that the next call searches again. The searched flag tells the caller that the
// window is newly found and has to be shown.
platform::WindowId VideoWallpaperEngine::hostWindowOrSearch(bool& searched)
{
    auto& state = m_context.video;
    searched = false;
    if (state.wallpaperHostWindow && m_context.platform.windows->isWindow(state.wallpaperHostWindow)) {
        return state.wallpaperHostWindow;
    }
    searched = true;
    state.wallpaperHostWindow = FindWallpaperHostWindow();
    return state.wallpaperHostWindow;
}

std::string VideoWallpaperEngine::StartVideoOnAllMonitors(std::string_view path, std::string_view mode)
{
    // Everything stops before the new path is checked, so a missing file leaves no video playing.
    // This also clears the stored host window, which is why it is looked up again below.
    StopAllRenderWindows();
    auto& state = m_context.video;
    auto& windows = *m_context.platform.windows;
    state.wallpaperHostWindow = FindWallpaperHostWindow();
    const auto host = state.wallpaperHostWindow;
    if (!host) {
        return "Failed to find WorkerW";
    }
    windows.showWindow(host, platform::ShowCommand::Show);

    const std::u16string widePath = NormalizePath(path, m_context.platform.pathStyle);
    if (!m_context.platform.files || !m_context.platform.files->fileExists(widePath)) {
        return "File not found";
    }

    // Only a failed window creation sets this, and it undoes the whole start. A context that fails
    // to start loses just its own window, and the loop goes on with the next monitor.
    std::string error;
    std::int32_t position = 0;
    const auto monitors = monitorsByPosition();
    // "Stretch" is one picture over the whole canvas: one window and one player for every monitor, not one per
    // monitor each drawing the whole canvas under the others.
    const bool spanning = engine::modeFromName(mode) == engine::WallpaperMode::Stretch;
    for (const auto& monitor : monitors) {
        const std::int32_t p = position++;
        if (spanning && p > 0) {
            break;
        }
        platform::Point at;
        platform::Size size{monitor.rect.width(), monitor.rect.height()};
        if (spanning) {
            // A spanning window takes the host's client area instead of a monitor's rectangle. For
            // two 1920x1080 monitors side by side under a host covering both, Stretch makes one
            // 3840x1080 window, while other modes make two of 1920x1080.
            const auto client = windows.clientRect(host).value_or(platform::Rect{});
            at = {client.left, client.top};
            size = {client.width(), client.height()};
        } else {
            at = clientPosition(host, monitor.rect);
        }
        const auto window = CreateRenderWindow(host, at.x, at.y, size.width, size.height, "video");
        if (!window) {
            error = "CreateWindow failed";
            break;
        }
        auto context = MakeContext();
        context->path = widePath;
        context->mode = std::string(mode);
        context->window = window;
        context->width = size.width;
        context->height = size.height;
        context->monitorIndex = p;
        context->coversHost = spanning;
        // With two monitors the spanning context gets {0, 1}; with a single one the list stays
        // empty and monitorIndex alone says what is shown.
        if (spanning && monitors.size() > 1) {
            for (std::int32_t q = 0; q < std::int32_t(monitors.size()); ++q) {
                context->spannedPositions.push_back(q);
            }
        }
        // The context joins the list only once started, so a failed one is never listed and its
        // window has to be destroyed here.
        if (StartRenderContext(context)) {
            appendContext(context);
        } else {
            windows.destroyWindow(window);
        }
    }
    if (!error.empty()) {
        StopAllRenderWindows();
        return error;
    }
    // Reached without an error when there were no monitors or no context could be started.
    if (!HasRenderWindows()) {
        return "No render windows created";
    }
    FixRenderWindowZOrder();
    StartForegroundWatcher();
    return {};
}

std::string VideoWallpaperEngine::StartRenderWindowForMonitor(std::int32_t position, std::string_view path,
                                                              std::string_view mode, std::string_view type)
{
    // Only contexts showing this position are taken; the rest keep playing. They are stopped
    // before the checks below, so a start refused later leaves the position without its former
    // window.
    stopContexts(takeContextsOfPosition(position), m_context.timings.playbackStopWait);

    auto& windows = *m_context.platform.windows;
    bool searched = false;
    const auto host = hostWindowOrSearch(searched);
    if (!host) {
        return "WorkerW failed";
    }
    if (searched) {
        windows.showWindow(host, platform::ShowCommand::Show);
    }

    const auto monitors = monitorsByPosition();
    // With two monitors, positions 0 and 1 pass while -1 and 2 are refused. The sign is tested
    // before the cast to an unsigned type.
    if (position < 0 || static_cast<std::size_t>(position) >= monitors.size()) {
        return "Monitor index out of range";
    }
    // Read again now that the position is chosen: a monitor can become unreadable in between.
    const auto info = m_context.platform.displays->info(monitors[static_cast<std::size_t>(position)].id);
    if (!info) {
        return "GetMonitorInfo failed";
    }

    const std::u16string widePath = NormalizePath(path, m_context.platform.pathStyle);
    // A video whose file is missing would only show black while the caller hears of success.
    if (type != "image" && (!m_context.platform.files || !m_context.platform.files->fileExists(widePath))) {
        return "File not found";
    }

    const auto at = clientPosition(host, info->rect);
    const auto window = CreateRenderWindow(host, at.x, at.y, info->rect.width(), info->rect.height(), type);
    if (!window) {
        return "CreateWindow failed";
    }

    auto context = MakeContext();
    context->path = widePath;
    // An empty mode becomes Fill here, whereas StartVideoOnAllMonitors stores the mode as given.
    context->mode = std::string(mode.empty() ? engine::modeName(engine::WallpaperMode::Fill) : mode);
    context->window = window;
    context->width = info->rect.width();
    context->height = info->rect.height();
    context->monitorIndex = position;
    context->type = std::string(type);
    if (!StartRenderContext(context)) {
        windows.destroyWindow(window);
        return "Fail start thread";
    }
    appendContext(context);
    FixRenderWindowZOrder();
    StartForegroundWatcher();
    return {};
}

// Takes down the watcher, every listed context and the shared state tied to them. Calling it with
// an empty list is fine: only the watcher and the state are then affected.
void VideoWallpaperEngine::StopAllRenderWindows()
{
    StopForegroundWatcher();
    std::vector<VideoPlayerContextPtr> all;
    {
        std::lock_guard lock(m_context.video.renderContextsLock);
        // The swap empties the list in one step, and the stopping follows after the lock is
        // released, so nobody needing the list waits for threads to end.
        all.swap(m_context.video.renderContexts);
    }
    stopContexts(std::move(all), m_context.timings.playbackStopAllWait);
    auto& state = m_context.video;
    // Zero makes the next hostWindowOrSearch look for the window again.
    state.wallpaperHostWindow = 0;
    state.progmanFallbackActive = false;
    state.videosPausedFlag = false;
}

void VideoWallpaperEngine::StopImageWindowsShowing(std::string_view path)
{
    // Normalized in the same way as the paths stored at the start, because the comparison below is
    // an exact one.
    const std::u16string widePath = NormalizePath(path, m_context.platform.pathStyle);
    std::vector<VideoPlayerContextPtr> taken;
    bool empty = false;
    {
        std::lock_guard lock(m_context.video.renderContextsLock);
        std::erase_if(m_context.video.renderContexts, [&](const VideoPlayerContextPtr& c) {
            if (c->type != "image" || c->path != widePath) {
                return false;
            }
            // The predicate runs once per element, so each removed context is collected exactly
            // once and stays alive through this reference after it leaves the list.
            taken.push_back(c);
            return true;
        });
        // Read under the same lock as the removal, so it describes the list exactly as this call
        // left it.
        empty = m_context.video.renderContexts.empty();
    }
    // Tested before the empty flag, so a call that matched nothing changes nothing, even when the
    // list was empty already.
    if (taken.empty()) {
        return;
    }
    if (empty) {
        // The matching contexts have left the list by now, so this call does not stop them;
        // stopContexts below does.
        StopAllRenderWindows(); // the watcher and the host window go with the last window
    }
    stopContexts(std::move(taken), m_context.timings.playbackStopWait);
}

void VideoWallpaperEngine::StopRenderWindowsOn(const std::vector<std::int32_t>& positions)
{
    // Stops just these contexts: the watcher and the stored host window are not touched here, even
    // when the last window goes.
    stopContexts(takeContextsOfPositions(positions), m_context.timings.playbackStopWait);
}

} // namespace host
