#pragma once

#include "host/video/video_wallpaper_engine.h"
#include "host/wallpaper/static_wallpaper_engine.h"

namespace host {

// The engines that the channel and the main window call, over one host context: the still-image engine, and
// the video engine (render-context list and pause policy). Platform thread only.
class WallpaperEngines {
public:
    explicit WallpaperEngines(HostContext& context) : m_context(context), m_still(context), m_video(context) { }

    [[nodiscard]] HostContext& context() { return m_context; }
    [[nodiscard]] StaticWallpaperEngine& still() { return m_still; }
    [[nodiscard]] VideoWallpaperEngine& video() { return m_video; }

private:
    HostContext& m_context;
    StaticWallpaperEngine m_still;
    VideoWallpaperEngine m_video;
};

} // namespace host
