#pragma once

#include <QColor>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "../../../shell/shell_fixture.h"
#include "host/host_context.h"
#include "host/platform/sim/sim_startup.h"
#include "host/platform/x11/live_desktop.h"
#include "host/shell/wallpaper_channel.h"
#include "host/shell/wallpaper_engines.h"
#include "support/x11/graphics_driver.h"
#include "support/x11/x11_test_display.h"

namespace host::testing {

using testing_support::Eventually;
using testing_support::X11TestDisplay;

// The module's end of "wallpaper/channel" for the live desktop, whose calls draw whole screens: the same as
// ModuleSide with room for a loaded machine.
class LiveModule {
public:
    explicit LiveModule(engine::BinaryMessenger& moduleEnd) : m_channel(moduleEnd, "wallpaper/channel")
    {
        m_channel.setHandler(
            [](const engine::MethodCall&, std::unique_ptr<engine::MethodResult> result) { result->success(); });
    }

    engine::MethodReply call(const std::string& method, const engine::Value& arguments = engine::Value())
    {
        std::optional<engine::MethodReply> reply;
        m_channel.invoke(method, arguments, [&reply](engine::MethodReply r) { reply = std::move(r); });
        EXPECT_TRUE(pumpUntil([&] { return reply.has_value(); }, 60000)) << method;
        return reply.value_or(engine::MethodReply::notImplemented());
    }

private:
    engine::MethodChannel m_channel;
};

// The host's desktop side on the live desktop of the test display, with the channel handler and the
// module's end of it. Its per-user files live in `folder`; a second session on the same folder is the
// program started again. `desktopName`: the desktop whose own background is also set (none by default).
struct LiveSession {
    LiveSession(const X11TestDisplay& display, const QString& folder, const QString& desktopName = {},
                const std::string& videoOutput = "x11")
        : desktop(Options(display, folder, desktopName, videoOutput)), context(desktop.platform()), engines(context),
          channel(RegisterWallpaperChannel(router.hostEnd(), engines, desktop.registry(), startup)),
          module(router.moduleEnd())
    { }
    ~LiveSession()
    {
        engines.video().StopAllRenderWindows();
        engines.video().StopResourceMonitor();
    }

    static platform::x11::LiveDesktop::Options Options(const X11TestDisplay& display, const QString& folder,
                                                       const QString& desktopName, const std::string& videoOutput)
    {
        platform::x11::LiveDesktop::Options options;
        options.displayName = display.name();
        options.registryFile = folder + "/config/registry.json";
        options.stateFile = folder + "/state/desktop-wallpaper.json";
        options.tempFolder = folder + "/tmp";
        options.desktop = desktopName;
        options.detectDesktop = false;
        options.videoOutput = videoOutput;
        options.audio = false;
        return options;
    }

    [[nodiscard]] std::vector<VideoPlayerContextPtr> contexts()
    {
        std::lock_guard lock(context.video.renderContextsLock);
        return context.video.renderContexts;
    }

    platform::x11::LiveDesktop desktop;
    HostContext context;
    WallpaperEngines engines;
    platform::sim::SimMutexTable mutexes;
    platform::sim::SimStartup startup{mutexes};
    engine::MessageRouter router;
    std::unique_ptr<WallpaperChannel> channel;
    LiveModule module;
};

// Skips without the test display; lays out its three monitors again before each test.
class LiveDesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        display = X11TestDisplay::fromEnvironment();
        if (!display)
            GTEST_SKIP() << "no live test display (scripts/test starts one)";
        ASSERT_TRUE(display->resetLayout());
        // libmpv draws on the display of $DISPLAY, as it does in the program.
        qputenv("DISPLAY", display->name().toLocal8Bit());
        ASSERT_TRUE(folder.isValid());
    }

    LiveSession& start(const QString& desktopName = {})
    {
        session = std::make_unique<LiveSession>(*display, folder.path(), desktopName);
        return *session;
    }
    // libmpv's plain X11 output unless another is named (the program's default is "gpu,x11").
    LiveSession& startWithVideoOutput(const std::string& videoOutput)
    {
        if (videoOutput != "x11")
            testing_support::KeepGraphicsDriverLoaded();
        session = std::make_unique<LiveSession>(*display, folder.path(), QString(), videoOutput);
        return *session;
    }
    void stop() { session.reset(); }

    std::optional<X11TestDisplay> display;
    QTemporaryDir folder;
    std::unique_ptr<LiveSession> session;
};

inline engine::MethodReply Ok(engine::Value value = engine::Value(true))
{
    return engine::MethodReply::success(std::move(value));
}

// Two screenshots a moment apart differ inside the monitor, which is not dark: its frames advance.
inline bool FramesAdvance(const X11TestDisplay& display, const QRect& monitor)
{
    using namespace std::chrono_literals;
    return Eventually(
        [&] {
            const QImage first = display.screenshot().copy(monitor);
            std::this_thread::sleep_for(200ms);
            const QImage second = display.screenshot().copy(monitor);
            bool dark = true;
            for (int y = 0; y < first.height() && dark; y += 37)
                for (int x = 0; x < first.width() && dark; x += 41)
                    dark = qGray(first.pixel(x, y)) < 16;
            return !dark && first != second;
        },
        15s);
}

// Colours match within what scaling and the 24-bit screen leave of them.
inline bool Near(QRgb a, QRgb b, int tolerance = 40)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
        std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

} // namespace host::testing
