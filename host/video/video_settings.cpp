// Mode, placement, speed and sound of the videos that play, over every monitor or some of them.
#include <algorithm>
#include <cmath>

#include "host/platform/media_engine.h"
#include "host/video/sanitized_numbers.h"
#include "host/video/video_layout.h"
#include "host/video/video_wallpaper_engine.h"

namespace host {

// Every listed context stores the mode, playing or not, but only a playing one is laid out at
// once.
void VideoWallpaperEngine::SetVideoModeAll(std::string_view mode)
{
    for (const auto& context : snapshot()) {
        {
            // The inner block ends the lock before UpdateVideoLayout is called: std::mutex is not
            // recursive, so a callee taking layoutLock again would hang.
            std::lock_guard lock(context->layoutLock);
            context->mode = std::string(mode);
        }
        if (context->playing) {
            UpdateVideoLayout(*context);
        }
    }
}

void VideoWallpaperEngine::SetVideoOffsetAll(std::int32_t x, std::int32_t y)
{
    SetVideoOffsetOn({}, x, y);
}

void VideoWallpaperEngine::SetVideoZoomAll(double zoom)
{
    SetVideoZoomOn({}, zoom);
}

void VideoWallpaperEngine::SetVideoOffsetOn(const std::vector<std::int32_t>& positions, std::int32_t x, std::int32_t y)
{
    for (const auto& context : contextsShowing(positions)) {
        {
            std::lock_guard lock(context->layoutLock);
            context->offsetX = x;
            context->offsetY = y;
        }
        if (context->playing) {
            UpdateVideoLayout(*context);
        }
    }
}

void VideoWallpaperEngine::SetVideoZoomOn(const std::vector<std::int32_t>& positions, double zoom)
{
    // Cleaned once before the loop, so all chosen contexts get the same zoom.
    zoom = SanitizeZoom(zoom);
    for (const auto& context : contextsShowing(positions)) {
        {
            std::lock_guard lock(context->layoutLock);
            context->zoom = zoom;
        }
        if (context->playing) {
            UpdateVideoLayout(*context);
        }
    }
}

void VideoWallpaperEngine::SetVideoSpeedAll(double speed)
{
    // A zero, negative or infinite speed is dropped as well, and each context keeps the rate it
    // had.
    if (!(speed > 0.0) || !std::isfinite(speed)) { // NaN included
        return;
    }
    for (const auto& context : snapshot()) {
        // Stored before the engine is asked for, so the value is kept even when there is no engine
        // or it is not playing. No global speed is written here, unlike mute and volume, so only
        // the contexts listed now receive it.
        context->playbackSpeed = speed;
        // The copied reference keeps the engine alive through the call even if the playback thread
        // drops its own meanwhile.
        if (auto engine = context->engine(); engine && context->playing) {
            engine->setPlaybackRate(speed);
        }
    }
}

void VideoWallpaperEngine::SetVideoMutedAll(bool muted)
{
    // Written outside the loop, so the choice is recorded even when no video is listed.
    m_context.video.globalVideoMuted = muted;
    for (const auto& context : snapshot()) {
        context->muted = muted;
        if (auto engine = context->engine(); engine && context->playing) {
            engine->setMuted(muted);
        }
    }
}

void VideoWallpaperEngine::SetVideoVolumeAll(double volume)
{
    volume = sanitizeVolume(volume);
    m_context.video.globalVideoVolume = volume;
    for (const auto& context : snapshot()) {
        context->volume = volume;
        if (auto engine = context->engine(); engine && context->playing) {
            engine->setVolume(volume);
        }
    }
}

// Changes the first listed context that shows the position and leaves the global mute alone;
// without a match nothing happens. A window spanning positions 0 and 1 has one player, so muting
// position 1 silences position 0 too.
void VideoWallpaperEngine::SetMonitorVideoMuted(std::int32_t position, bool muted)
{
    for (const auto& context : snapshot()) {
        if (!context->showsPosition(position)) {
            continue;
        }
        context->muted = muted;
        if (auto engine = context->engine(); engine && context->playing) {
            engine->setMuted(muted);
        }
        return;
    }
}

// Follows the same first-match rule as SetMonitorVideoMuted, and the global volume stays as it
// was.
void VideoWallpaperEngine::SetMonitorVideoVolume(std::int32_t position, double volume)
{
    volume = sanitizeVolume(volume);
    for (const auto& context : snapshot()) {
        if (!context->showsPosition(position)) {
            continue;
        }
        context->volume = volume;
        if (auto engine = context->engine(); engine && context->playing) {
            engine->setVolume(volume);
        }
        return;
    }
}

} // namespace host
