#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/api/binary_messenger.h"
#include "engine/api/method_channel.h"
#include "engine/api/method_result.h"
#include "engine/api/wallpaper_channel_contract.h"
#include "host/shell/channel_call_queue.h"

namespace host::platform {
class Registry;
class StartupServices;
} // namespace host::platform

namespace host {

class WallpaperEngines;

// The error code of every call the handler refuses.
inline constexpr auto& kChannelErrorCode = engine::wallpaper_channel::kErrorCode;

// The position offsets that setWallpaperOffset last received; setWallpaperZoom renders still images with them.
struct RememberedOffset {
    std::int32_t offsetX = 0;
    std::int32_t offsetY = 0;
};

// The host's side of "wallpaper/channel": answers the UI module's 26 methods, every call before the handler
// returns, and carries the host's one call to the module, "onDisplayChanged". Platform thread only.
class WallpaperChannelHandler {
public:
    WallpaperChannelHandler(WallpaperEngines& engines, platform::Registry& registry,
                            platform::StartupServices& startup);

    // Answers a call by the handler its method has, or "not implemented" for a method it does not know.
    void HandleWallpaperMethodCall(const engine::MethodCall& call, engine::MethodResult& result);
    // Whether a method has a handler.
    [[nodiscard]] static bool Handles(std::string_view method);

    [[nodiscard]] RememberedOffset rememberedOffset() const { return m_rememberedOffset; }
    [[nodiscard]] double rememberedZoom() const { return m_rememberedZoom; }

private:
    // One method's handler: it reads the call's arguments and answers the call before it returns.
    using Method = void (WallpaperChannelHandler::*)(const engine::Value& args, engine::MethodResult& result);
    [[nodiscard]] static Method findMethod(std::string_view method);
    static void fail(engine::MethodResult& result, const std::string& message);

    // Still pictures (wallpaper_channel_stills.cpp).
    void setWallpaper(const engine::Value& args, engine::MethodResult& result);
    void setWallpaperMode(const engine::Value& args, engine::MethodResult& result);
    void setWallpaperForMonitor(const engine::Value& args, engine::MethodResult& result);
    void setStaticWallpaperForMonitor(const engine::Value& args, engine::MethodResult& result);
    void setWallpaperOffset(const engine::Value& args, engine::MethodResult& result);
    void setWallpaperZoom(const engine::Value& args, engine::MethodResult& result);
    void applyPerMonitorLayout(const engine::Value& args, engine::MethodResult& result);
    // Videos (wallpaper_channel_video.cpp).
    void setVideoWallpaper(const engine::Value& args, engine::MethodResult& result);
    void stopVideoWallpaper(const engine::Value& args, engine::MethodResult& result);
    void setVideoWallpaperMode(const engine::Value& args, engine::MethodResult& result);
    void setVideoWallpaperForMonitor(const engine::Value& args, engine::MethodResult& result);
    void setMemoryLimit(const engine::Value& args, engine::MethodResult& result);
    void setVideoSpeed(const engine::Value& args, engine::MethodResult& result);
    void setVideoMuted(const engine::Value& args, engine::MethodResult& result);
    void setVideoVolume(const engine::Value& args, engine::MethodResult& result);
    void setVideoMutedForMonitor(const engine::Value& args, engine::MethodResult& result);
    void setVideoVolumeForMonitor(const engine::Value& args, engine::MethodResult& result);
    // What the host shows and knows (wallpaper_channel_queries.cpp).
    void getMonitors(const engine::Value& args, engine::MethodResult& result);
    void getCurrentWallpaper(const engine::Value& args, engine::MethodResult& result);
    void getCurrentWallpaperMode(const engine::Value& args, engine::MethodResult& result);
    void getVideoWallpaperState(const engine::Value& args, engine::MethodResult& result);
    void getWallpaperOffset(const engine::Value& args, engine::MethodResult& result);
    void getVideoMuted(const engine::Value& args, engine::MethodResult& result);
    void getVideoVolume(const engine::Value& args, engine::MethodResult& result);
    void getRealNativeWallpapers(const engine::Value& args, engine::MethodResult& result);
    // The program's own start with the session (wallpaper_channel.cpp).
    void setLaunchOnStartup(const engine::Value& args, engine::MethodResult& result);

    // Runs a start of render windows and gives its error, or why what it made is not seen on the desktop (a
    // desktop that covers render windows is not asked to start any; unseen ones are stopped, and with `whole`
    // every render window). Empty: started and seen.
    enum class Extent { OneMonitor, Whole };
    std::string startSeen(Extent extent, const std::function<std::string()>& start);
    // The members of a "monitorIndices" list when they leave some monitor out (the others are ignored); none
    // for no list or a group of every monitor, which is the whole desktop.
    std::optional<std::vector<std::int32_t>> groupLeavingMonitorsOut(const engine::Value& args);
    // A still spanning the members only, the other monitors keeping what they show; empty on success.
    std::string showPictureOnGroup(const std::vector<std::int32_t>& members, const std::string& path,
                                   const std::string& mode, double zoom, std::int32_t offsetX, std::int32_t offsetY);
    void log(const std::string& line);

    WallpaperEngines& m_engines;
    platform::Registry& m_registry;
    platform::StartupServices& m_startup;
    RememberedOffset m_rememberedOffset;
    double m_rememberedZoom = 1.0;
};

// The channel object the main window owns: the method channel and its handler, which takes the calls from a
// queue one per turn of the event loop (ChannelCallQueue) and answers each in the order they came.
class WallpaperChannel {
public:
    WallpaperChannel(engine::BinaryMessenger& messenger, WallpaperEngines& engines, platform::Registry& registry,
                     platform::StartupServices& startup);

    [[nodiscard]] WallpaperChannelHandler& handler() { return m_handler; }
    [[nodiscard]] const ChannelCallQueue& calls() const { return m_calls; }
    // Host to module: a call without a reply handler; what comes back is ignored.
    void invoke(const std::string& method, const engine::Value& arguments);

private:
    WallpaperChannelHandler m_handler;
    ChannelCallQueue m_calls;
    engine::MethodChannel m_channel;
};

// Creates "wallpaper/channel" on the messenger in the standard method encoding and installs the forwarder that
// hands every call and its result to HandleWallpaperMethodCall.
[[nodiscard]] std::unique_ptr<WallpaperChannel> RegisterWallpaperChannel(engine::BinaryMessenger& messenger,
                                                                         WallpaperEngines& engines,
                                                                         platform::Registry& registry,
                                                                         platform::StartupServices& startup);

} // namespace host
