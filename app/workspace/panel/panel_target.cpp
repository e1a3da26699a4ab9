/*
 * Reads and writes the settings of one target, choosing between the global values and a monitor's
 * own configuration. Position and zoom choose by usesGlobals, while speed, sound and the video
 * check choose by several. Store methods write to the wallpaper service and apply methods send to
 * the desktop host without waiting for an answer. Where sendLayout or the service's offsets supply
 * the data, storing has to come before applying, or the host gets the old values.
 */
#include "workspace/panel/panel_target.h"

#include "workspace/monitor_controller.h"
#include "workspace/native_desktop_service.h"
#include "workspace/wallpaper_mode_names.h"
#include "workspace/wallpaper_service.h"

#include <algorithm>
#include <cmath>

namespace app::workspace {

namespace {

WallpaperService& service()
{
    return WallpaperService::instance();
}
NativeDesktopService& desktop()
{
    return NativeDesktopService::instance();
}

// Sends are started and left to run: the client logs a failure and the state stays as stored.
void start(QCoro::Task<> send)
{
    // A QCoro task starts running when it is created and is not cancelled when the task object is
    // destroyed, so it may go out of scope here.
    Q_UNUSED(send);
}

QString globalPath()
{
    // No current wallpaper becomes an empty path, which the callers test for before they send
    // anything.
    return service().currentPath().value_or(QString());
}

// Every stored configuration the host can show, in map order. Entries without a wallpaper are left out: the host
// would clear that monitor's picture for them.
void sendLayout()
{
    std::vector<MonitorConfig> layout = service().sendableConfigs();
    if (!layout.empty()) {
        start(desktop().applyPerMonitorLayout(std::move(layout)));
    }
}

} // namespace

std::vector<int> PanelTarget::groupMembers() const
{
    const auto& group = MonitorController::instance().mergedGroup();
    // The list is empty when the target is not merged or no group exists; it goes to the host with
    // the offset and zoom calls.
    return merged && group ? group->monitorIndices : std::vector<int>();
}

PanelTarget PanelTarget::current(int index, bool merged)
{
    PanelTarget t;
    t.index = index;
    t.merged = merged;
    t.several = MonitorController::instance().monitorCount() >= 2;
    // A snapshot taken once. The storing methods write it back with one or two fields replaced, so
    // a target kept across other changes would restore old values in the remaining fields; take a
    // new one after each change.
    t.config = service().configFor(index);
    return t;
}

bool PanelTarget::video() const
{
    return several ? config.isVideo() : service().isVideo();
}

std::optional<QString> PanelTarget::positionPath() const
{
    const QString path = usesGlobals() ? globalPath() : config.path;
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return path;
}

int PanelTarget::offsetX() const
{
    return usesGlobals() ? service().offsetX() : config.offsetX;
}
int PanelTarget::offsetY() const
{
    return usesGlobals() ? service().offsetY() : config.offsetY;
}
double PanelTarget::speed() const
{
    return several ? config.playbackSpeed : service().videoSpeed();
}
bool PanelTarget::muted() const
{
    return several ? config.isMuted : service().isMuted();
}
double PanelTarget::volume() const
{
    return several ? config.volume : service().volume();
}
double PanelTarget::zoom() const
{
    return usesGlobals() ? service().zoomLevel() : config.zoom;
}

void PanelTarget::storeOffsets(int x, int y) const
{
    if (usesGlobals()) {
        service().setOffsetX(x);
        service().setOffsetY(y);
    } else {
        service().putMonitorConfig(index, config.copyWith({.offsetX = x, .offsetY = y}));
    }
}

void PanelTarget::applyOffsets() const
{
    auto& ws = service();
    if (!usesGlobals()) {
        // Sends what the service holds for all sendable monitors, not this snapshot, so
        // storeOffsets must have run first.
        sendLayout();
        return;
    }
    const QString path = globalPath();
    if (path.isEmpty()) {
        return;
    }
    // A merged group is sent as stretched, whatever mode the service has stored.
    const QString mode = merged ? modeString(WallpaperMode::Stretch) : ws.mode();
    const std::vector<int> members = groupMembers();
    if (!ws.isVideo()) {
        // The host draws a still's offsets with the last zoom it was sent, which a new wallpaper does not reset.
        start(desktop().setWallpaperZoom(false, mode, path, ws.zoomLevel(), members));
    }
    // Sent after the zoom, so a still picture gets both values and the offsets come last; a video
    // gets only this call.
    start(desktop().setWallpaperOffset(ws.isVideo(), mode, ws.offsetX(), ws.offsetY(), path, members));
}

void PanelTarget::changeSpeed(double speed) const
{
    if (!std::isfinite(speed)) {
        return;
    }
    if (several) {
        service().putMonitorConfig(index, config.copyWith({.playbackSpeed = speed}));
    } else {
        service().setVideoSpeed(speed);
    }
    // The host gives the rate to every playing video.
    start(desktop().setVideoSpeed(speed));
}

// Only stores the value, so it can run repeatedly during a drag; endVolume stores the final value
// and sends it to the host.
void PanelTarget::changeVolume(double volume) const
{
    if (several) {
        service().setMonitorVolume(index, volume);
    } else {
        service().setVolume(volume);
    }
}

void PanelTarget::endVolume(double volume) const
{
    changeVolume(volume);
    // The host gets a value within 0 to 1, and the test for silence uses the same clamped number:
    // -0.2 becomes 0 and mutes as well.
    const double v = std::clamp(volume, 0.0, 1.0);
    if (several) {
        start(desktop().setVideoVolumeForMonitor(index, v));
        if (v == 0) {
            start(desktop().setVideoMutedForMonitor(index, true));
        }
    } else {
        start(desktop().setVideoVolume(v));
        if (v == 0) {
            start(desktop().setVideoMuted(true));
        }
    }
}

void PanelTarget::toggleMute() const
{
    const bool next = !muted();
    // Both states are read before anything is written, because with a single monitor the getters
    // ask the service live and would see the new values.
    const bool silentBefore = volume() == 0;
    if (several) {
        service().setMonitorMuted(index, next);
        start(desktop().setVideoMutedForMonitor(index, next));
        // Unmuting at volume 0 would still be silent, so the volume is raised to kUnmuteVolume in
        // the service and on the host. Muting leaves the volume untouched.
        if (!next && silentBefore) {
            service().setMonitorVolume(index, kUnmuteVolume);
            start(desktop().setVideoVolumeForMonitor(index, kUnmuteVolume));
        }
    } else {
        service().setMuted(next);
        start(desktop().setVideoMuted(next));
        if (!next && silentBefore) {
            service().setVolume(kUnmuteVolume);
            start(desktop().setVideoVolume(kUnmuteVolume));
        }
    }
}

void PanelTarget::storeZoom(double zoom) const
{
    if (!std::isfinite(zoom)) {
        return;
    }
    const double z = std::clamp(zoom, kMinZoom, kMaxZoom);
    if (usesGlobals()) {
        service().setZoom(z);
    } else {
        service().putMonitorConfig(index, config.copyWith({.zoom = z}));
    }
}

void PanelTarget::applyZoom(double zoom) const
{
    if (!std::isfinite(zoom)) {
        return;
    }
    const double z = std::clamp(zoom, kMinZoom, kMaxZoom);
    auto& ws = service();
    // In this branch the zoom argument is not sent: the layout carries the stored zoom, so
    // storeZoom has to come first.
    if (!usesGlobals()) {
        // A monitor without a wallpaper has nothing to zoom on the host.
        if (config.hasPath()) {
            sendLayout();
        }
        return;
    }
    const QString path = globalPath();
    if (path.isEmpty()) {
        return;
    }
    const QString mode = merged ? modeString(WallpaperMode::Stretch) : ws.mode();
    const std::vector<int> members = groupMembers();
    if (!ws.isVideo()) {
        // Likewise its zoom with the last offsets it was sent.
        start(desktop().setWallpaperOffset(false, mode, ws.offsetX(), ws.offsetY(), path, members));
    }
    // The mirror of applyOffsets: a still gets its offsets first and the zoom last, a video only
    // the zoom.
    start(desktop().setWallpaperZoom(ws.isVideo(), mode, path, z, members));
}

void PanelTarget::stepZoom(double zoom) const
{
    if (!std::isfinite(zoom)) {
        return;
    }
    // Going through text with one decimal removes the drift of repeated steps: 1.1 + 0.1 gives
    // 1.2000000000000002, which is written as "1.2" and read back as 1.2.
    const double z = QString::number(std::clamp(zoom, kMinZoom, kMaxZoom), 'f', 1).toDouble();
    storeZoom(z);
    applyZoom(z);
}

void PanelTarget::resetZoom() const
{
    // Stored first, since applyZoom may send the stored configurations instead of its argument.
    storeZoom(1.0);
    applyZoom(1.0);
}

} // namespace app::workspace
