#include "host/shell/wallpaper_channel.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "host/host_context.h"
#include "host/platform/debug_output.h"
#include "host/shell/channel_arguments.h"
#include "host/shell/startup_run_value.h"
#include "host/shell/wallpaper_engines.h"

namespace host {

WallpaperChannelHandler::WallpaperChannelHandler(WallpaperEngines& engines, platform::Registry& registry,
                                                 platform::StartupServices& startup)
    : m_engines(engines), m_registry(registry), m_startup(startup)
{ }

void WallpaperChannelHandler::log(const std::string& line)
{
    if (auto* out = m_engines.context().platform.debugOutput) {
        out->write(line);
    }
}

void WallpaperChannelHandler::fail(engine::MethodResult& result, const std::string& message)
{
    result.error(kChannelErrorCode, message);
}

WallpaperChannelHandler::Method WallpaperChannelHandler::findMethod(std::string_view name)
{
    namespace method = engine::wallpaper_channel::method;
    struct Entry {
        std::string_view name;
        Method handler;
    };
    // Sorted by name, for the binary search below.
    static constexpr Entry kMethods[] = {
        {method::kApplyPerMonitorLayout, &WallpaperChannelHandler::applyPerMonitorLayout},
        {method::kGetCurrentWallpaper, &WallpaperChannelHandler::getCurrentWallpaper},
        {method::kGetCurrentWallpaperMode, &WallpaperChannelHandler::getCurrentWallpaperMode},
        {method::kGetMonitors, &WallpaperChannelHandler::getMonitors},
        {method::kGetRealNativeWallpapers, &WallpaperChannelHandler::getRealNativeWallpapers},
        {method::kGetVideoMuted, &WallpaperChannelHandler::getVideoMuted},
        {method::kGetVideoVolume, &WallpaperChannelHandler::getVideoVolume},
        {method::kGetVideoWallpaperState, &WallpaperChannelHandler::getVideoWallpaperState},
        {method::kGetWallpaperOffset, &WallpaperChannelHandler::getWallpaperOffset},
        {method::kSetLaunchOnStartup, &WallpaperChannelHandler::setLaunchOnStartup},
        {method::kSetMemoryLimit, &WallpaperChannelHandler::setMemoryLimit},
        {method::kSetStaticWallpaperForMonitor, &WallpaperChannelHandler::setStaticWallpaperForMonitor},
        {method::kSetVideoMuted, &WallpaperChannelHandler::setVideoMuted},
        {method::kSetVideoMutedForMonitor, &WallpaperChannelHandler::setVideoMutedForMonitor},
        {method::kSetVideoSpeed, &WallpaperChannelHandler::setVideoSpeed},
        {method::kSetVideoVolume, &WallpaperChannelHandler::setVideoVolume},
        {method::kSetVideoVolumeForMonitor, &WallpaperChannelHandler::setVideoVolumeForMonitor},
        {method::kSetVideoWallpaper, &WallpaperChannelHandler::setVideoWallpaper},
        {method::kSetVideoWallpaperForMonitor, &WallpaperChannelHandler::setVideoWallpaperForMonitor},
        {method::kSetVideoWallpaperMode, &WallpaperChannelHandler::setVideoWallpaperMode},
        {method::kSetWallpaper, &WallpaperChannelHandler::setWallpaper},
        {method::kSetWallpaperForMonitor, &WallpaperChannelHandler::setWallpaperForMonitor},
        {method::kSetWallpaperMode, &WallpaperChannelHandler::setWallpaperMode},
        {method::kSetWallpaperOffset, &WallpaperChannelHandler::setWallpaperOffset},
        {method::kSetWallpaperZoom, &WallpaperChannelHandler::setWallpaperZoom},
        {method::kStopVideoWallpaper, &WallpaperChannelHandler::stopVideoWallpaper},
    };
    static_assert(std::is_sorted(std::begin(kMethods), std::end(kMethods),
                                 [](const Entry& a, const Entry& b) { return a.name < b.name; }));
    const auto* found = std::lower_bound(std::begin(kMethods), std::end(kMethods), name,
                                         [](const Entry& entry, std::string_view n) { return entry.name < n; });
    if (found == std::end(kMethods) || found->name != name) {
        return nullptr;
    }
    return found->handler;
}

bool WallpaperChannelHandler::Handles(std::string_view name)
{
    return findMethod(name) != nullptr;
}

void WallpaperChannelHandler::HandleWallpaperMethodCall(const engine::MethodCall& call, engine::MethodResult& result)
{
    if (const Method handler = findMethod(call.method)) {
        return (this->*handler)(call.arguments, result);
    }
    result.notImplemented();
}

void WallpaperChannelHandler::setLaunchOnStartup(const engine::Value& args, engine::MethodResult& result)
{
    const bool enable = GetBoolArgument(args, engine::wallpaper_channel::key::kEnable, false);
    if (!WriteStartupRunValue(m_registry, m_startup, enable)) {
        return fail(result, "Failed to modify startup registry key");
    }
    result.success(true);
}

WallpaperChannel::WallpaperChannel(engine::BinaryMessenger& messenger, WallpaperEngines& engines,
                                   platform::Registry& registry, platform::StartupServices& startup)
    : m_handler(engines, registry, startup),
      m_calls([this](const engine::MethodCall& call, engine::MethodResult& result) {
          m_handler.HandleWallpaperMethodCall(call, result);
      }),
      m_channel(messenger, engine::wallpaper_channel::kChannelName)
{
    // WallpaperCallForwarder: every call and its result go to the handler through the queue; the handler answers
    // each before it returns.
    m_channel.setHandler([this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
        m_calls.push(call, std::move(result));
    });
}

void WallpaperChannel::invoke(const std::string& method, const engine::Value& arguments)
{
    m_channel.invoke(method, arguments, engine::MethodChannel::ReplyHandler{});
}

std::unique_ptr<WallpaperChannel> RegisterWallpaperChannel(engine::BinaryMessenger& messenger,
                                                           WallpaperEngines& engines, platform::Registry& registry,
                                                           platform::StartupServices& startup)
{
    return std::make_unique<WallpaperChannel>(messenger, engines, registry, startup);
}

} // namespace host
