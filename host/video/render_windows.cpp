// Render windows: their window class, their creation, and a picture shown in one.
#include "host/platform/window_system.h"
#include "host/video/video_wallpaper_engine.h"

namespace host {

namespace {

constexpr char16_t kVideoWindowClass[] = u"DklVideoWallpaperClass";

std::int64_t VideoWindowProc(platform::WindowId, std::uint32_t message, std::uint64_t, std::int64_t)
{
    // The black class brush is the picture until the engine presents; never let the background be erased
    // over a frame. Everything else is the default procedure's (0 in this model).
    return message == platform::kWmEraseBkgnd ? 1 : 0;
}

} // namespace

platform::WindowId VideoWallpaperEngine::CreateRenderWindow(platform::WindowId host, std::int32_t x, std::int32_t y,
                                                            std::int32_t width, std::int32_t height,
                                                            std::string_view type)
{
    auto& windows = *m_context.platform.windows;
    platform::CreateWindowParams params;
    params.style = platform::kWsChild | platform::kWsVisible | platform::kWsClipSiblings;
    params.position = {x, y};
    params.size = {width, height};
    params.parent = host;
    if (type == "image") {
        params.className = u"STATIC";
        params.style |= platform::kSsBitmap;
    } else {
        if (!windows.isClassRegistered(kVideoWindowClass)) {
            platform::WindowClass cls;
            cls.name = kVideoWindowClass;
            cls.proc = &VideoWindowProc;
            cls.blackBackground = true;
            windows.registerClass(cls);
        }
        params.className = kVideoWindowClass;
    }
    return windows.createWindow(params);
}

bool VideoWallpaperEngine::ShowImageInRenderWindow(VideoPlayerContext& context)
{
    if (context.renderedImagePath.empty()) {
        return false;
    }
    auto& windows = *m_context.platform.windows;
    const auto bitmap = windows.loadBitmapFromFile(context.renderedImagePath, context.width, context.height);
    if (!bitmap) {
        return false;
    }
    if (context.bitmap) {
        windows.deleteBitmap(context.bitmap);
    }
    context.bitmap = bitmap;
    windows.sendMessage(context.window, platform::kStmSetImage, platform::kImageBitmap,
                        static_cast<std::int64_t>(bitmap));
    return true;
}

} // namespace host
