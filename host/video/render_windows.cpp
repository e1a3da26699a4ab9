// Desktop render windows: the host window behind the icons, render window creation, image content.
#include <cstdarg>
#include <cstdio>

#include "host/platform/debug_output.h"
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

void* asPointer(platform::WindowId window)
{
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(window));
}

} // namespace

void VideoWallpaperEngine::VideoDebugLog(const char* format, ...)
{
    auto* out = m_context.platform.debugOutput;
    if (!out)
        return;
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    out->write(buffer);
}

bool VideoWallpaperEngine::FindWorkerWProc(platform::WindowId window, platform::WindowId& result)
{
    auto& windows = *m_context.platform.windows;
    if (windows.findWindowEx(window, 0, u"SHELLDLL_DefView"))
        result = windows.findWindowEx(0, window, u"WorkerW");
    return true; // always continue: the last window holding the view decides
}

platform::WindowId VideoWallpaperEngine::FindWallpaperHostWindow()
{
    auto& windows = *m_context.platform.windows;
    auto& state = m_context.video;
    const platform::WindowId progman = windows.findWindow(u"Progman");
    if (!progman)
        return 0;
    windows.sendMessageTimeout(progman, platform::kWmSpawnWorker, 0, 0,
                               static_cast<std::uint32_t>(m_context.timings.spawnWorkerTimeout.count()));

    platform::WindowId worker = 0;
    windows.enumWindows([&](platform::WindowId window) { return FindWorkerWProc(window, worker); });
    if (worker && windows.isWindow(worker)) {
        VideoDebugLog("[VideoWP] WorkerW found (classic): %p\n", asPointer(worker));
        state.progmanFallbackActive = false;
        return worker;
    }
    if (const auto view = windows.findWindowEx(progman, 0, u"SHELLDLL_DefView")) {
        worker = windows.findWindowEx(progman, view, u"WorkerW");
        if (worker && windows.isWindow(worker)) {
            VideoDebugLog("[VideoWP] WorkerW found (Progman child): %p\n", asPointer(worker));
            state.progmanFallbackActive = false;
            return worker;
        }
    }
    VideoDebugLog("[VideoWP] WorkerW not found, using Progman fallback: %p\n", asPointer(progman));
    state.progmanFallbackActive = true;
    return progman;
}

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
    if (context.renderedImagePath.empty())
        return false;
    auto& windows = *m_context.platform.windows;
    const auto bitmap = windows.loadBitmapFromFile(context.renderedImagePath, context.width, context.height);
    if (!bitmap)
        return false;
    if (context.bitmap)
        windows.deleteBitmap(context.bitmap);
    context.bitmap = bitmap;
    windows.sendMessage(context.window, platform::kStmSetImage, platform::kImageBitmap,
                        static_cast<std::int64_t>(bitmap));
    return true;
}

} // namespace host
