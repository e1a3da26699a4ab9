#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/api/method_channel.h"
#include "engine/message_router.h"
#include "host/host_context.h"
#include "host/platform/shell_platform.h"
#include "host/platform/sim/sim_desktop.h"
#include "host/platform/sim/sim_host_windows.h"
#include "host/platform/sim/sim_startup.h"
#include "host/platform/sim/sim_tray.h"
#include "host/shell/engine_view.h"
#include "host/shell/wallpaper_engines.h"

namespace host::testing {

// Runs the Qt event loop until the condition holds (messages on the channel are delivered through it).
template <typename F>
bool pumpUntil(F&& condition, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// A UI engine without a module: a window for its view, the host's end of a real messenger, and a record of
// what the main window asked of it. The test plays the module on the other end.
class FakeEngineView final : public EngineView {
public:
    explicit FakeEngineView(platform::sim::SimHostWindows& windows) : m_view(windows.adoptView(nullptr)) { }
    ~FakeEngineView() override
    {
        if (onDestroyed)
            onDestroyed();
    }

    bool hasEngine() const override { return engine; }
    bool hasView() const override { return view; }
    platform::WindowId viewWindow() override { return m_view; }
    std::optional<std::int64_t> handleTopLevelWindowMessage(std::uint32_t message, std::uint64_t, std::int64_t) override
    {
        preHandled.push_back(message);
        if (consume && *consume == message)
            return 7;
        return std::nullopt;
    }
    void onNextFrame(std::function<void()> callback) override { frameCallbacks.push_back(std::move(callback)); }
    void forceRedraw() override { ++redraws; }
    void reloadSystemFonts() override { ++fontReloads; }
    void registerPlugin(std::string_view name) override { plugins.emplace_back(name); }
    engine::BinaryMessenger& messenger() override { return router.hostEnd(); }

    // Draws the "next frame": runs the callbacks the host asked for.
    void drawFrame()
    {
        auto callbacks = std::move(frameCallbacks);
        frameCallbacks.clear();
        for (auto& callback : callbacks)
            callback();
    }

    bool engine = true;
    bool view = true;
    std::optional<std::uint32_t> consume;
    std::vector<std::uint32_t> preHandled;
    std::vector<std::function<void()>> frameCallbacks;
    std::vector<std::string> plugins;
    int redraws = 0;
    int fontReloads = 0;
    std::function<void()> onDestroyed; // runs when the main window releases its view controller
    engine::MessageRouter router;

private:
    platform::WindowId m_view;
};

class FakeEngineViewFactory final : public EngineViewFactory {
public:
    explicit FakeEngineViewFactory(platform::sim::SimHostWindows& windows) : m_windows(windows) { }

    std::unique_ptr<EngineView> create(std::int32_t width, std::int32_t height,
                                       const engine::EngineProject& project) override
    {
        auto view = std::make_unique<FakeEngineView>(m_windows);
        view->engine = withEngine;
        view->view = withView;
        view->onDestroyed = onViewDestroyed;
        last = view.get();
        createdSize = {width, height};
        arguments = project.arguments;
        return view;
    }
    void resyncOutputStreams() override { ++resyncs; }

    std::function<void()> onViewDestroyed;
    bool withEngine = true;
    bool withView = true;
    FakeEngineView* last = nullptr;
    platform::Size createdSize;
    std::vector<std::string> arguments;
    int resyncs = 0;

private:
    platform::sim::SimHostWindows& m_windows;
};

// One simulated session with one host process in it: the desktop, the host's windows, tray and start-up.
struct SimSession {
    SimSession()
    {
        shell.windows = &windows;
        shell.tray = &tray;
        shell.startup = &startup;
    }

    platform::sim::SimDesktop desktop;
    platform::sim::SimHostWindows windows{desktop.displays()};
    platform::sim::SimTray tray{windows};
    platform::sim::SimMutexTable mutexes;
    platform::sim::SimStartup startup{mutexes};
    platform::ShellPlatform shell;
    HostContext context{desktop.platform()};
    WallpaperEngines engines{context};
    FakeEngineViewFactory views{windows};
};

// The module's end of "wallpaper/channel": calls the host and waits for the answer; records the host's calls.
class ModuleSide {
public:
    explicit ModuleSide(engine::BinaryMessenger& moduleEnd) : m_channel(moduleEnd, "wallpaper/channel")
    {
        m_channel.setHandler([this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
            received.push_back(call);
            result->success();
        });
    }

    engine::MethodReply call(const std::string& method, const engine::Value& arguments = engine::Value())
    {
        std::optional<engine::MethodReply> reply;
        m_channel.invoke(method, arguments, [&reply](engine::MethodReply r) { reply = std::move(r); });
        EXPECT_TRUE(pumpUntil([&] { return reply.has_value(); })) << method;
        return reply.value_or(engine::MethodReply::notImplemented());
    }

    std::vector<engine::MethodCall> received;

private:
    engine::MethodChannel m_channel;
};

} // namespace host::testing
