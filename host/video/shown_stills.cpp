// The stills on show in image render windows, handed over when the windows go.
#include "host/video/video_wallpaper_engine.h"

#include <utility>

#include "host/platform/window_system.h"

namespace host {

std::vector<std::pair<std::int32_t, std::u16string>> VideoWallpaperEngine::TakeShownStills()
{
    std::vector<std::pair<std::int32_t, std::u16string>> stills;
    auto* windows = m_context.platform.windows;
    std::lock_guard lock(m_context.video.renderContextsLock);
    for (const auto& context : m_context.video.renderContexts) {
        if (context->type != "image" || context->renderedImagePath.empty()) {
            continue;
        }
        if (!windows || !windows->isWindow(context->window)) {
            continue;
        }
        stills.emplace_back(context->monitorIndex, std::exchange(context->renderedImagePath, {}));
    }
    return stills;
}

} // namespace host
