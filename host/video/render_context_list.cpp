// The render context list: adding and taking contexts, dropping the unplayable ones, and what the list shows.
#include <algorithm>

#include "host/video/video_wallpaper_engine.h"
#include "host/wide_text.h"

namespace host {

// Returns a copy of the list, so a caller can walk it without the lock while others add or remove
// contexts. The contexts themselves are still shared with the list.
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

// Removes and returns the contexts that show any of the positions; the caller has to stop them,
// since the list no longer knows them. A span that is only partly affected stays in the list and
// shrinks instead.
std::vector<VideoPlayerContextPtr>
VideoWallpaperEngine::takeContextsOfPositions(const std::vector<std::int32_t>& positions)
{
    const auto given = [&](std::int32_t p) {
        return std::find(positions.begin(), positions.end(), p) != positions.end();
    };
    std::vector<VideoPlayerContextPtr> taken, shrunk;
    {
        std::lock_guard lock(m_context.video.renderContextsLock);
        auto& list = m_context.video.renderContexts;
        std::erase_if(list, [&](const VideoPlayerContextPtr& c) {
            if (!std::any_of(positions.begin(), positions.end(), [&](std::int32_t p) { return c->showsPosition(p); })) {
                return false;
            }
            // A spanning window (the merged canvas, a group) under monitors that get a wallpaper of their own:
            // the span gives way there and goes on over the other monitors, the same player.
            if (c->spannedPositions.size() > 1 &&
                !std::all_of(c->spannedPositions.begin(), c->spannedPositions.end(), given)) {
                // For example, a span over {0, 1, 2} with monitorIndex 0 that loses position 0
                // becomes {1, 2} with monitorIndex 1. The test above guarantees that at least one
                // position is left, so front() is valid.
                std::erase_if(c->spannedPositions, given);
                if (given(c->monitorIndex)) {
                    c->monitorIndex = c->spannedPositions.front();
                }
                // A span of one monitor is stored as no span at all: {1, 2} without 1 leaves
                // monitorIndex 2 and an empty list.
                if (c->spannedPositions.size() == 1) {
                    c->spannedPositions.clear();
                }
                shrunk.push_back(c);
                return false;
            }
            taken.push_back(c);
            return true;
        });
    }
    // The new layout is applied after the list lock is released. coversHost is cleared first, as
    // the window no longer fills the whole host.
    for (const auto& c : shrunk) {
        {
            std::lock_guard layout(c->layoutLock);
            c->coversHost = false;
        }
        fitToSpan(*c);
    }
    return taken;
}

// An empty list of positions means no filter: all contexts are returned.
std::vector<VideoPlayerContextPtr> VideoWallpaperEngine::contextsShowing(const std::vector<std::int32_t>& positions)
{
    auto contexts = snapshot();
    if (!positions.empty()) {
        std::erase_if(contexts, [&](const VideoPlayerContextPtr& c) {
            return std::none_of(positions.begin(), positions.end(),
                                [&](std::int32_t p) { return c->showsPosition(p); });
        });
    }
    return contexts;
}

// Takes the unplayable contexts out under the lock but stops them after releasing it, because a
// stop can wait up to playbackStopWait and would hold up everyone who needs the list.
void VideoWallpaperEngine::dropUnplayableContexts()
{
    std::vector<VideoPlayerContextPtr> unplayable;
    {
        std::lock_guard lock(m_context.video.renderContextsLock);
        std::erase_if(m_context.video.renderContexts, [&](const VideoPlayerContextPtr& c) {
            if (!c->unplayable) {
                return false;
            }
            unplayable.push_back(c);
            return true;
        });
    }
    for (const auto& c : unplayable) {
        VideoDebugLog("[VideoWP] Monitor %d: the video cannot be played, its render window goes\n", c->monitorIndex);
    }
    if (!unplayable.empty()) {
        stopContexts(std::move(unplayable), m_context.timings.playbackStopWait);
    }
}

bool VideoWallpaperEngine::HasRenderWindows()
{
    // Has to come before the lock below, since it takes the same one. The other queries here keep
    // this order too.
    dropUnplayableContexts();
    std::lock_guard lock(m_context.video.renderContextsLock);
    return !m_context.video.renderContexts.empty();
}

// The first context in the list speaks for all of them; with an empty list the result is an empty
// string.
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
    if (list.empty()) {
        return {};
    }
    // Lock order: renderContextsLock first, then a context's layoutLock, as in
    // ReconcileRenderWindows. Taking them the other way round could deadlock.
    std::lock_guard layout(list.front()->layoutLock);
    return list.front()->mode;
}

// Gives the offset of the first context, or {0, 0} without one, which cannot be told from a real
// offset of zero.
std::pair<std::int32_t, std::int32_t> VideoWallpaperEngine::GetActiveVideoOffset()
{
    dropUnplayableContexts();
    std::lock_guard lock(m_context.video.renderContextsLock);
    const auto& list = m_context.video.renderContexts;
    if (list.empty()) {
        return {0, 0};
    }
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
