// A per-monitor layout: the render windows reconciled with its entries, one window per entry.
#include <algorithm>
#include <map>

#include "engine/api/wallpaper_mode_name.h"
#include "host/platform/displays.h"
#include "host/platform/file_system.h"
#include "host/platform/media_engine.h"
#include "host/platform/window_system.h"
#include "host/video/sanitized_numbers.h"
#include "host/video/video_layout.h"
#include "host/video/video_wallpaper_engine.h"
#include "host/wallpaper/static_wallpaper_engine.h"
#include "host/wide_text.h"

namespace host {

// Matches the existing windows against the entries: a window that fits is kept and its entry
// crossed off, the others are stopped, and the entries left over get new windows. No entries at
// all changes nothing, whereas entries without a usable video or picture stop all windows.
void VideoWallpaperEngine::ReconcileRenderWindows(const std::vector<MonitorLayoutEntry>& entries)
{
    if (entries.empty()) {
        return;
    }
    std::map<std::int32_t, MonitorLayoutEntry> wanted;
    for (const auto& entry : entries) {
        if ((entry.type == "video" || entry.type == "image") && !entry.path.empty()) {
            // If two entries name the same monitor, the later one wins.
            wanted[entry.monitorIndex] = entry;
        }
    }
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
                // Only videos are laid out again below, so a picture window is kept only if its
                // zoom, offsets and mode are unchanged; otherwise it is replaced.
                if (keep && e.type == "image") {
                    keep = SanitizeZoom(e.zoom) == context->zoom && e.offsetX == context->offsetX &&
                        e.offsetY == context->offsetY && e.mode == context->mode;
                }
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
            // Take a span over {0, 1} with monitorIndex 0. If entry 0 asks for another mode than
            // "Stretch", the window is kept for monitor 0 alone. If it asks for "Stretch", entry 1
            // must name the same video, or the window is stopped.
            if (keepsSpan && engine::modeFromName(it->second.mode) != engine::WallpaperMode::Stretch) {
                keepsSpan = false;
            } else if (keepsSpan) {
                keep = std::all_of(context->spannedPositions.begin(), context->spannedPositions.end(), sameVideo);
                keepsSpan = keep;
            }
            if (keep) {
                if (keepsSpan) {
                    // The one window serves these monitors as well, so their entries must not lead
                    // to new windows. Its own entry is still needed through the iterator and goes
                    // last.
                    for (const std::int32_t position : context->spannedPositions) {
                        if (position != context->monitorIndex) {
                            wanted.erase(position);
                        }
                    }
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
                    // Differences below 0.001 count as equal, so 1.0 against 1.0005 leaves the
                    // player alone. A context that is not playing only has the new value stored.
                    if (std::abs(speed - context->playbackSpeed) >= 0.001) {
                        context->playbackSpeed = speed;
                        if (auto engine = context->engine(); engine && context->playing) {
                            engine->setPlaybackRate(speed);
                        }
                    }
                    if (spans && !keepsSpan) {
                        context->spannedPositions.clear();
                        spanning.push_back(context); // laid out once it has its monitor's rectangle
                    } else if (context->playing) {
                        UpdateVideoLayout(*context);
                    }
                }
                // With the entry gone, a further window with the same monitorIndex finds none and
                // is stopped. The reference e is invalid from here on.
                wanted.erase(it);
                kept.push_back(context);
            } else {
                stopped.push_back(context);
            }
        }
        m_context.video.renderContexts = kept;
    }
    // Done outside the list lock, as stopping can wait up to playbackStopWait.
    stopContexts(std::move(stopped), m_context.timings.playbackStopWait);
    // A layout entry describes one monitor: a kept window that spans the whole desktop (a merged "Stretch")
    // would otherwise go on showing the whole canvas on every monitor.
    fitToOwnMonitor(spanning);
    // Each remaining entry was met by a kept window, so no host window is needed.
    if (wanted.empty()) {
        return;
    }

    bool searched = false;
    const auto host = hostWindowOrSearch(searched);
    if (!host) {
        return;
    }
    m_context.platform.windows->showWindow(host, platform::ShowCommand::Show);
    const auto monitors = monitorsByPosition();
    // The pictures' bitmaps first, each picture decoded once for all the monitors that show it.
    std::vector<MonitorLayoutEntry> images;
    // Entries are looked up by position in the monitor list: with two monitors, an entry for
    // monitor 2 is ignored.
    for (std::size_t p = 0; p < monitors.size(); ++p) {
        if (auto it = wanted.find(std::int32_t(p)); it != wanted.end() && it->second.type == "image") {
            images.push_back(it->second);
        }
    }
    std::map<std::int32_t, std::u16string> rendered;
    // A single picture is not rendered ahead; its window is created with an empty rendered path.
    if (images.size() > 1) {
        const auto files = StaticWallpaperEngine(m_context).RenderMonitorImages(images);
        for (std::size_t i = 0; i < images.size(); ++i) {
            // Relies on files having the same order and length as images.
            rendered[images[i].monitorIndex] = files[i];
        }
    }
    for (std::size_t p = 0; p < monitors.size(); ++p) {
        if (auto it = wanted.find(std::int32_t(p)); it != wanted.end()) {
            // For a video or a single picture the lookup adds an empty string, which stands for no
            // rendered file.
            CreateLayoutWindowForMonitor(host, std::int32_t(p), monitors[p].rect, it->second,
                                         std::move(rendered[std::int32_t(p)]));
        }
    }
    FixRenderWindowZOrder();
    // Windows may all have failed to start, so the watcher is started only if the list holds one.
    // If it already runs, the call does nothing.
    if (HasRenderWindows()) {
        StartForegroundWatcher();
    }
}

// coversHost is cleared only after a successful fit. Where the fit fails, a flag that was set
// stays set, so the next reconcile treats the window as spanning and tries again.
void VideoWallpaperEngine::fitToOwnMonitor(const std::vector<VideoPlayerContextPtr>& contexts)
{
    for (const auto& context : contexts) {
        if (!fitToSpan(*context)) {
            continue;
        }
        std::lock_guard lock(context->layoutLock);
        context->coversHost = false;
    }
}

// Creates the window, fills a context from the entry and starts it. The rendered file belongs to
// this method until the context takes it over, so a failure before that has to delete it here. The
// early return for videos needs no such step, as only pictures have a rendered file.
void VideoWallpaperEngine::CreateLayoutWindowForMonitor(platform::WindowId host, std::int32_t position,
                                                        platform::Rect rect, const MonitorLayoutEntry& entry,
                                                        std::u16string rendered)
{
    // A player would wait on a pipe or a device for good, and show nothing for a folder.
    auto* files = m_context.platform.files;
    // Without file services the check cannot succeed, so no video window is created.
    if (entry.type == "video" &&
        !(files && files->isRegularFile(NormalizePath(entry.path, m_context.platform.pathStyle)))) {
        return;
    }
    const auto at = clientPosition(host, rect);
    const auto window = CreateRenderWindow(host, at.x, at.y, rect.width(), rect.height(), entry.type);
    if (!window) {
        if (!rendered.empty() && m_context.platform.files) {
            m_context.platform.files->deleteFile(rendered);
        }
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
    // The context joins the list only after a successful start, so the other methods never meet a
    // half-started one through this path. On failure the window is destroyed here.
    if (StartRenderContext(context)) {
        appendContext(context);
    } else {
        m_context.platform.windows->destroyWindow(window);
    }
}

} // namespace host
