// One video over a merged group of monitors: a single window and player over the group's bounding rectangle.
#include <algorithm>

#include "engine/api/wallpaper_mode_name.h"
#include "host/platform/displays.h"
#include "host/platform/file_system.h"
#include "host/platform/window_system.h"
#include "host/video/video_wallpaper_engine.h"
#include "host/wide_text.h"

namespace host {

// Bounding box of the monitors at the given positions. Boxes (0, 0, 1920, 1080) and (1920, -200,
// 4480, 1240) give (0, -200, 4480, 1240). A single position out of range, or an empty list, gives
// no box.
std::optional<platform::Rect> VideoWallpaperEngine::spanRect(const std::vector<MonitorSlot>& monitors,
                                                             const std::vector<std::int32_t>& positions)
{
    std::optional<platform::Rect> span;
    for (const std::int32_t position : positions) {
        if (position < 0 || static_cast<std::size_t>(position) >= monitors.size()) {
            return std::nullopt;
        }
        const auto& rect = monitors[static_cast<std::size_t>(position)].rect;
        // The first monitor seeds the box; growing it from an empty rectangle would always draw in
        // the desktop's origin.
        if (!span) {
            span = rect;
            continue;
        }
        span->left = std::min(span->left, rect.left);
        span->top = std::min(span->top, rect.top);
        span->right = std::max(span->right, rect.right);
        span->bottom = std::max(span->bottom, rect.bottom);
    }
    return span;
}

void VideoWallpaperEngine::shapeToMembers(VideoPlayerContext& context, const platform::Rect& span,
                                          const std::vector<MonitorSlot>& monitors)
{
    // A group whose box takes in a monitor outside it (an L of three, say): the window is seen over the members
    // only, the one player still drawing the whole box.
    std::vector<platform::Rect> visible;
    // Summed in 64 bits, since the products of large desktops could overflow 32. Three 1920x1080
    // monitors in an L cover 6,220,800 pixels of a 3840x2160 box of 8,294,400, so the region is
    // needed.
    std::int64_t area = 0;
    for (const std::int32_t position : context.spannedPositions) {
        if (position < 0 || static_cast<std::size_t>(position) >= monitors.size()) {
            continue;
        }
        const auto& r = monitors[static_cast<std::size_t>(position)].rect;
        // A window region counts from the window's own corner, hence the subtraction of the box's
        // corner.
        visible.push_back({r.left - span.left, r.top - span.top, r.right - span.left, r.bottom - span.top});
        area += std::int64_t{r.width()} * r.height();
    }
    if (area >= std::int64_t{span.width()} * span.height()) {
        visible.clear(); // the members fill the box
    }
    m_context.platform.windows->setWindowRegion(context.window, visible);
}

// Returns an empty string on success, else the error text. Windows already on the members are
// stopped before the host, the positions and the file are checked, so after those errors they are
// gone.
std::string VideoWallpaperEngine::StartVideoOnMonitorGroup(const std::vector<std::int32_t>& positions,
                                                           std::string_view path, std::string_view mode)
{
    std::vector<std::int32_t> members;
    for (const std::int32_t position : positions) {
        // Duplicates are dropped in order, because the first member becomes the context's
        // monitorIndex: {2, 0, 2} becomes {2, 0}, and {1, 1} is left as a plain single monitor.
        if (std::find(members.begin(), members.end(), position) == members.end()) {
            members.push_back(position);
        }
    }
    if (members.size() < 2) {
        return members.empty() ? "Monitor index out of range"
                               : StartRenderWindowForMonitor(members.front(), path, mode, "video");
    }

    stopContexts(takeContextsOfPositions(members), m_context.timings.playbackStopWait);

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
    const auto span = spanRect(monitors, members);
    if (!span) {
        return "Monitor index out of range";
    }
    const std::u16string widePath = NormalizePath(path, m_context.platform.pathStyle);
    if (!m_context.platform.files || !m_context.platform.files->fileExists(widePath)) {
        return "File not found";
    }

    const auto at = clientPosition(host, *span);
    const auto window = CreateRenderWindow(host, at.x, at.y, span->width(), span->height(), "video");
    if (!window) {
        return "CreateWindow failed";
    }
    auto context = MakeContext();
    context->path = widePath;
    context->mode = std::string(mode.empty() ? engine::modeName(engine::WallpaperMode::Fill) : mode);
    context->window = window;
    context->width = span->width();
    context->height = span->height();
    context->monitorIndex = members.front();
    // Marks the context as a group, so later fitting goes by the box and not by monitorIndex.
    context->spannedPositions = members;
    shapeToMembers(*context, *span, monitors);
    // The playback thread reads the window and path from the context, so these are set before it
    // starts. On failure the window is destroyed here, as the context is not yet in the shared
    // list.
    if (!StartRenderContext(context)) {
        windows.destroyWindow(window);
        return "Fail start thread";
    }
    appendContext(context);
    // A new child window starts on top of its siblings, so in the fallback it must be moved behind
    // the icons.
    FixRenderWindowZOrder();
    StartForegroundWatcher();
    return {};
}

} // namespace host
