// The render-window finder: the window behind the desktop icons that the render windows go into.
#include <cstdint>

#include "host/platform/window_system.h"
#include "host/video/video_wallpaper_engine.h"

namespace host {

namespace {

void* asPointer(platform::WindowId window)
{
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(window));
}

} // namespace

// Called for each top-level window. When one holds the icon view, the next top-level WorkerW after
// it is taken; a later match overwrites the result, even with 0.
bool VideoWallpaperEngine::FindWorkerWProc(platform::WindowId window, platform::WindowId& result)
{
    auto& windows = *m_context.platform.windows;
    if (windows.findWindowEx(window, 0, u"SHELLDLL_DefView")) {
        result = windows.findWindowEx(0, window, u"WorkerW");
    }
    return true; // always continue: the last window holding the view decides
}

// Returns 0 only when there is no Progman window. Otherwise it tries the WorkerW behind the window
// with the icon view, then a WorkerW inside Progman, and last Progman itself.
// progmanFallbackActive records whether that last resort was used.
platform::WindowId VideoWallpaperEngine::FindWallpaperHostWindow()
{
    auto& windows = *m_context.platform.windows;
    auto& state = m_context.video;
    const platform::WindowId progman = windows.findWindow(u"Progman");
    if (!progman) {
        return 0;
    }
    // Sent before the search, because it asks Progman to create the WorkerW looked for below. The
    // time limit keeps a hanging shell from blocking the caller.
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
        // Searching after the view finds only a WorkerW below the icons in the z-order.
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

} // namespace host
