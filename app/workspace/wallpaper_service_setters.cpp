/*
 * Changes the stored wallpaper settings, global or per monitor, and announces them. The plain
 * setters follow one path: check or clamp the value, store it, then call persistAndNotify; they
 * make no host call themselves. setModeAndApply is the exception, as it stores the mode through
 * setMode and then sends it to the host with the offsets and zoom that go with it.
 */
#include "workspace/wallpaper_service.h"

#include "workspace/detail/wallpaper_service_parts.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <exception>

namespace app::workspace {

using detail::host;
using detail::monitors;

namespace {
// Needed before std::clamp, which hands NaN back unchanged; NaN would otherwise reach the stored
// state.
bool finite(double value)
{
    return std::isfinite(value);
}
} // namespace

void WallpaperService::setVolume(double volume)
{
    if (!finite(volume)) {
        return;
    }
    // Volume and mute move together: 1.7 is stored as 1.0 and unmutes, while 0 or a negative value
    // is stored as 0 and mutes.
    const double v = std::clamp(volume, 0.0, 1.0);
    m_volume = v;
    if (v > 0 && m_isMuted) {
        m_isMuted = false;
    } else if (v == 0 && !m_isMuted) {
        m_isMuted = true;
    }
    persistAndNotify();
}

void WallpaperService::setMonitorVolume(int monitorIndex, double volume)
{
    if (!finite(volume)) {
        return;
    }
    const double v = std::clamp(volume, 0.0, 1.0);
    // The other fields come from configFor and are carried over. Mute follows the volume both
    // ways, so 0.3 unmutes this monitor and 0 mutes it.
    m_monitorConfigs.put(monitorIndex, configFor(monitorIndex).copyWith({.isMuted = v == 0, .volume = v}));
    persistAndNotify();
}

void WallpaperService::setMuted(bool muted)
{
    m_isMuted = muted;
    persistAndNotify();
}

void WallpaperService::setMonitorMuted(int monitorIndex, bool muted)
{
    const MonitorConfig config = configFor(monitorIndex);
    // Unmuting at volume 0 would stay silent, so the volume becomes 1.0. Otherwise it is kept: a
    // monitor muted at 0.4 comes back at 0.4.
    const double volume = (!muted && config.volume == 0) ? 1.0 : config.volume;
    m_monitorConfigs.put(monitorIndex, config.copyWith({.isMuted = muted, .volume = volume}));
    persistAndNotify();
}

void WallpaperService::setMode(const QString& mode)
{
    m_mode = mode;
    persistAndNotify();
}

void WallpaperService::setOffsetX(int offsetX)
{
    m_offsetX = offsetX;
    persistAndNotify();
}

void WallpaperService::setOffsetY(int offsetY)
{
    m_offsetY = offsetY;
    persistAndNotify();
}

void WallpaperService::putMonitorConfig(int monitorIndex, MonitorConfig config)
{
    m_monitorConfigs.put(monitorIndex, std::move(config));
    persistAndNotify();
}

void WallpaperService::setVideoSpeed(double speed)
{
    if (!finite(speed)) {
        return;
    }
    m_videoSpeed = speed;
    persistAndNotify();
}

void WallpaperService::setZoom(double zoom)
{
    if (!finite(zoom)) {
        return;
    }
    // Infinity was turned away above rather than clamped to kMaxZoom; finite values outside the
    // range take the nearer bound.
    m_zoomLevel = std::clamp(zoom, kMinZoom, kMaxZoom);
    persistAndNotify();
}

QCoro::Task<> WallpaperService::setModeAndApply(QString mode)
{
    QPointer<WallpaperService> self(this);
    // Stored, persisted and announced before any host call, so the choice survives a failed call
    // and applies even when there is no picture to send.
    setMode(mode);
    const QString path = m_currentPath.value_or(QString());
    if (path.isEmpty()) {
        co_return;
    }
    if (monitors().hasMergedGroup()) {
        // A group has one mode, its span, and the desktop-wide calls below would reach the monitors outside it.
        if (!m_isVideo) {
            try {
                // Passing true also sends neutral zoom and offsets, so the host's placement
                // matches the stored one. A video group gets no call here.
                auto sending = sendMergedGroup(true);
                co_await std::move(sending);
            } catch (const std::exception&) {
                // Logged by the client; the mode is stored.
            }
        }
        co_return;
    }
    if (m_isVideo) {
        auto sending = host().setVideoWallpaperMode(mode);
        co_await std::move(sending);
        co_return;
    }
    auto sendingMode = host().setWallpaperMode(mode);
    co_await std::move(sendingMode);
    if (!self) {
        co_return;
    }
    // Offsets are kept for Stretch alone. They are cleared before the call below, which reads the
    // members and so sends 0, 0; each of the two setters persists and notifies.
    if (modeOf(mode) != WallpaperMode::Stretch) {
        setOffsetX(0);
        setOffsetY(0);
    }
    auto sendingOffset = host().setWallpaperOffset(false, mode, m_offsetX, m_offsetY, path);
    co_await std::move(sendingOffset);
    if (!self) {
        co_return;
    }
    auto sendingZoom = host().setWallpaperZoom(false, mode, path, m_zoomLevel);
    co_await std::move(sendingZoom);
}

} // namespace app::workspace
