#include "host/shell/wallpaper_channel.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/api/wallpaper_mode_name.h"
#include "host/shell/channel_arguments.h"
#include "host/shell/wallpaper_engines.h"
#include "host/wide_text.h"

namespace host {
namespace {

namespace key = engine::wallpaper_channel::key;
using engine::WallpaperMode;

// Zoom factors outside this range draw nothing useful and overflow the placement maths.
constexpr double kMinZoom = 0.01;
constexpr double kMaxZoom = 100.0;

double SafeZoom(double zoom)
{
    return std::clamp(zoom, kMinZoom, kMaxZoom);
}

} // namespace

void WallpaperChannelHandler::setWallpaper(const engine::Value& args, engine::MethodResult& result)
{
    const auto group = groupLeavingMonitorsOut(args);
    if (!group) {
        m_engines.video().StopAllRenderWindows(); // before the arguments: even a refused call leaves none
    }
    const std::string path = GetStringArgument(args, key::kPath);
    std::string mode = GetStringArgument(args, key::kMode);
    if (mode.empty()) {
        mode = engine::modeName(WallpaperMode::Stretch);
    }
    if (path.empty()) {
        return fail(result, "No image path provided");
    }
    log("[Channel] setWallpaper: " + path + " mode=" + mode + "\n");
    if (group) {
        if (const std::string error = showPictureOnGroup(*group, path, mode, 1.0, 0, 0); !error.empty()) {
            return fail(result, "SetWallpaper failed: " + error);
        }
        return result.success(true);
    }
    // Set in its mode at once: applying the mode afterwards would set the picture a second time.
    if (!m_engines.still().SetWallpaperInMode(path, mode)) {
        return fail(result, "SetWallpaper failed");
    }
    result.success(true);
}

void WallpaperChannelHandler::setWallpaperMode(const engine::Value& args, engine::MethodResult& result)
{
    const std::string mode = GetStringArgument(args, key::kMode);
    if (mode.empty()) {
        return fail(result, "No mode provided");
    }
    m_engines.still().ApplyWallpaperMode(mode);
    result.success(true);
}

void WallpaperChannelHandler::setWallpaperForMonitor(const engine::Value& args, engine::MethodResult& result)
{
    const std::string path = GetStringArgument(args, key::kPath);
    const std::int32_t index = GetIntArgument(args, key::kMonitorIndex, -1);
    if (path.empty()) {
        return fail(result, "No image path provided");
    }
    if (index < 0) {
        return fail(result, "No valid monitorIndex provided");
    }
    m_engines.video().StopAllRenderWindows();
    log("[Channel] setWallpaperForMonitor: idx=" + std::to_string(index) + " path=" + path + "\n");
    if (!m_engines.still().SetWallpaperForMonitor(index, path)) {
        return fail(result, "SetWallpaperForMonitor failed");
    }
    result.success(true);
}

void WallpaperChannelHandler::setStaticWallpaperForMonitor(const engine::Value& args, engine::MethodResult& result)
{
    const std::string path = GetStringArgument(args, key::kPath);
    const std::int32_t index = GetIntArgument(args, key::kMonitorIndex, -1);
    std::string mode = GetStringArgument(args, key::kMode);
    if (mode.empty()) {
        mode = engine::modeName(WallpaperMode::Fill);
    }
    if (path.empty()) {
        return fail(result, "No image path provided");
    }
    if (index < 0) {
        return fail(result, "No valid monitorIndex provided");
    }
    log("[Channel] setStaticWallpaperForMonitor: idx=" + std::to_string(index) + " path=" + path + " mode=" + mode +
        "\n");
    if (m_engines.video().HasRenderWindows()) {
        const std::string error = startSeen(Extent::OneMonitor, [&] {
            return m_engines.video().StartRenderWindowForMonitor(index, path, mode, "image");
        });
        if (!error.empty()) {
            return fail(result, "Custom Static rendering failed: " + error);
        }
    } else if (!m_engines.still().SetWallpaperForMonitor(index, path)) {
        return fail(result, "SetStaticWallpaperForMonitor failed");
    }
    result.success(true);
}

void WallpaperChannelHandler::setWallpaperOffset(const engine::Value& args, engine::MethodResult& result)
{
    const std::int32_t offsetX = GetIntArgument(args, key::kOffsetX, 0);
    const std::int32_t offsetY = GetIntArgument(args, key::kOffsetY, 0);
    const bool isVideo = GetBoolArgument(args, key::kIsVideo, false);
    const std::string path = GetStringArgument(args, key::kPath);
    const std::string mode = GetStringArgument(args, key::kMode);
    m_rememberedOffset = {offsetX, offsetY};
    const auto members = GetIntListArgument(args, key::kMonitorIndices);
    if (isVideo && m_engines.video().HasRenderWindows()) {
        m_engines.video().SetVideoOffsetOn(members.value_or(std::vector<std::int32_t>()), offsetX, offsetY);
        return result.success(true);
    }
    if (path.empty()) {
        return fail(result, "No path provided for offset");
    }
    if (const auto group = groupLeavingMonitorsOut(args)) {
        const std::string error = showPictureOnGroup(*group, path, mode, m_rememberedZoom, offsetX, offsetY);
        if (!error.empty()) {
            return fail(result, "Failed to apply wallpaper offset: " + error);
        }
        return result.success(true);
    }
    if (!m_engines.still().ApplyOffsetZoomWallpaper(path, mode, m_rememberedZoom, offsetX, offsetY)) {
        return fail(result, "Failed to apply wallpaper offset");
    }
    m_engines.video().StopImageWindowsShowing(path); // they would hide the change
    result.success(true);
}

void WallpaperChannelHandler::setWallpaperZoom(const engine::Value& args, engine::MethodResult& result)
{
    const double zoom = SafeZoom(GetMapDouble(args, key::kZoom, 1.0));
    const bool isVideo = GetMapBool(args, key::kIsVideo, false);
    const std::string path = GetMapString(args, key::kPath, "");
    const std::string mode = GetMapString(args, key::kMode, engine::modeName(WallpaperMode::Stretch));
    m_rememberedZoom = zoom;
    const auto members = GetIntListArgument(args, key::kMonitorIndices);
    if (isVideo && m_engines.video().HasRenderWindows()) {
        m_engines.video().SetVideoZoomOn(members.value_or(std::vector<std::int32_t>()), zoom);
        return result.success(true);
    }
    if (path.empty()) {
        return fail(result, "No path provided for zoom");
    }
    if (const auto group = groupLeavingMonitorsOut(args)) {
        const std::string error =
            showPictureOnGroup(*group, path, mode, zoom, m_rememberedOffset.offsetX, m_rememberedOffset.offsetY);
        if (!error.empty()) {
            return fail(result, "Failed to apply wallpaper zoom: " + error);
        }
        return result.success(true);
    }
    if (!m_engines.still().ApplyOffsetZoomWallpaper(path, mode, zoom, m_rememberedOffset.offsetX,
                                                    m_rememberedOffset.offsetY)) {
        return fail(result, "Failed to apply wallpaper zoom");
    }
    m_engines.video().StopImageWindowsShowing(path);
    result.success(true);
}

void WallpaperChannelHandler::applyPerMonitorLayout(const engine::Value& args, engine::MethodResult& result)
{
    const auto* map = args.getIf<engine::ValueMap>();
    if (!map) {
        return fail(result, "Expected a map of arguments.");
    }
    const engine::Value* layout = map->find(std::string_view(key::kLayout));
    if (!layout) {
        return fail(result, "No 'layout' key provided");
    }
    const auto* list = layout->getIf<engine::ValueList>();
    if (!list) {
        return fail(result, "'layout' should be a list of configurations.");
    }

    std::vector<MonitorLayoutEntry> entries;
    for (const auto& element : *list) {
        if (element.is<engine::ValueMap>()) {
            entries.push_back(ReadMonitorLayoutEntry(element));
            entries.back().zoom = SafeZoom(entries.back().zoom);
        }
    }
    // Each entry costs a picture or a player, and only one per monitor can show: a longer list is a fault of
    // the sender, and running it would hold the window for as long as it takes.
    if (entries.size() > m_engines.still().ListMonitors().size()) {
        return fail(result, "'layout' has more entries than there are monitors.");
    }
    const bool hasVideo =
        std::any_of(entries.begin(), entries.end(), [](const MonitorLayoutEntry& e) { return e.type == "video"; });

    const bool stillsApplied = !hasVideo && !m_engines.video().HasRenderWindows();
    if (stillsApplied) {
        m_engines.still().ApplyStaticMonitorLayout(entries);
    }
    const std::string unseen = startSeen(Extent::OneMonitor, [&] {
        m_engines.video().ReconcileRenderWindows(entries);
        if (!hasVideo && m_engines.video().HasRenderWindows()) {
            m_engines.video().ReattachRenderWindows();
        }
        return std::string();
    });
    // Pictures set on the desktop above are seen even where their render windows are not.
    if (!unseen.empty() && !stillsApplied) {
        return fail(result, "Per-monitor layout failed: " + unseen);
    }
    result.success(true);
}

std::optional<std::vector<std::int32_t>> WallpaperChannelHandler::groupLeavingMonitorsOut(const engine::Value& args)
{
    auto members = GetIntListArgument(args, key::kMonitorIndices);
    if (!members) {
        return std::nullopt;
    }
    const auto count = static_cast<std::int32_t>(m_engines.still().ListMonitors().size());
    std::erase_if(*members, [count](std::int32_t m) { return m < 0 || m >= count; });
    bool leavesOut = false;
    for (std::int32_t i = 0; i < count && !leavesOut; ++i) {
        leavesOut = std::find(members->begin(), members->end(), i) == members->end();
    }
    // A group of every monitor is the whole desktop, spanned as such.
    if (members->empty() || !leavesOut) {
        return std::nullopt;
    }
    return members;
}

std::string WallpaperChannelHandler::showPictureOnGroup(const std::vector<std::int32_t>& members,
                                                        const std::string& path, const std::string& mode, double zoom,
                                                        std::int32_t offsetX, std::int32_t offsetY)
{
    const auto bitmaps = m_engines.still().RenderGroupBitmaps(members, path, mode, zoom, offsetX, offsetY);
    if (bitmaps.empty()) {
        return "the picture cannot be drawn over the group";
    }
    auto& video = m_engines.video();
    video.StopRenderWindowsOn(members);
    if (video.HasRenderWindows()) {
        // Videos play on other monitors, over the desktop's own picture: the members' parts go into windows too.
        for (const auto& [position, bitmap] : bitmaps) {
            const std::string file = WideToUtf8(bitmap);
            const std::string error = startSeen(Extent::OneMonitor, [&] {
                return video.StartRenderWindowForMonitor(position, file, engine::modeName(WallpaperMode::Fill),
                                                         "image");
            });
            if (!error.empty()) {
                return error;
            }
        }
        return {};
    }
    for (const auto& [position, bitmap] : bitmaps) {
        if (!m_engines.still().SetWallpaperForMonitor(position, WideToUtf8(bitmap))) {
            return "SetWallpaperForMonitor failed";
        }
    }
    return {};
}

} // namespace host
