/*
 * Frees what a render context still owns and answers questions about its engine and the monitors
 * it shows. The engine accessors copy or test state under engineLock and drop the lock on return,
 * so a caller works on a snapshot. The destructor takes no lock, because it runs only after the
 * last shared reference is gone.
 */
#include "host/video/video_player_context.h"

#include <algorithm>

#include "host/platform/file_system.h"
#include "host/platform/window_system.h"

namespace host {

VideoPlayerContext::~VideoPlayerContext()
{
    // The playback thread normally released these already; a context whose thread never ran still may
    // hold composition objects.
    if (auto* composition = m_platform.media ? m_platform.media->composition() : nullptr) {
        // A zero id means there is nothing to release.
        if (compositionVisual) {
            composition->release(compositionVisual);
        }
        if (compositionTarget) {
            composition->release(compositionTarget);
        }
    }
    mediaEngineEx.reset();
    if (bitmap && m_platform.windows) {
        m_platform.windows->deleteBitmap(bitmap);
    }
    if (!renderedImagePath.empty() && m_platform.files) {
        m_platform.files->deleteFile(renderedImagePath);
    }
}

std::shared_ptr<platform::MediaEngine> VideoPlayerContext::engine()
{
    std::lock_guard lock(engineLock);
    return mediaEngine;
}

std::shared_ptr<platform::MediaEngine> VideoPlayerContext::engineEx()
{
    std::lock_guard lock(engineLock);
    return mediaEngineEx;
}

bool VideoPlayerContext::hasCompositionVisual()
{
    std::lock_guard lock(engineLock);
    return compositionVisual != 0;
}

bool VideoPlayerContext::showsPosition(std::int32_t position) const
{
    // With monitorIndex 0 and spannedPositions {0, 1}, position 1 matches through the list and
    // position 2 matches nothing.
    return monitorIndex == position ||
        std::find(spannedPositions.begin(), spannedPositions.end(), position) != spannedPositions.end();
}

} // namespace host
