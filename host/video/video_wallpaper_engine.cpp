// The render context list: starting, reconciling, stopping, z-order, re-attachment, setters and getters.
#include <algorithm>
#include <cmath>
#include <map>
#include <thread>

#include "host/platform/displays.h"
#include "host/platform/file_system.h"
#include "host/platform/media_engine.h"
#include "host/platform/window_system.h"
#include "host/video/video_layout.h"
#include "host/video/video_wallpaper_engine.h"
#include "host/wallpaper/static_wallpaper_engine.h"
#include "host/wide_text.h"

namespace host {

namespace {

constexpr std::uint32_t kKeepPlaceFlags = platform::kSwpNoActivate | platform::kSwpNoMove | platform::kSwpNoSize;
constexpr std::uint32_t kReattachFlags = platform::kSwpFrameChanged | kKeepPlaceFlags;

// Channel numbers may be anything a double holds; a volume outside 0..1 (or NaN) must not reach an engine.
double sanitizeVolume(double volume)
{
    return std::isnan(volume) ? 1.0 : std::clamp(volume, 0.0, 1.0);
}

double sanitizeLayoutSpeed(double speed)
{
    return (std::isfinite(speed) && speed > 0.0) ? speed : 1.0;
}

} // namespace

// ---- helpers ----

std::vector<VideoWallpaperEngine::MonitorSlot> VideoWallpaperEngine::monitorsByPosition()
{
    std::vector<MonitorSlot> slots;
    auto* displays = m_context.platform.displays;
    if (!displays)
        return slots;
    for (const auto id : displays->enumerate())
        if (auto info = displays->info(id))
            slots.push_back({id, info->rect}); // unreadable monitors take no position
    return slots;
}

platform::Point VideoWallpaperEngine::clientPosition(platform::WindowId host, platform::Rect monitorRect)
{
    const platform::Point corner{monitorRect.left, monitorRect.top};
    return m_context.platform.windows->screenToClient(host, corner).value_or(corner);
}

std::vector<VideoPlayerContextPtr> VideoWallpaperEngine::snapshot()
{
    std::lock_guard lock(m_context.video.renderContextsLock);
    return m_context.video.renderContexts;
}

void VideoWallpaperEngine::appendContext(const VideoPlayerContextPtr& context)
{
    std::lock_guard lock(m_context.video.renderContextsLock);
    m_context.video.renderContexts.push_back(context);
}

std::vector<VideoPlayerContextPtr> VideoWallpaperEngine::takeContextsOfPosition(std::int32_t position)
{
    return takeContextsOfPositions({position});
}

std::vector<VideoPlayerContextPtr>
VideoWallpaperEngine::takeContextsOfPositions(const std::vector<std::int32_t>& positions)
{
    const auto given = [&](std::int32_t p) { return std::find(positions.begin(), positions.end(), p) != positions.end(); };
    std::vector<VideoPlayerContextPtr> taken, shrunk;
    {
        std::lock_guard lock(m_context.video.renderContextsLock);
        auto& list = m_context.video.renderContexts;
        std::erase_if(list, [&](const VideoPlayerContextPtr& c) {
            if (!std::any_of(positions.begin(), positions.end(), [&](std::int32_t p) { return c->showsPosition(p); }))
                return false;
            // A spanning window (the merged canvas, a group) under monitors that get a wallpaper of their own:
            // the span gives way there and goes on over the other monitors, the same player.
            if (c->spannedPositions.size() > 1 && !std::all_of(c->spannedPositions.begin(), c->spannedPositions.end(), given)) {
                std::erase_if(c->spannedPositions, given);
                if (given(c->monitorIndex))
                    c->monitorIndex = c->spannedPositions.front();
                if (c->spannedPositions.size() == 1)
                    c->spannedPositions.clear();
                shrunk.push_back(c);
                return false;
            }
            taken.push_back(c);
            return true;
        });
    }
    for (const auto& c : shrunk) {
        {
            std::lock_guard layout(c->layoutLock);
            c->coversHost = false;
        }
        fitToSpan(*c);
    }
    return taken;
}

bool VideoWallpaperEngine::fitToSpan(VideoPlayerContext& context)
{
    auto& windows = *m_context.platform.windows;
    const platform::WindowId window = context.window;
    if (!window || !windows.isWindow(window))
        return false;
    const auto monitors = monitorsByPosition();
    std::optional<platform::Rect> rect;
    if (!context.spannedPositions.empty())
        rect = spanRect(monitors, context.spannedPositions);
    else if (context.monitorIndex >= 0 && static_cast<std::size_t>(context.monitorIndex) < monitors.size())
        rect = monitors[static_cast<std::size_t>(context.monitorIndex)].rect;
    if (!rect)
        return false;
    const auto host = m_context.video.wallpaperHostWindow;
    const platform::Point at = host ? clientPosition(host, *rect) : platform::Point{rect->left, rect->top};
    const platform::Size size{rect->width(), rect->height()};
    windows.setWindowPos(window, 0, at, size, platform::kSwpNoActivate | platform::kSwpNoZOrder);
    shapeToMembers(context, *rect, monitors);
    {
        std::lock_guard lock(context.layoutLock);
        context.width = size.width;
        context.height = size.height;
    }
    if (context.playing)
        UpdateVideoLayout(context);
    return true;
}

void VideoWallpaperEngine::stopContexts(std::vector<VideoPlayerContextPtr> contexts, std::chrono::milliseconds wait)
{
    // Signal every context first, then wait for each: hung threads cost one wait each, not one after another
    // on top of a signal that came late.
    for (auto& c : contexts) {
        c->running = false;
        c->stopEvent.set();
    }
    auto& windows = *m_context.platform.windows;
    for (auto& c : contexts) {
        // A thread given up on keeps its own reference; the context lives until the thread ends.
        JoinOrGiveUp(c->thread, wait, m_context.video.reaper);
        if (c->window && windows.isWindow(c->window))
            windows.destroyWindow(c->window);
        c->window = 0;
    }
    m_context.video.reaper.reapFinished();
}

void VideoWallpaperEngine::dropUnplayableContexts()
{
    std::vector<VideoPlayerContextPtr> unplayable;
    {
        std::lock_guard lock(m_context.video.renderContextsLock);
        std::erase_if(m_context.video.renderContexts, [&](const VideoPlayerContextPtr& c) {
            if (!c->unplayable)
                return false;
            unplayable.push_back(c);
            return true;
        });
    }
    for (const auto& c : unplayable)
        VideoDebugLog("[VideoWP] Monitor %d: the video cannot be played, its render window goes\n", c->monitorIndex);
    if (!unplayable.empty())
        stopContexts(std::move(unplayable), m_context.timings.playbackStopWait);
}

platform::WindowId VideoWallpaperEngine::hostWindowOrSearch(bool& searched)
{
    auto& state = m_context.video;
    searched = false;
    if (state.wallpaperHostWindow && m_context.platform.windows->isWindow(state.wallpaperHostWindow))
        return state.wallpaperHostWindow;
    searched = true;
    state.wallpaperHostWindow = FindWallpaperHostWindow();
    return state.wallpaperHostWindow;
}

// ---- start and stop ----

std::string VideoWallpaperEngine::StartVideoOnAllMonitors(std::string_view path, std::string_view mode)
{
    StopAllRenderWindows();
    auto& state = m_context.video;
    auto& windows = *m_context.platform.windows;
    state.wallpaperHostWindow = FindWallpaperHostWindow();
    const auto host = state.wallpaperHostWindow;
    if (!host)
        return "Failed to find WorkerW";
    windows.showWindow(host, platform::ShowCommand::Show);

    const std::u16string widePath = NormalizePath(path, m_context.platform.pathStyle);
    if (!m_context.platform.files || !m_context.platform.files->fileExists(widePath))
        return "File not found";

    std::string error;
    std::int32_t position = 0;
    const auto monitors = monitorsByPosition();
    // "Stretch" is one picture over the whole canvas: one window and one player for every monitor, not one per
    // monitor each drawing the whole canvas under the others.
    const bool spanning = mode == "Stretch";
    for (const auto& monitor : monitors) {
        const std::int32_t p = position++;
        if (spanning && p > 0)
            break;
        platform::Point at;
        platform::Size size{monitor.rect.width(), monitor.rect.height()};
        if (spanning) {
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
        if (spanning && monitors.size() > 1)
            for (std::int32_t q = 0; q < std::int32_t(monitors.size()); ++q)
                context->spannedPositions.push_back(q);
        if (StartRenderContext(context))
            appendContext(context);
        else
            windows.destroyWindow(window);
    }
    if (!error.empty()) {
        StopAllRenderWindows();
        return error;
    }
    if (!HasRenderWindows())
        return "No render windows created";
    FixRenderWindowZOrder();
    StartForegroundWatcher();
    return {};
}

std::string VideoWallpaperEngine::StartRenderWindowForMonitor(std::int32_t position, std::string_view path,
                                                              std::string_view mode, std::string_view type)
{
    stopContexts(takeContextsOfPosition(position), m_context.timings.playbackStopWait);

    auto& windows = *m_context.platform.windows;
    bool searched = false;
    const auto host = hostWindowOrSearch(searched);
    if (!host)
        return "WorkerW failed";
    if (searched)
        windows.showWindow(host, platform::ShowCommand::Show);

    const auto monitors = monitorsByPosition();
    if (position < 0 || static_cast<std::size_t>(position) >= monitors.size())
        return "Monitor index out of range";
    // Read again now that the position is chosen: a monitor can become unreadable in between.
    const auto info = m_context.platform.displays->info(monitors[static_cast<std::size_t>(position)].id);
    if (!info)
        return "GetMonitorInfo failed";

    const std::u16string widePath = NormalizePath(path, m_context.platform.pathStyle);
    // A video whose file is missing would only show black while the caller hears of success.
    if (type != "image" && (!m_context.platform.files || !m_context.platform.files->fileExists(widePath)))
        return "File not found";

    const auto at = clientPosition(host, info->rect);
    const auto window = CreateRenderWindow(host, at.x, at.y, info->rect.width(), info->rect.height(), type);
    if (!window)
        return "CreateWindow failed";

    auto context = MakeContext();
    context->path = widePath;
    context->mode = mode.empty() ? "Fill" : std::string(mode);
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

void VideoWallpaperEngine::ReconcileRenderWindows(const std::vector<MonitorLayoutEntry>& entries)
{
    if (entries.empty())
        return;
    std::map<std::int32_t, MonitorLayoutEntry> wanted;
    for (const auto& entry : entries)
        if ((entry.type == "video" || entry.type == "image") && !entry.path.empty())
            wanted[entry.monitorIndex] = entry;
    if (wanted.empty()) {
        StopAllRenderWindows();
        return;
    }

    std::vector<VideoPlayerContextPtr> kept, stopped, spanning;
    {
        std::lock_guard lock(m_context.video.renderContextsLock);
        for (auto& context : m_context.video.renderContexts) {
            auto it = wanted.find(context->monitorIndex);
            bool keep = false;
            if (it != wanted.end()) {
                const auto& e = it->second;
                std::lock_guard layout(context->layoutLock);
                keep = NormalizePath(e.path, m_context.platform.pathStyle) == context->path && e.type == context->type;
                if (keep && e.type == "image")
                    keep = SanitizeZoom(e.zoom) == context->zoom && e.offsetX == context->offsetX &&
                           e.offsetY == context->offsetY && e.mode == context->mode;
            }
            // A spanning window stays only while every monitor it spans still wants the same video.
            const auto sameVideo = [&](std::int32_t position) {
                const auto other = wanted.find(position);
                return other != wanted.end() && other->second.type == context->type &&
                       NormalizePath(other->second.path, m_context.platform.pathStyle) == context->path;
            };
            // A window over the whole desktop (the merged canvas) or a group stays whole only while the layout asks
            // for its "Stretch"; otherwise it keeps playing on its own monitor alone and the others get windows of
            // theirs.
            const bool spans = context->coversHost || context->spannedPositions.size() > 1;
            bool keepsSpan = keep && !context->spannedPositions.empty();
            if (keepsSpan && it->second.mode != "Stretch") {
                keepsSpan = false;
            } else if (keepsSpan) {
                keep = std::all_of(context->spannedPositions.begin(), context->spannedPositions.end(), sameVideo);
                keepsSpan = keep;
            }
            if (keep) {
                if (keepsSpan) {
                    for (const std::int32_t position : context->spannedPositions)
                        if (position != context->monitorIndex)
                            wanted.erase(position);
                }
                const auto& e = it->second;
                {
                    std::lock_guard layout(context->layoutLock);
                    context->mode = e.mode;
                    context->offsetX = e.offsetX;
                    context->offsetY = e.offsetY;
                    context->zoom = SanitizeZoom(e.zoom);
                }
                if (context->type == "video") {
                    const double speed = sanitizeLayoutSpeed(e.playbackSpeed);
                    if (std::abs(speed - context->playbackSpeed) >= 0.001) {
                        context->playbackSpeed = speed;
                        if (auto engine = context->engine(); engine && context->playing)
                            engine->setPlaybackRate(speed);
                    }
                    if (spans && !keepsSpan) {
                        context->spannedPositions.clear();
                        spanning.push_back(context); // laid out once it has its monitor's rectangle
                    }
                    else if (context->playing)
                        UpdateVideoLayout(*context);
                }
                wanted.erase(it);
                kept.push_back(context);
            } else {
                stopped.push_back(context);
            }
        }
        m_context.video.renderContexts = kept;
    }
    stopContexts(std::move(stopped), m_context.timings.playbackStopWait);
    // A layout entry describes one monitor: a kept window that spans the whole desktop (a merged "Stretch")
    // would otherwise go on showing the whole canvas on every monitor.
    fitToOwnMonitor(spanning);
    if (wanted.empty())
        return;

    bool searched = false;
    const auto host = hostWindowOrSearch(searched);
    if (!host)
        return;
    m_context.platform.windows->showWindow(host, platform::ShowCommand::Show);
    const auto monitors = monitorsByPosition();
    // The pictures' bitmaps first, each picture decoded once for all the monitors that show it.
    std::vector<MonitorLayoutEntry> images;
    for (std::size_t p = 0; p < monitors.size(); ++p)
        if (auto it = wanted.find(std::int32_t(p)); it != wanted.end() && it->second.type == "image")
            images.push_back(it->second);
    std::map<std::int32_t, std::u16string> rendered;
    if (images.size() > 1) {
        const auto files = StaticWallpaperEngine(m_context).RenderMonitorImages(images);
        for (std::size_t i = 0; i < images.size(); ++i)
            rendered[images[i].monitorIndex] = files[i];
    }
    for (std::size_t p = 0; p < monitors.size(); ++p)
        if (auto it = wanted.find(std::int32_t(p)); it != wanted.end())
            CreateLayoutWindowForMonitor(host, std::int32_t(p), monitors[p].rect, it->second,
                                         std::move(rendered[std::int32_t(p)]));
    FixRenderWindowZOrder();
    if (HasRenderWindows())
        StartForegroundWatcher();
}

void VideoWallpaperEngine::fitToOwnMonitor(const std::vector<VideoPlayerContextPtr>& contexts)
{
    for (const auto& context : contexts) {
        if (!fitToSpan(*context))
            continue;
        std::lock_guard lock(context->layoutLock);
        context->coversHost = false;
    }
}

void VideoWallpaperEngine::CreateLayoutWindowForMonitor(platform::WindowId host, std::int32_t position,
                                                        platform::Rect rect, const MonitorLayoutEntry& entry,
                                                        std::u16string rendered)
{
    // A player would wait on a pipe or a device for good, and show nothing for a folder.
    auto* files = m_context.platform.files;
    if (entry.type == "video" &&
        !(files && files->isRegularFile(NormalizePath(entry.path, m_context.platform.pathStyle))))
        return;
    const auto at = clientPosition(host, rect);
    const auto window = CreateRenderWindow(host, at.x, at.y, rect.width(), rect.height(), entry.type);
    if (!window) {
        if (!rendered.empty() && m_context.platform.files)
            m_context.platform.files->deleteFile(rendered);
        return;
    }
    auto context = MakeContext();
    context->renderedImagePath = std::move(rendered); // deleted with the context
    context->path = NormalizePath(entry.path, m_context.platform.pathStyle);
    context->mode = entry.mode;
    context->window = window;
    context->width = rect.width();
    context->height = rect.height();
    context->offsetX = entry.offsetX;
    context->offsetY = entry.offsetY;
    context->zoom = SanitizeZoom(entry.zoom);
    context->playbackSpeed = sanitizeLayoutSpeed(entry.playbackSpeed);
    context->monitorIndex = position;
    context->type = entry.type;
    context->muted = entry.isMuted;
    context->volume = sanitizeVolume(entry.volume);
    if (StartRenderContext(context))
        appendContext(context);
    else
        m_context.platform.windows->destroyWindow(window);
}

void VideoWallpaperEngine::StopAllRenderWindows()
{
    StopForegroundWatcher();
    std::vector<VideoPlayerContextPtr> all;
    {
        std::lock_guard lock(m_context.video.renderContextsLock);
        all.swap(m_context.video.renderContexts);
    }
    stopContexts(std::move(all), m_context.timings.playbackStopAllWait);
    auto& state = m_context.video;
    state.wallpaperHostWindow = 0;
    state.progmanFallbackActive = false;
    state.videosPausedFlag = false;
}

void VideoWallpaperEngine::StopImageWindowsShowing(std::string_view path)
{
    const std::u16string widePath = NormalizePath(path, m_context.platform.pathStyle);
    std::vector<VideoPlayerContextPtr> taken;
    bool empty = false;
    {
        std::lock_guard lock(m_context.video.renderContextsLock);
        std::erase_if(m_context.video.renderContexts, [&](const VideoPlayerContextPtr& c) {
            if (c->type != "image" || c->path != widePath)
                return false;
            taken.push_back(c);
            return true;
        });
        empty = m_context.video.renderContexts.empty();
    }
    if (taken.empty())
        return;
    if (empty)
        StopAllRenderWindows(); // the watcher and the host window go with the last window
    stopContexts(std::move(taken), m_context.timings.playbackStopWait);
}

// ---- z-order and re-attachment ----

void VideoWallpaperEngine::FixRenderWindowZOrder()
{
    auto& state = m_context.video;
    if (!state.progmanFallbackActive || !state.wallpaperHostWindow)
        return;
    auto& windows = *m_context.platform.windows;
    const auto view = windows.findWindowEx(state.wallpaperHostWindow, 0, u"SHELLDLL_DefView");
    if (!view)
        return;
    for (const auto& context : snapshot())
        if (windows.isWindow(context->window))
            windows.setWindowPos(context->window, view, {}, {}, kKeepPlaceFlags);
}

void VideoWallpaperEngine::ReattachRenderWindows()
{
    if (!HasRenderWindows())
        return;
    auto& state = m_context.video;
    auto& windows = *m_context.platform.windows;
    const auto progman = windows.findWindow(u"Progman");
    if (progman)
        windows.sendMessageTimeout(progman, platform::kWmSpawnWorker, 0, 0,
                                   static_cast<std::uint32_t>(m_context.timings.reattachSpawnTimeout.count()));
    if (m_context.timings.reattachSettle.count() > 0)
        std::this_thread::sleep_for(m_context.timings.reattachSettle); // the shell makes its windows meanwhile

    platform::WindowId result = 0;
    windows.enumWindows([&](platform::WindowId window) { return FindWorkerWProc(window, result); });
    if (!(result && windows.isWindow(result)) && progman) {
        result = 0;
        if (const auto view = windows.findWindowEx(progman, 0, u"SHELLDLL_DefView"))
            result = windows.findWindowEx(progman, view, u"WorkerW");
    }
    if (!(result && windows.isWindow(result))) {
        result = progman;
        state.progmanFallbackActive = true;
    }

    if (result && windows.isWindow(result)) {
        state.wallpaperHostWindow = result;
        windows.showWindow(result, platform::ShowCommand::ShowNoActivate);
        if (!state.progmanFallbackActive)
            windows.setWindowPos(result, platform::kHwndBottom, {}, {}, kReattachFlags);
    }

    auto* composition = m_context.platform.media ? m_context.platform.media->composition() : nullptr;
    for (const auto& context : snapshot()) {
        if (!windows.isWindow(context->window))
            continue;
        windows.showWindow(context->window, platform::ShowCommand::ShowNoActivate);
        if (!state.progmanFallbackActive)
            windows.setWindowPos(context->window, platform::kHwndTop, {}, {}, kReattachFlags);
        if (composition && context->hasCompositionVisual()) {
            std::lock_guard lock(state.devices.commitLock);
            composition->commit();
        }
    }
    FixRenderWindowZOrder();
}

void VideoWallpaperEngine::FitRenderWindowsToMonitors()
{
    auto& windows = *m_context.platform.windows;
    const auto host = m_context.video.wallpaperHostWindow;
    if (!host || !windows.isWindow(host) || !HasRenderWindows())
        return;
    // Asked again, the shell fits its worker window to the new desktop before the render windows go on it.
    if (const auto progman = windows.findWindow(u"Progman"))
        windows.sendMessageTimeout(progman, platform::kWmSpawnWorker, 0, 0,
                                   static_cast<std::uint32_t>(m_context.timings.spawnWorkerTimeout.count()));
    const auto monitors = monitorsByPosition();
    const auto client = windows.clientRect(host).value_or(platform::Rect{});
    for (const auto& context : snapshot()) {
        const platform::WindowId window = context->window;
        if (!window || !windows.isWindow(window))
            continue;
        platform::Point at{client.left, client.top};
        platform::Size size{client.width(), client.height()};
        std::optional<platform::Rect> span;
        if (!context->coversHost && !context->spannedPositions.empty()) {
            span = spanRect(monitors, context->spannedPositions);
            if (!span)
                continue;
            at = clientPosition(host, *span);
            size = {span->width(), span->height()};
        } else if (!context->coversHost) {
            // A position that no longer exists is left to the layout the module sends for the new count.
            if (context->monitorIndex < 0 || static_cast<std::size_t>(context->monitorIndex) >= monitors.size())
                continue;
            const auto& rect = monitors[static_cast<std::size_t>(context->monitorIndex)].rect;
            at = clientPosition(host, rect);
            size = {rect.width(), rect.height()};
        }
        windows.setWindowPos(window, 0, at, size, platform::kSwpNoActivate | platform::kSwpNoZOrder);
        if (span)
            shapeToMembers(*context, *span, monitors);
        bool resized = false;
        {
            std::lock_guard lock(context->layoutLock);
            resized = context->width != size.width || context->height != size.height;
            context->width = size.width;
            context->height = size.height;
        }
        if (!resized)
            continue;
        if (context->type == "image") {
            std::lock_guard lock(context->layoutLock);
            const std::u16string previous = context->renderedImagePath;
            const std::u16string rendered = StaticWallpaperEngine(m_context).RenderMonitorImage(
                context->monitorIndex, WideToUtf8(context->path), context->mode, context->zoom, context->offsetX,
                context->offsetY);
            if (rendered.empty())
                continue;
            context->renderedImagePath = rendered;
            ShowImageInRenderWindow(*context);
            if (previous != rendered && !previous.empty() && m_context.platform.files)
                m_context.platform.files->deleteFile(previous);
        } else if (context->playing) {
            UpdateVideoLayout(*context);
        }
    }
}

// ---- setters ----

void VideoWallpaperEngine::SetVideoModeAll(std::string_view mode)
{
    for (const auto& context : snapshot()) {
        {
            std::lock_guard lock(context->layoutLock);
            context->mode = std::string(mode);
        }
        if (context->playing)
            UpdateVideoLayout(*context);
    }
}

void VideoWallpaperEngine::StopRenderWindowsOn(const std::vector<std::int32_t>& positions)
{
    stopContexts(takeContextsOfPositions(positions), m_context.timings.playbackStopWait);
}

void VideoWallpaperEngine::SetVideoOffsetAll(std::int32_t x, std::int32_t y)
{
    SetVideoOffsetOn({}, x, y);
}

void VideoWallpaperEngine::SetVideoZoomAll(double zoom)
{
    SetVideoZoomOn({}, zoom);
}

std::vector<VideoPlayerContextPtr> VideoWallpaperEngine::contextsShowing(const std::vector<std::int32_t>& positions)
{
    auto contexts = snapshot();
    if (!positions.empty())
        std::erase_if(contexts, [&](const VideoPlayerContextPtr& c) {
            return std::none_of(positions.begin(), positions.end(), [&](std::int32_t p) { return c->showsPosition(p); });
        });
    return contexts;
}

void VideoWallpaperEngine::SetVideoOffsetOn(const std::vector<std::int32_t>& positions, std::int32_t x, std::int32_t y)
{
    for (const auto& context : contextsShowing(positions)) {
        {
            std::lock_guard lock(context->layoutLock);
            context->offsetX = x;
            context->offsetY = y;
        }
        if (context->playing)
            UpdateVideoLayout(*context);
    }
}

void VideoWallpaperEngine::SetVideoZoomOn(const std::vector<std::int32_t>& positions, double zoom)
{
    zoom = SanitizeZoom(zoom);
    for (const auto& context : contextsShowing(positions)) {
        {
            std::lock_guard lock(context->layoutLock);
            context->zoom = zoom;
        }
        if (context->playing)
            UpdateVideoLayout(*context);
    }
}

void VideoWallpaperEngine::SetVideoSpeedAll(double speed)
{
    if (!(speed > 0.0) || !std::isfinite(speed)) // NaN included
        return;
    for (const auto& context : snapshot()) {
        context->playbackSpeed = speed;
        if (auto engine = context->engine(); engine && context->playing)
            engine->setPlaybackRate(speed);
    }
}

void VideoWallpaperEngine::SetVideoMutedAll(bool muted)
{
    m_context.video.globalVideoMuted = muted;
    for (const auto& context : snapshot()) {
        context->muted = muted;
        if (auto engine = context->engine(); engine && context->playing)
            engine->setMuted(muted);
    }
}

void VideoWallpaperEngine::SetVideoVolumeAll(double volume)
{
    volume = sanitizeVolume(volume);
    m_context.video.globalVideoVolume = volume;
    for (const auto& context : snapshot()) {
        context->volume = volume;
        if (auto engine = context->engine(); engine && context->playing)
            engine->setVolume(volume);
    }
}

void VideoWallpaperEngine::SetMonitorVideoMuted(std::int32_t position, bool muted)
{
    for (const auto& context : snapshot()) {
        if (!context->showsPosition(position))
            continue;
        context->muted = muted;
        if (auto engine = context->engine(); engine && context->playing)
            engine->setMuted(muted);
        return;
    }
}

void VideoWallpaperEngine::SetMonitorVideoVolume(std::int32_t position, double volume)
{
    volume = sanitizeVolume(volume);
    for (const auto& context : snapshot()) {
        if (!context->showsPosition(position))
            continue;
        context->volume = volume;
        if (auto engine = context->engine(); engine && context->playing)
            engine->setVolume(volume);
        return;
    }
}

// ---- getters ----

bool VideoWallpaperEngine::HasRenderWindows()
{
    dropUnplayableContexts();
    std::lock_guard lock(m_context.video.renderContextsLock);
    return !m_context.video.renderContexts.empty();
}

std::string VideoWallpaperEngine::GetActiveVideoPath()
{
    dropUnplayableContexts();
    std::lock_guard lock(m_context.video.renderContextsLock);
    const auto& list = m_context.video.renderContexts;
    return list.empty() ? std::string() : WideToUtf8(list.front()->path);
}

std::string VideoWallpaperEngine::GetActiveVideoMode()
{
    dropUnplayableContexts();
    std::lock_guard lock(m_context.video.renderContextsLock);
    const auto& list = m_context.video.renderContexts;
    if (list.empty())
        return {};
    std::lock_guard layout(list.front()->layoutLock);
    return list.front()->mode;
}

std::pair<std::int32_t, std::int32_t> VideoWallpaperEngine::GetActiveVideoOffset()
{
    dropUnplayableContexts();
    std::lock_guard lock(m_context.video.renderContextsLock);
    const auto& list = m_context.video.renderContexts;
    if (list.empty())
        return {0, 0};
    std::lock_guard layout(list.front()->layoutLock);
    return {list.front()->offsetX, list.front()->offsetY};
}

bool VideoWallpaperEngine::GetGlobalVideoMuted()
{
    return m_context.video.globalVideoMuted;
}

double VideoWallpaperEngine::GetGlobalVideoVolume()
{
    return m_context.video.globalVideoVolume;
}

} // namespace host
