#include "host/shell/wallpaper_channel.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "host/host_context.h"
#include "host/platform/debug_output.h"
#include "host/shell/channel_arguments.h"
#include "host/shell/startup_run_value.h"
#include "host/shell/wallpaper_engines.h"
#include "host/wide_text.h"

namespace host {
namespace {

// Zoom factors outside this range draw nothing useful and overflow the placement maths.
constexpr double kMinZoom = 0.01;
constexpr double kMaxZoom = 100.0;

double SafeZoom(double zoom) { return std::clamp(zoom, kMinZoom, kMaxZoom); }

bool IsNonFiniteDouble(const engine::Value& args, std::string_view key)
{
    const auto* map = args.getIf<engine::ValueMap>();
    const engine::Value* value = map ? map->find(key) : nullptr;
    const double* number = value ? value->getIf<double>() : nullptr;
    return number && !std::isfinite(*number);
}

void Fail(engine::MethodResult& result, const std::string& message) { result.error(kChannelErrorCode, message); }

engine::Value MonitorList(const std::vector<MonitorInfoEntry>& monitors)
{
    engine::ValueList list;
    list.reserve(monitors.size());
    for (const auto& monitor : monitors) {
        list.emplace_back(engine::ValueMap{
            {"name", monitor.name},
            {"isPrimary", monitor.isPrimary},
            {"width", monitor.width},
            {"height", monitor.height},
            {"left", monitor.left},
            {"top", monitor.top},
        });
    }
    return list;
}

} // namespace

WallpaperChannelHandler::WallpaperChannelHandler(WallpaperEngines& engines, platform::Registry& registry,
                                                 platform::StartupServices& startup)
    : m_engines(engines), m_registry(registry), m_startup(startup)
{
}

void WallpaperChannelHandler::log(const std::string& line)
{
    if (auto* out = m_engines.context().platform.debugOutput)
        out->write(line);
}

void WallpaperChannelHandler::HandleWallpaperMethodCall(const engine::MethodCall& call, engine::MethodResult& result)
{
    const std::string& method = call.method;
    const engine::Value& args = call.arguments;

    if (method == "setWallpaper") {
        const auto group = groupLeavingMonitorsOut(args);
        if (!group)
            m_engines.video().StopAllRenderWindows(); // before the arguments: even a refused call leaves none
        const std::string path = GetStringArgument(args, "path");
        std::string mode = GetStringArgument(args, "mode");
        if (mode.empty())
            mode = "Stretch";
        if (path.empty())
            return Fail(result, "No image path provided");
        log("[Channel] setWallpaper: " + path + " mode=" + mode + "\n");
        if (group) {
            if (const std::string error = showPictureOnGroup(*group, path, mode, 1.0, 0, 0); !error.empty())
                return Fail(result, "SetWallpaper failed: " + error);
            return result.success(true);
        }
        // Set in its mode at once: applying the mode afterwards would set the picture a second time.
        if (!m_engines.still().SetWallpaperInMode(path, mode))
            return Fail(result, "SetWallpaper failed");
        return result.success(true);
    }
    if (method == "setVideoWallpaper") {
        const std::string path = GetStringArgument(args, "path");
        std::string mode = GetStringArgument(args, "mode");
        if (mode.empty())
            mode = "Fill";
        if (path.empty())
            return Fail(result, "No video path provided");
        log("[Channel] setVideoWallpaper: " + path + " mode=" + mode + "\n");
        // Found out before anything is stopped: a file that cannot be played leaves the desktop as it was.
        if (const std::string refusal = m_engines.video().ProbeVideoFile(path); !refusal.empty())
            return Fail(result, "Video wallpaper failed: " + refusal);
        const std::string error = startSeen(Extent::Whole, [&] {
            return m_engines.video().StartVideoOnAllMonitors(path, mode);
        });
        if (!error.empty())
            return Fail(result, "Video wallpaper failed: " + error);
        return result.success(true);
    }
    if (method == "stopVideoWallpaper") {
        m_engines.video().StopAllRenderWindows();
        m_engines.still().RefreshDesktopWallpaper();
        return result.success(true);
    }
    if (method == "getMonitors")
        return result.success(MonitorList(m_engines.still().ListMonitors()));
    if (method == "getCurrentWallpaper")
        return result.success(m_engines.still().GetCurrentWallpaperPath());
    if (method == "getCurrentWallpaperMode")
        return result.success(m_engines.still().ReadWallpaperMode());
    if (method == "setWallpaperMode") {
        const std::string mode = GetStringArgument(args, "mode");
        if (mode.empty())
            return Fail(result, "No mode provided");
        m_engines.still().ApplyWallpaperMode(mode);
        return result.success(true);
    }
    if (method == "setVideoWallpaperMode") {
        const std::string mode = GetStringArgument(args, "mode");
        if (mode.empty())
            return Fail(result, "No video mode provided");
        m_engines.video().SetVideoModeAll(mode);
        return result.success(true);
    }
    if (method == "applyPerMonitorLayout")
        return applyPerMonitorLayout(args, result);
    if (method == "setWallpaperForMonitor") {
        const std::string path = GetStringArgument(args, "path");
        const std::int32_t index = GetIntArgument(args, "monitorIndex", -1);
        if (path.empty())
            return Fail(result, "No image path provided");
        if (index < 0)
            return Fail(result, "No valid monitorIndex provided");
        m_engines.video().StopAllRenderWindows();
        log("[Channel] setWallpaperForMonitor: idx=" + std::to_string(index) + " path=" + path + "\n");
        if (!m_engines.still().SetWallpaperForMonitor(index, path))
            return Fail(result, "SetWallpaperForMonitor failed");
        return result.success(true);
    }
    if (method == "setStaticWallpaperForMonitor") {
        const std::string path = GetStringArgument(args, "path");
        const std::int32_t index = GetIntArgument(args, "monitorIndex", -1);
        std::string mode = GetStringArgument(args, "mode");
        if (mode.empty())
            mode = "Fill";
        if (path.empty())
            return Fail(result, "No image path provided");
        if (index < 0)
            return Fail(result, "No valid monitorIndex provided");
        log("[Channel] setStaticWallpaperForMonitor: idx=" + std::to_string(index) + " path=" + path +
            " mode=" + mode + "\n");
        if (m_engines.video().HasRenderWindows()) {
            const std::string error = startSeen(Extent::OneMonitor, [&] {
                return m_engines.video().StartRenderWindowForMonitor(index, path, mode, "image");
            });
            if (!error.empty())
                return Fail(result, "Custom Static rendering failed: " + error);
        } else if (!m_engines.still().SetWallpaperForMonitor(index, path)) {
            return Fail(result, "SetStaticWallpaperForMonitor failed");
        }
        return result.success(true);
    }
    if (method == "setVideoWallpaperForMonitor") {
        const std::string path = GetStringArgument(args, "path");
        std::string mode = GetStringArgument(args, "mode");
        if (mode.empty())
            mode = "Fill";
        const std::int32_t index = GetIntArgument(args, "monitorIndex", -1);
        if (path.empty())
            return Fail(result, "No video path provided");
        if (index < 0)
            return Fail(result, "No valid monitorIndex provided");
        // A merged group names all its members: one video spans them.
        std::vector<std::int32_t> group{index};
        if (const auto members = GetIntListArgument(args, "monitorIndices"))
            group.insert(group.end(), members->begin(), members->end());
        if (std::any_of(group.begin(), group.end(), [](std::int32_t member) { return member < 0; }))
            return Fail(result, "No valid monitorIndex provided");
        log("[Channel] setVideoWallpaperForMonitor: idx=" + std::to_string(index) + " path=" + path + "\n");
        if (const std::string refusal = m_engines.video().ProbeVideoFile(path); !refusal.empty())
            return Fail(result, "Video wallpaper for monitor failed: " + refusal);
        const std::string error = startSeen(Extent::OneMonitor, [&] {
            return m_engines.video().StartVideoOnMonitorGroup(group, path, mode);
        });
        if (!error.empty())
            return Fail(result, "Video wallpaper for monitor failed: " + error);
        return result.success(true);
    }
    if (method == "setLaunchOnStartup") {
        if (!WriteStartupRunValue(m_registry, m_startup, GetBoolArgument(args, "enable", false)))
            return Fail(result, "Failed to modify startup registry key");
        return result.success(true);
    }
    if (method == "setMemoryLimit") {
        if (!args.is<engine::ValueMap>())
            return Fail(result, "Invalid arguments");
        const engine::Value* limit = args.get<engine::ValueMap>().find(std::string_view("limitMb"));
        if (!limit)
            return Fail(result, "Parameter 'limitMb' not provided");
        const auto* limitMb = limit->getIf<std::int32_t>();
        if (!limitMb)
            return Fail(result, "Parameter 'limitMb' must be a 32-bit integer");
        m_engines.video().SetMemoryLimitMb(*limitMb);
        return result.success(*limitMb);
    }
    if (method == "getVideoWallpaperState") {
        return result.success(engine::ValueMap{
            {"active", m_engines.video().HasRenderWindows()},
            {"path", m_engines.video().GetActiveVideoPath()},
            {"mode", m_engines.video().GetActiveVideoMode()},
        });
    }
    if (method == "setWallpaperOffset") {
        const std::int32_t offsetX = GetIntArgument(args, "offsetX", 0);
        const std::int32_t offsetY = GetIntArgument(args, "offsetY", 0);
        const bool isVideo = GetBoolArgument(args, "isVideo", false);
        const std::string path = GetStringArgument(args, "path");
        const std::string mode = GetStringArgument(args, "mode");
        m_rememberedOffset = {offsetX, offsetY};
        const auto members = GetIntListArgument(args, "monitorIndices");
        if (isVideo && m_engines.video().HasRenderWindows()) {
            m_engines.video().SetVideoOffsetOn(members.value_or(std::vector<std::int32_t>()), offsetX, offsetY);
            return result.success(true);
        }
        if (path.empty())
            return Fail(result, "No path provided for offset");
        if (const auto group = groupLeavingMonitorsOut(args)) {
            const std::string error = showPictureOnGroup(*group, path, mode, m_rememberedZoom, offsetX, offsetY);
            if (!error.empty())
                return Fail(result, "Failed to apply wallpaper offset: " + error);
            return result.success(true);
        }
        if (!m_engines.still().ApplyOffsetZoomWallpaper(path, mode, m_rememberedZoom, offsetX, offsetY))
            return Fail(result, "Failed to apply wallpaper offset");
        m_engines.video().StopImageWindowsShowing(path); // they would hide the change
        return result.success(true);
    }
    if (method == "getWallpaperOffset") {
        const auto [offsetX, offsetY] = m_engines.video().GetActiveVideoOffset();
        return result.success(engine::ValueMap{{"offsetX", offsetX}, {"offsetY", offsetY}});
    }
    if (method == "setVideoSpeed") {
        const double speed = GetMapDouble(args, "speed", 1.0);
        // A speed that is not a number is ignored like one of 0 or less, not turned into the default.
        if (m_engines.video().HasRenderWindows() && !IsNonFiniteDouble(args, "speed"))
            m_engines.video().SetVideoSpeedAll(speed);
        return result.success(true);
    }
    if (method == "setVideoMuted") {
        m_engines.video().SetVideoMutedAll(GetBoolArgument(args, "muted", true));
        return result.success(true);
    }
    if (method == "getVideoMuted")
        return result.success(m_engines.video().GetGlobalVideoMuted());
    if (method == "setVideoVolume") {
        m_engines.video().SetVideoVolumeAll(GetMapDouble(args, "volume", 1.0));
        return result.success(true);
    }
    if (method == "getVideoVolume")
        return result.success(m_engines.video().GetGlobalVideoVolume());
    if (method == "setVideoMutedForMonitor") {
        const bool muted = GetMapBool(args, "muted", true);
        const std::int32_t index = GetMapInt(args, "monitorIndex", -1);
        if (index >= 0)
            m_engines.video().SetMonitorVideoMuted(index, muted);
        return result.success(true);
    }
    if (method == "setVideoVolumeForMonitor") {
        const double volume = GetMapDouble(args, "volume", 1.0);
        const std::int32_t index = GetMapInt(args, "monitorIndex", -1);
        if (index >= 0)
            m_engines.video().SetMonitorVideoVolume(index, std::clamp(volume, 0.0, 1.0));
        return result.success(true);
    }
    if (method == "setWallpaperZoom") {
        const double zoom = SafeZoom(GetMapDouble(args, "zoom", 1.0));
        const bool isVideo = GetMapBool(args, "isVideo", false);
        const std::string path = GetMapString(args, "path", "");
        const std::string mode = GetMapString(args, "mode", "Stretch");
        m_rememberedZoom = zoom;
        const auto members = GetIntListArgument(args, "monitorIndices");
        if (isVideo && m_engines.video().HasRenderWindows()) {
            m_engines.video().SetVideoZoomOn(members.value_or(std::vector<std::int32_t>()), zoom);
            return result.success(true);
        }
        if (path.empty())
            return Fail(result, "No path provided for zoom");
        if (const auto group = groupLeavingMonitorsOut(args)) {
            const std::string error = showPictureOnGroup(*group, path, mode, zoom, m_rememberedOffset.offsetX,
                                                         m_rememberedOffset.offsetY);
            if (!error.empty())
                return Fail(result, "Failed to apply wallpaper zoom: " + error);
            return result.success(true);
        }
        if (!m_engines.still().ApplyOffsetZoomWallpaper(path, mode, zoom, m_rememberedOffset.offsetX,
                                                m_rememberedOffset.offsetY))
            return Fail(result, "Failed to apply wallpaper zoom");
        m_engines.video().StopImageWindowsShowing(path);
        return result.success(true);
    }
    if (method == "getRealNativeWallpapers") {
        // Defaults after a damaged file must not read as a desktop the user changed elsewhere.
        if (m_engines.still().DesktopLostSavedPictures())
            return result.error(kDesktopForgotErrorCode, "The desktop's saved pictures could not be read back");
        engine::ValueMap wallpapers;
        for (const auto& [index, path] : m_engines.still().GetRealMonitorsWallpapers())
            wallpapers.append(index, path);
        return result.success(wallpapers);
    }
    result.notImplemented();
}

void WallpaperChannelHandler::applyPerMonitorLayout(const engine::Value& args, engine::MethodResult& result)
{
    const auto* map = args.getIf<engine::ValueMap>();
    if (!map)
        return Fail(result, "Expected a map of arguments.");
    const engine::Value* layout = map->find(std::string_view("layout"));
    if (!layout)
        return Fail(result, "No 'layout' key provided");
    const auto* list = layout->getIf<engine::ValueList>();
    if (!list)
        return Fail(result, "'layout' should be a list of configurations.");

    std::vector<MonitorLayoutEntry> entries;
    for (const auto& element : *list) {
        if (element.is<engine::ValueMap>()) {
            entries.push_back(ReadMonitorLayoutEntry(element));
            entries.back().zoom = SafeZoom(entries.back().zoom);
        }
    }
    // Each entry costs a picture or a player, and only one per monitor can show: a longer list is a fault of
    // the sender, and running it would hold the window for as long as it takes.
    if (entries.size() > m_engines.still().ListMonitors().size())
        return Fail(result, "'layout' has more entries than there are monitors.");
    const bool hasVideo =
        std::any_of(entries.begin(), entries.end(), [](const MonitorLayoutEntry& e) { return e.type == "video"; });

    const bool stillsApplied = !hasVideo && !m_engines.video().HasRenderWindows();
    if (stillsApplied)
        m_engines.still().ApplyStaticMonitorLayout(entries);
    const std::string unseen = startSeen(Extent::OneMonitor, [&] {
        m_engines.video().ReconcileRenderWindows(entries);
        if (!hasVideo && m_engines.video().HasRenderWindows())
            m_engines.video().ReattachRenderWindows();
        return std::string();
    });
    // Pictures set on the desktop above are seen even where their render windows are not.
    if (!unseen.empty() && !stillsApplied)
        return Fail(result, "Per-monitor layout failed: " + unseen);
    result.success(true);
}

std::optional<std::vector<std::int32_t>> WallpaperChannelHandler::groupLeavingMonitorsOut(const engine::Value& args)
{
    auto members = GetIntListArgument(args, "monitorIndices");
    if (!members)
        return std::nullopt;
    const auto count = static_cast<std::int32_t>(m_engines.still().ListMonitors().size());
    std::erase_if(*members, [count](std::int32_t m) { return m < 0 || m >= count; });
    bool leavesOut = false;
    for (std::int32_t i = 0; i < count && !leavesOut; ++i)
        leavesOut = std::find(members->begin(), members->end(), i) == members->end();
    // A group of every monitor is the whole desktop, spanned as such.
    if (members->empty() || !leavesOut)
        return std::nullopt;
    return members;
}

std::string WallpaperChannelHandler::showPictureOnGroup(const std::vector<std::int32_t>& members,
                                                        const std::string& path, const std::string& mode,
                                                        double zoom, std::int32_t offsetX, std::int32_t offsetY)
{
    const auto bitmaps = m_engines.still().RenderGroupBitmaps(members, path, mode, zoom, offsetX, offsetY);
    if (bitmaps.empty())
        return "the picture cannot be drawn over the group";
    auto& video = m_engines.video();
    video.StopRenderWindowsOn(members);
    if (video.HasRenderWindows()) {
        // Videos play on other monitors, over the desktop's own picture: the members' parts go into windows too.
        for (const auto& [position, bitmap] : bitmaps) {
            const std::string file = WideToUtf8(bitmap);
            const std::string error = startSeen(Extent::OneMonitor, [&] {
                return video.StartRenderWindowForMonitor(position, file, "Fill", "image");
            });
            if (!error.empty())
                return error;
        }
        return {};
    }
    for (const auto& [position, bitmap] : bitmaps)
        if (!m_engines.still().SetWallpaperForMonitor(position, WideToUtf8(bitmap)))
            return "SetWallpaperForMonitor failed";
    return {};
}

std::string WallpaperChannelHandler::startSeen(Extent extent, const std::function<std::string()>& start)
{
    auto& video = m_engines.video();
    if (std::string refused = video.RenderWindowsRefused(); !refused.empty()) {
        log("[Channel] " + refused + "\n");
        return refused;
    }
    if (std::string error = start(); !error.empty())
        return error;
    std::string unseen = video.StopUnseenRenderWindows();
    if (unseen.empty())
        return {};
    log("[Channel] " + unseen + "\n");
    if (extent == Extent::Whole)
        video.StopAllRenderWindows();
    return unseen;
}

WallpaperChannel::WallpaperChannel(engine::BinaryMessenger& messenger, WallpaperEngines& engines,
                                   platform::Registry& registry, platform::StartupServices& startup)
    : m_handler(engines, registry, startup),
      m_calls([this](const engine::MethodCall& call, engine::MethodResult& result) {
          m_handler.HandleWallpaperMethodCall(call, result);
      }),
      m_channel(messenger, kWallpaperChannelName)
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
