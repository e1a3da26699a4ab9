#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "host/host_context.h"
#include "host/platform/sim/sim_desktop.h"
#include "host/video/video_layout.h"
#include "host/video/video_wallpaper_engine.h"
#include "host/wide_text.h"

// Rendering pictures runs Qt's uninstrumented pool threads; under ThreadSanitizer every suppressed report on
// a 1920 x 1080 bitmap costs seconds. Those tests are single-threaded on our side and run in the other build.
#if defined(__SANITIZE_THREAD__)
#define SKIP_PICTURES_UNDER_TSAN() GTEST_SKIP() << "renders pictures; covered by the AddressSanitizer build"
#else
#define SKIP_PICTURES_UNDER_TSAN() (void)0
#endif

namespace host::testing {

using namespace std::chrono_literals;
using platform::Rect;
using platform::WindowId;
using platform::sim::SimShellBehaviour;

// Waits for something another thread does (a playback thread, an engine event, the watcher).
template <typename F>
bool eventually(F&& condition, std::chrono::milliseconds timeout = 5s)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

inline std::string pointerText(WindowId window)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%p", reinterpret_cast<void*>(static_cast<std::uintptr_t>(window)));
    return buffer;
}

// Two monitors side by side, the second one left of the primary (virtual screen -1920..1920), a shell, a
// video file and an image file, and a host with short time-outs.
class VideoFixture : public ::testing::Test {
protected:
    static constexpr Rect kPrimary{0, 0, 1920, 1080};
    static constexpr Rect kPrimaryWork{0, 0, 1920, 1040};
    static constexpr Rect kLeft{-1920, 0, 0, 1080};
    static constexpr Rect kVirtual{-1920, 0, 1920, 1080};
    static constexpr char kVideo[] = "C:/Videos/clip.mp4";
    static constexpr char16_t kVideoWide[] = u"C:\\Videos\\clip.mp4";
    static constexpr char kOtherVideo[] = "C:\\Videos\\other.mp4";
    static constexpr char kImage[] = "C:\\Pictures\\beach.png";

    explicit VideoFixture(SimShellBehaviour behaviour = SimShellBehaviour::Classic)
    {
        primary = sim.displays().addMonitor(kPrimary, kPrimaryWork, true, u"\\\\.\\DISPLAY1");
        left = sim.displays().addMonitor(kLeft, kLeft, false, u"\\\\.\\DISPLAY2");
        sim.windows().buildShell(behaviour, kVirtual, {0, 1040, 1920, 1080});
        sim.files().writeFile(kVideoWide, "video");
        sim.files().writeFile(u"C:\\Videos\\other.mp4", "video");
        QImage picture(64, 36, QImage::Format_RGB32);
        picture.fill(Qt::red);
        sim.files().writeImage(u"C:\\Pictures\\beach.png", picture, "PNG");
        host.timings.playbackStopWait = 200ms;
        host.timings.playbackStopAllWait = 200ms;
        host.timings.watcherStopWait = 200ms;
        host.timings.resourceMonitorPeriod = 2ms;
        host.timings.reattachSettle = 0ms;
        host.video.reaper.setDrainLimit(5s);
    }
    ~VideoFixture() override
    {
        sim.media().releaseStep(platform::sim::SimMediaStep::Shutdown);
        engine.StopResourceMonitor();
        engine.StopAllRenderWindows();
    }

    std::vector<VideoPlayerContextPtr> contexts()
    {
        std::lock_guard lock(host.video.renderContextsLock);
        return host.video.renderContexts;
    }
    // Every video context has loaded and plays.
    bool allPlaying()
    {
        auto list = contexts();
        return eventually([&] {
            for (auto& c : list)
                if (!c->playing)
                    return false;
            return true;
        });
    }
    std::shared_ptr<platform::sim::SimEngineRecord> engineOf(const VideoPlayerContextPtr& c)
    {
        return sim.media().engineForWindow(c->window);
    }

    platform::sim::SimDesktop sim;
    platform::MonitorId primary = 0, left = 0;
    HostContext host{sim.platform()};
    VideoWallpaperEngine engine{host};
};

} // namespace host::testing
