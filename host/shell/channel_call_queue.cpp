#include "host/shell/channel_call_queue.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/api/wallpaper_channel_contract.h"
#include "host/shell/channel_arguments.h"

namespace host {

namespace {

namespace key = engine::wallpaper_channel::key;
namespace method = engine::wallpaper_channel::method;

// The monitors of a layout the handler accepts (a map with a list of maps), or nothing.
std::optional<std::set<std::int32_t>> LayoutMonitors(const engine::Value& arguments)
{
    const auto* map = arguments.getIf<engine::ValueMap>();
    const engine::Value* layout = map ? map->find(std::string_view(key::kLayout)) : nullptr;
    const auto* list = layout ? layout->getIf<engine::ValueList>() : nullptr;
    if (!list) {
        return std::nullopt;
    }
    std::set<std::int32_t> monitors;
    for (const auto& element : *list) {
        if (element.is<engine::ValueMap>()) {
            monitors.insert(GetMapInt(element, key::kMonitorIndex, 0));
        }
    }
    return monitors;
}

bool IsSpeed(const engine::Value& arguments)
{
    const double speed = GetMapDouble(arguments, key::kSpeed, 1.0);
    return std::isfinite(speed) && speed > 0.0;
}

} // namespace

bool SupersededBy(const engine::MethodCall& older, const engine::MethodCall& newer)
{
    if (older.method != newer.method) {
        return false;
    }
    const std::string& name = older.method;
    const engine::Value& a = older.arguments;
    const engine::Value& b = newer.arguments;
    if (name == method::kSetWallpaperMode) {
        return !GetStringArgument(a, key::kMode).empty() && !GetStringArgument(b, key::kMode).empty();
    }
    if (name == method::kSetVideoWallpaperMode) {
        return !GetStringArgument(a, key::kMode).empty() && !GetStringArgument(b, key::kMode).empty();
    }
    if (name == method::kSetVideoMuted || name == method::kSetVideoVolume) {
        return true;
    }
    if (name == method::kSetVideoSpeed) {
        return IsSpeed(b); // a speed the handler ignores leaves the older one in force
    }
    if (name == method::kSetVideoMutedForMonitor || name == method::kSetVideoVolumeForMonitor) {
        return GetMapInt(a, key::kMonitorIndex, -1) == GetMapInt(b, key::kMonitorIndex, -1);
    }
    if (name == method::kApplyPerMonitorLayout) {
        const auto olderMonitors = LayoutMonitors(a);
        const auto newerMonitors = LayoutMonitors(b);
        // An empty layout changes nothing, so it replaces nothing.
        return olderMonitors && newerMonitors && !newerMonitors->empty() &&
            std::includes(newerMonitors->begin(), newerMonitors->end(), olderMonitors->begin(), olderMonitors->end());
    }
    return false;
}

void ChannelCallQueue::push(engine::MethodCall call, std::unique_ptr<engine::MethodResult> result)
{
    m_calls.push_back({std::move(call), std::move(result)});
    // A call that comes alone (none waiting, none run yet in this turn of the loop) runs at once; the turn posted
    // now marks the end of this one, so the calls that arrive with it wait for the next turns.
    const bool alone = m_calls.size() == 1 && !m_running && !m_scheduled;
    schedule();
    if (alone) {
        runNext();
    }
}

void ChannelCallQueue::schedule()
{
    if (m_scheduled) {
        return;
    }
    m_scheduled = true;
    QMetaObject::invokeMethod(
        &m_turns,
        [this] {
            m_scheduled = false;
            runNext();
        },
        Qt::QueuedConnection);
}

void ChannelCallQueue::runNext()
{
    // A call that runs a nested event loop must not have the next call start inside it.
    if (m_running || m_calls.empty()) {
        return;
    }
    m_running = true;
    Waiting current = std::move(m_calls.front());
    m_calls.pop_front();
    if (!m_calls.empty() && SupersededBy(current.call, m_calls.front().call)) {
        ++m_skipped;
        current.result->success(true);
    } else {
        m_runner(current.call, *current.result);
    }
    m_running = false;
    if (!m_calls.empty()) {
        schedule();
    }
}

} // namespace host
