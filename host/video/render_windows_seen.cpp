// Whether the render windows are seen: a desktop that draws its own windows over them gets no success reply.
#include <algorithm>

#include "host/platform/window_system.h"
#include "host/video/video_wallpaper_engine.h"

namespace host {

// Passes on the window system's reason for refusing render windows and logs it; an empty string
// means no refusal.
std::string VideoWallpaperEngine::RenderWindowsRefused()
{
    std::string reason = m_context.platform.windows->renderWindowsRefused();
    if (!reason.empty()) {
        VideoDebugLog("[VideoWP] Render windows refused: %s\n", reason.c_str());
    }
    return reason;
}

// Takes down just the windows the user can't see: with three monitors and one unseen, the other
// two play on. Returns the first reason found, or an empty string when all are seen.
std::string VideoWallpaperEngine::StopUnseenRenderWindows()
{
    auto& windows = *m_context.platform.windows;
    std::string first;
    std::vector<VideoPlayerContextPtr> unseen;
    for (const auto& context : snapshot()) {
        const std::string reason = windows.unseenReason(context->window);
        if (reason.empty()) {
            continue;
        }
        VideoDebugLog("[VideoWP] Monitor %d: %s; its render window goes\n", context->monitorIndex, reason.c_str());
        if (first.empty()) {
            first = reason;
        }
        unseen.push_back(context);
    }
    if (unseen.empty()) {
        return {};
    }
    {
        // The lock covers only the removal, as stopping may wait for playback threads. The unseen
        // list keeps the contexts alive meanwhile, and contexts added since the snapshot stay in
        // the list.
        std::lock_guard lock(m_context.video.renderContextsLock);
        std::erase_if(m_context.video.renderContexts, [&](const VideoPlayerContextPtr& c) {
            return std::find(unseen.begin(), unseen.end(), c) != unseen.end();
        });
    }
    stopContexts(std::move(unseen), m_context.timings.playbackStopWait);
    if (!HasRenderWindows()) {
        StopAllRenderWindows();
    }
    return first;
}

} // namespace host
