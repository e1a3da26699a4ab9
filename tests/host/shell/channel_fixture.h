/*
 * Builds a simulated desktop and joins it to one message router, so a test's call goes from
 * `module` through the router to the host's handler and the engines, and the reply comes back the
 * same way. Desktop, engines and timings belong to `session`, where a test can read or change them
 * directly. Error and Ok build replies to compare with.
 */
#pragma once

#include <QImage>

#include <chrono>
#include <thread>

#include "host/platform/sim/sim_desktop.h"
#include "host/shell/wallpaper_channel.h"
#include "host/video/video_wallpaper_engine.h"
#include "shell_fixture.h"

namespace host::testing {

using namespace std::chrono_literals;

// Two monitors (the primary at 0,0 and a second one right of it), the shell's windows, a picture, a video and
// the host's channel handler on a real messenger, with the module's end in `module`.
struct ChannelSetup {
    static constexpr char kImage[] = "C:/Pictures/beach.png";
    static constexpr char kVideo[] = "C:\\Videos\\clip.mp4";

    ChannelSetup()
    {
        auto& desk = session.desktop;
        desk.displays().addMonitor({0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true, u"\\\\.\\DISPLAY1");
        // Edges are left, top, right, bottom: this monitor is 1280 wide (3200 - 1920) and ends 56
        // pixels above the primary's bottom edge.
        desk.displays().addMonitor({1920, 0, 3200, 1024}, {1920, 0, 3200, 1024}, false, u"\\\\.\\DISPLAY2");
        desk.windows().buildShell(platform::sim::SimShellBehaviour::Classic, {0, 0, 3200, 1080}, {0, 1040, 1920, 1080});
        QImage picture(64, 36, QImage::Format_RGB32);
        picture.fill(Qt::red);
        desk.files().writeImage(u"C:\\Pictures\\beach.png", picture, "PNG");
        desk.files().writeFile(u"C:\\Videos\\clip.mp4", "video");
        auto& timings = session.context.timings;
        timings.playbackStopWait = 200ms;
        timings.playbackStopAllWait = 200ms;
        timings.watcherStopWait = 200ms;
        timings.reattachSettle = 0ms;
        timings.resourceMonitorPeriod = 5ms;
    }
    ~ChannelSetup()
    {
        session.engines.video().StopAllRenderWindows();
        session.engines.video().StopResourceMonitor();
    }

    [[nodiscard]] std::vector<VideoPlayerContextPtr> contexts()
    {
        // The vector is copied while the lock is held, so a caller can walk its copy without the
        // lock.
        std::lock_guard lock(session.context.video.renderContextsLock);
        return session.context.video.renderContexts;
    }

    SimSession session;
    engine::MessageRouter router;
    // Uses `router` and `session`, so it must stay declared after both: members are built in order
    // and destroyed in reverse.
    std::unique_ptr<WallpaperChannel> channel =
        RegisterWallpaperChannel(router.hostEnd(), session.engines, session.desktop.registry(), session.startup);
    ModuleSide module{router.moduleEnd()};
};

inline engine::MethodReply Error(const std::string& message)
{
    return engine::MethodReply::failure({kChannelErrorCode, message, engine::Value()});
}
inline engine::MethodReply Ok(engine::Value value = engine::Value(true))
{
    return engine::MethodReply::success(std::move(value));
}

} // namespace host::testing
