// Where the render windows sit: monitors by position, spans, z-order, re-attachment and fitting to the monitors.
#include <algorithm>

#include "host/platform/displays.h"
#include "host/platform/file_system.h"
#include "host/platform/window_system.h"
#include "host/video/video_wallpaper_engine.h"
#include "host/wallpaper/static_wallpaper_engine.h"
#include "host/wide_text.h"

namespace host {

namespace {

// Calls with these flags pass an empty position and size, which the no-move and no-size bits make
// the system ignore. What remains is a change of z-order that doesn't take the focus.
constexpr std::uint32_t kKeepPlaceFlags = platform::kSwpNoActivate | platform::kSwpNoMove | platform::kSwpNoSize;
constexpr std::uint32_t kReattachFlags = platform::kSwpFrameChanged | kKeepPlaceFlags;

} // namespace

// The index in the returned list is the position that monitorIndex and spannedPositions refer to,
// in the order enumerate() gives. With monitors A, B and C and B unreadable, C is position 1.
// Without a display service the list is empty, so every position counts as out of range.
std::vector<VideoWallpaperEngine::MonitorSlot> VideoWallpaperEngine::monitorsByPosition()
{
    std::vector<MonitorSlot> slots;
    auto* displays = m_context.platform.displays;
    if (!displays) {
        return slots;
    }
    for (const auto id : displays->enumerate()) {
        if (auto info = displays->info(id)) {
            slots.push_back({id, info->rect}); // unreadable monitors take no position
        }
    }
    return slots;
}

// Monitor rectangles are in desktop coordinates, but a child window is placed relative to its
// parent's client area. If the host's client area starts at (-1920, 0), a monitor at (0, 0) lies
// at (1920, 0) inside it. When the conversion fails, the desktop corner is used unchanged.
platform::Point VideoWallpaperEngine::clientPosition(platform::WindowId host, platform::Rect monitorRect)
{
    const platform::Point corner{monitorRect.left, monitorRect.top};
    return m_context.platform.windows->screenToClient(host, corner).value_or(corner);
}

// Moves one existing window onto its monitors as they are now. A group's positions win over
// monitorIndex. False means that the window is gone or a position no longer exists, and then
// neither the window nor the context has been changed.
bool VideoWallpaperEngine::fitToSpan(VideoPlayerContext& context)
{
    auto& windows = *m_context.platform.windows;
    const platform::WindowId window = context.window;
    if (!window || !windows.isWindow(window)) {
        return false;
    }
    const auto monitors = monitorsByPosition();
    std::optional<platform::Rect> rect;
    if (!context.spannedPositions.empty()) {
        rect = spanRect(monitors, context.spannedPositions);
    } else if (context.monitorIndex >= 0 && static_cast<std::size_t>(context.monitorIndex) < monitors.size()) {
        rect = monitors[static_cast<std::size_t>(context.monitorIndex)].rect;
    }
    if (!rect) {
        return false;
    }
    const auto host = m_context.video.wallpaperHostWindow;
    const platform::Point at = host ? clientPosition(host, *rect) : platform::Point{rect->left, rect->top};
    const platform::Size size{rect->width(), rect->height()};
    // The 0 is no request for a place in the z-order: the no-z-order flag has it ignored, so a
    // window put behind the icons stays there.
    windows.setWindowPos(window, 0, at, size, platform::kSwpNoActivate | platform::kSwpNoZOrder);
    // A context without spannedPositions passes an empty region list here, the same as a group
    // that fills its box.
    shapeToMembers(context, *rect, monitors);
    {
        // The new size must be stored before UpdateVideoLayout reads it, and the lock must be free
        // again by then, because that method takes layoutLock itself.
        std::lock_guard lock(context.layoutLock);
        context.width = size.width;
        context.height = size.height;
    }
    if (context.playing) {
        UpdateVideoLayout(context);
    }
    return true;
}

// In the fallback Progman is the host, and the desktop's icon view is a child of it beside the
// render windows. Each render window is inserted directly behind that view, since above it the
// video would cover the icons. With a worker window as host there is nothing to sort, so the
// method returns at once.
void VideoWallpaperEngine::FixRenderWindowZOrder()
{
    auto& state = m_context.video;
    if (!state.progmanFallbackActive || !state.wallpaperHostWindow) {
        return;
    }
    auto& windows = *m_context.platform.windows;
    const auto view = windows.findWindowEx(state.wallpaperHostWindow, 0, u"SHELLDLL_DefView");
    if (!view) {
        return;
    }
    for (const auto& context : snapshot()) {
        if (windows.isWindow(context->window)) {
            windows.setWindowPos(context->window, view, {}, {}, kKeepPlaceFlags);
        }
    }
}

// Finds the wallpaper host again and brings the render windows back on show. The host is sought in
// three steps, each used only if the one before found no live window: the enumeration, a WorkerW
// inside Progman, and Progman itself.
void VideoWallpaperEngine::ReattachRenderWindows()
{
    if (!HasRenderWindows()) {
        return;
    }
    auto& state = m_context.video;
    auto& windows = *m_context.platform.windows;
    const auto progman = windows.findWindow(u"Progman");
    if (progman) {
        windows.sendMessageTimeout(progman, platform::kWmSpawnWorker, 0, 0,
                                   static_cast<std::uint32_t>(m_context.timings.reattachSpawnTimeout.count()));
    }
    if (m_context.timings.reattachSettle.count() > 0) {
        std::this_thread::sleep_for(m_context.timings.reattachSettle); // the shell makes its windows meanwhile
    }

    platform::WindowId result = 0;
    windows.enumWindows([&](platform::WindowId window) { return FindWorkerWProc(window, result); });
    if (!(result && windows.isWindow(result)) && progman) {
        result = 0;
        if (const auto view = windows.findWindowEx(progman, 0, u"SHELLDLL_DefView")) {
            // Passing the view as the starting child limits the search to siblings that come after
            // it in the z-order, so only a WorkerW behind the icons is found.
            result = windows.findWindowEx(progman, view, u"WorkerW");
        }
    }
    if (!(result && windows.isWindow(result))) {
        result = progman;
        state.progmanFallbackActive = true;
    }

    // If not even Progman was found, the host stored earlier is kept.
    if (result && windows.isWindow(result)) {
        state.wallpaperHostWindow = result;
        windows.showWindow(result, platform::ShowCommand::ShowNoActivate);
        // In the fallback the host is Progman, which is left where it is; only a worker window is
        // sent to the bottom.
        if (!state.progmanFallbackActive) {
            windows.setWindowPos(result, platform::kHwndBottom, {}, {}, kReattachFlags);
        }
    }

    auto* composition = m_context.platform.media ? m_context.platform.media->composition() : nullptr;
    for (const auto& context : snapshot()) {
        if (!windows.isWindow(context->window)) {
            continue;
        }
        windows.showWindow(context->window, platform::ShowCommand::ShowNoActivate);
        if (!state.progmanFallbackActive) {
            windows.setWindowPos(context->window, platform::kHwndTop, {}, {}, kReattachFlags);
        }
        if (composition && context->hasCompositionVisual()) {
            std::lock_guard lock(state.devices.commitLock);
            composition->commit();
        }
    }
    // In the fallback the loop above has left the z-order alone, so the windows are put behind the
    // icons here, once they are shown.
    FixRenderWindowZOrder();
}

// Places every live render window anew after the monitors have changed. A window that covers the
// host takes its whole client area, a group takes its bounding box, and any other window takes the
// monitor at its position. Pictures and video placement are redone only where the size has
// changed.
void VideoWallpaperEngine::FitRenderWindowsToMonitors()
{
    auto& windows = *m_context.platform.windows;
    const auto host = m_context.video.wallpaperHostWindow;
    if (!host || !windows.isWindow(host) || !HasRenderWindows()) {
        return;
    }
    // Asked again, the shell fits its worker window to the new desktop before the render windows go on it.
    if (const auto progman = windows.findWindow(u"Progman")) {
        windows.sendMessageTimeout(progman, platform::kWmSpawnWorker, 0, 0,
                                   static_cast<std::uint32_t>(m_context.timings.spawnWorkerTimeout.count()));
    }
    const auto monitors = monitorsByPosition();
    const auto client = windows.clientRect(host).value_or(platform::Rect{});
    for (const auto& context : snapshot()) {
        const platform::WindowId window = context->window;
        if (!window || !windows.isWindow(window)) {
            continue;
        }
        platform::Point at{client.left, client.top};
        platform::Size size{client.width(), client.height()};
        std::optional<platform::Rect> span;
        if (!context->coversHost && !context->spannedPositions.empty()) {
            span = spanRect(monitors, context->spannedPositions);
            // One missing member voids the whole box: a group of positions 0 and 2 with two
            // monitors left keeps its old placement.
            if (!span) {
                continue;
            }
            at = clientPosition(host, *span);
            size = {span->width(), span->height()};
        } else if (!context->coversHost) {
            // A position that no longer exists is left to the layout the module sends for the new count.
            if (context->monitorIndex < 0 || static_cast<std::size_t>(context->monitorIndex) >= monitors.size()) {
                continue;
            }
            const auto& rect = monitors[static_cast<std::size_t>(context->monitorIndex)].rect;
            at = clientPosition(host, rect);
            size = {rect.width(), rect.height()};
        }
        windows.setWindowPos(window, 0, at, size, platform::kSwpNoActivate | platform::kSwpNoZOrder);
        if (span) {
            shapeToMembers(*context, *span, monitors);
        }
        bool resized = false;
        {
            std::lock_guard lock(context->layoutLock);
            // Compared before the new size overwrites the old one. A 1920x1080 monitor that merely
            // moved from left to right needs no new picture, so its window is done after the move.
            resized = context->width != size.width || context->height != size.height;
            context->width = size.width;
            context->height = size.height;
        }
        if (!resized) {
            continue;
        }
        if (context->type == "image") {
            std::lock_guard lock(context->layoutLock);
            const std::u16string previous = context->renderedImagePath;
            const std::u16string rendered = StaticWallpaperEngine(m_context).RenderMonitorImage(
                context->monitorIndex, WideToUtf8(context->path), context->mode, context->zoom, context->offsetX,
                context->offsetY);
            // On a failed rendering the old picture stays on show, and its file and path are kept.
            if (rendered.empty()) {
                continue;
            }
            context->renderedImagePath = rendered;
            ShowImageInRenderWindow(*context);
            // The old file goes only after the new picture has been handed to the window. If the
            // rendering reused the same path, deleting it would remove the file just written.
            if (previous != rendered && !previous.empty() && m_context.platform.files) {
                m_context.platform.files->deleteFile(previous);
            }
        } else if (context->playing) {
            UpdateVideoLayout(*context);
        }
    }
}

} // namespace host
