/*
 * Brings the service from nothing to a running state at startup. initialize guards against a
 * second run and logs a failure; runInitialize gathers the monitors, the saved state, the native
 * pictures and the host's render windows, and then takes one of three ways: adopt the windows,
 * drop the saved state, or restore it. The restore splits again into a plain desktop, a merged
 * group or a layout. The host call handler is set last, once m_initialized is true.
 */
#include "workspace/wallpaper_service.h"

#include "kit/core/failure.h"
#include "workspace/detail/wallpaper_service_parts.h"

#include <QPointer>

#include <algorithm>
#include <exception>

namespace app::workspace {

using detail::dispatchHostCall;
using detail::host;
using detail::monitors;
using detail::serviceLog;

// The two flags turn away a call made during or after a successful run. After a failure
// m_initialized is still false and m_initializing is cleared, so a later call can try again.
QCoro::Task<> WallpaperService::initialize()
{
    if (m_initialized || m_initializing) {
        co_return;
    }
    QPointer<WallpaperService> self(this);
    m_initializing = true;
    QString error;
    try {
        auto running = runInitialize();
        co_await std::move(running);
    } catch (const std::exception& e) {
        error = kit::errorText(e);
    }
    // The service may be gone after the await, so this test must come before m_initializing is
    // written; the error text is a local and survives either way.
    if (!self) {
        co_return;
    }
    m_initializing = false;
    if (!error.isEmpty()) {
        serviceLog(QStringLiteral("Erro ao inicializar: ") + error);
    }
}

// The order matters: the monitor count must be known before configs or native pictures are matched
// to it, and the saved state must be read before it is reconciled. An exception here ends up in
// initialize.
QCoro::Task<> WallpaperService::runInitialize()
{
    QPointer<WallpaperService> self(this);
    const auto gone = [&self] { return self.isNull(); };

    auto askingMonitors = fetchMonitors();
    auto list = co_await std::move(askingMonitors);
    if (gone()) {
        co_return;
    }
    // Without a list the monitors stay as they are; a count of 0 is later read as unknown, not as
    // no monitors.
    if (list) {
        monitors().setMonitors(std::move(*list));
    }

    auto reading = readState();
    const std::optional<SavedWallpaperState> saved = co_await std::move(reading);
    if (gone()) {
        co_return;
    }

    auto askingNative = host().readNativeWallpapers();
    const NativeWallpapersReply nativeReply = co_await std::move(askingNative);
    if (gone()) {
        co_return;
    }
    const std::optional<NativeWallpapers>& native = nativeReply.wallpapers;
    // A host that lost its own memory shows defaults: the saved state is then the user's layout, not a stale one.
    const bool hostForgot = nativeReply.hostForgot && saved;
    if (hostForgot) {
        serviceLog(QStringLiteral("O host perdeu os papéis de parede que mostrava (arquivo dele danificado). "
                                  "state.dat mantido e restaurado."));
    }
    // valid implies that saved holds a value, since hostForgot requires it and reconcile returns
    // false without it; the dereference in the restore branch relies on this. When native is
    // missing and the host did not forget, the state is not valid.
    const bool valid = hostForgot || (native && reconcile(saved, *native));

    auto askingVideo = host().getVideoWallpaperState();
    const std::optional<VideoWallpaperState> video = co_await std::move(askingVideo);
    if (gone()) {
        co_return;
    }
    const VideoWallpaperState hostState = video.value_or(VideoWallpaperState{});

    // Windows that are already showing something win over the saved state. That state is passed
    // along only if valid, to supply the settings the host's reply does not.
    if (hostState.active && !hostState.path.isEmpty()) {
        auto adopting = adoptHostWindows(hostState, valid ? saved : std::nullopt);
        co_await std::move(adopting);
    } else if (!valid) {
        auto dropping = dropInvalidState(saved.has_value(), native);
        co_await std::move(dropping);
    } else {
        auto restoring = restoreSavedState(*saved, hostForgot);
        co_await std::move(restoring);
    }
    if (gone()) {
        co_return;
    }

    m_initialized = true;
    // handleDisplayChange ignores calls while m_initialized is false, so the flag is set first.
    // The handler holds a QPointer, so it can outlive the service without reaching a dead object.
    host().setHostCallHandler([self](engine::MethodCall call) { return dispatchHostCall(self, std::move(call)); });
    emit changed();
}

// Takes path, kind and mode from the host and the remaining settings from the valid saved state,
// if there is one. The picture is not sent again; speed and sound are, and zoom only when it
// differs from 1.0.
QCoro::Task<> WallpaperService::adoptHostWindows(VideoWallpaperState hostState,
                                                 std::optional<SavedWallpaperState> validSaved)
{
    QPointer<WallpaperService> self(this);
    // The host kept its render windows while the module restarted: adopt what they show. "active" counts image
    // windows too, so the kind comes from the file.
    m_currentPath = hostState.path;
    m_isVideo = isVideoPath(hostState.path);
    m_mode = hostState.mode.isEmpty() ? modeString(WallpaperMode::Stretch) : hostState.mode;
    if (validSaved) {
        // True keeps the path, kind and mode set just above from the host.
        restoreGlobals(*validSaved, true);
        restoreConfigs(*validSaved);
    }
    auto speed = host().setVideoSpeed(m_videoSpeed);
    co_await std::move(speed);
    if (!self) {
        co_return;
    }
    auto sound = sendSound();
    co_await std::move(sound);
    if (!self) {
        co_return;
    }
    if (m_zoomLevel != 1.0) {
        auto zoom = host().setWallpaperZoom(true, m_mode, hostState.path, m_zoomLevel);
        co_await std::move(zoom);
    }
}

// Separates a desktop that could not be read from one that contradicts the saved state. With
// native missing and a state saved, the file is kept for a later start; otherwise it is removed.
// Both ways clear the picture held in memory.
QCoro::Task<> WallpaperService::dropInvalidState(bool hadSaved, std::optional<NativeWallpapers> native)
{
    QPointer<WallpaperService> self(this);
    if (!native && hadSaved) {
        // The desktop could not be asked; a passing failure must not cost the saved state.
        serviceLog(QStringLiteral("Reconciliação impossível (getRealNativeWallpapers falhou). state.dat mantido, "
                                  "restauração ignorada."));
    } else {
        serviceLog(QStringLiteral("State invalidado pela reconciliação. Assumindo baseline nativo."));
        auto removing = removeState();
        co_await std::move(removing);
        if (!self) {
            co_return;
        }
    }
    m_currentPath.reset();
    m_isVideo = false;
    m_thumbnailUrl.reset();
    m_mode = modeString(WallpaperMode::Fill);
    // Comes after the reset because adoptNativeBaseline may set m_currentPath, which the reset
    // would wipe.
    if (native) {
        adoptNativeBaseline(*native);
    }
}

// The members are filled first because the choice below reads them. Speed and sound go last, after
// the videos they apply to have been started.
QCoro::Task<> WallpaperService::restoreSavedState(SavedWallpaperState saved, bool hostForgot)
{
    QPointer<WallpaperService> self(this);
    restoreGlobals(saved, false);
    restoreConfigs(saved);
    const auto configs = m_monitorConfigs.values();
    const bool hasVideo = m_isVideo ||
        std::any_of(configs.begin(), configs.end(), [](const MonitorConfig& c) { return c.isVideo() && c.hasPath(); });
    // Simple means the desktop can hold the result itself: no video, no group, and no config that
    // needs drawing. Two monitors sharing one unzoomed image are simple; two different images are
    // not.
    const bool simple = !needsPerMonitorLayout() && !monitors().hasMergedGroup() && !hasVideo;
    const QString path = m_currentPath.value_or(QString());
    if (simple) {
        auto restoring = restoreSimpleDesktop(path, hostForgot);
        co_await std::move(restoring);
    } else if (monitors().hasMergedGroup()) {
        serviceLog(QStringLiteral("Restaurando layout multi-monitor ou vídeo salvo."));
        auto restoring = restoreMergedGroup();
        co_await std::move(restoring);
    } else {
        serviceLog(QStringLiteral("Restaurando layout multi-monitor ou vídeo salvo."));
        auto restoring = restoreLayout(path);
        co_await std::move(restoring);
    }
    if (!self) {
        co_return;
    }
    auto speed = host().setVideoSpeed(m_videoSpeed);
    co_await std::move(speed);
    if (!self) {
        co_return;
    }
    // The globals are sent directly here. sendSound would send nothing if the simple state has
    // image configs, because it skips images once a config exists.
    if (simple) {
        auto muting = host().setVideoMuted(m_isMuted);
        co_await std::move(muting);
        if (!self) {
            co_return;
        }
        auto volume = host().setVideoVolume(m_volume);
        co_await std::move(volume);
    } else {
        auto sound = sendSound();
        co_await std::move(sound);
    }
}

// Sends the picture itself only when the host forgot it, and otherwise just the offsets and zoom.
// With offsets 0, 0 and zoom 1.2, the zoom call alone is made; with neutral values there is no
// call at all.
QCoro::Task<> WallpaperService::restoreSimpleDesktop(QString path, bool hostForgot)
{
    QPointer<WallpaperService> self(this);
    if (hostForgot && !path.isEmpty()) {
        // The desktop no longer holds the image itself.
        auto checking = restoredFileExists(path);
        const bool present = co_await std::move(checking);
        if (!self) {
            co_return;
        }
        if (present) {
            try {
                auto sending = host().setWallpaper(path, m_mode);
                co_await std::move(sending);
            } catch (const std::exception&) {
                // Logged by the client; the restore goes on.
            }
            if (!self) {
                co_return;
            }
        }
    }
    // Windows still shows the image itself; only what it cannot keep is sent.
    const bool offset = m_offsetX != 0 || m_offsetY != 0;
    const bool zoom = m_zoomLevel != 1.0;
    if (path.isEmpty() || !(offset || zoom)) {
        co_return;
    }
    auto checking = restoredFileExists(path);
    const bool present = co_await std::move(checking);
    if (!self) {
        co_return;
    }
    if (present && offset) {
        auto sending = host().setWallpaperOffset(false, m_mode, m_offsetX, m_offsetY, path);
        co_await std::move(sending);
        if (!self) {
            co_return;
        }
    }
    if (present && zoom) {
        auto sending = host().setWallpaperZoom(false, m_mode, path, m_zoomLevel);
        co_await std::move(sending);
    }
}

// Chooses between the per-monitor layout and a single global video. Configs whose file is missing
// are filtered out first, so one lost file does not hold back the other monitors.
QCoro::Task<> WallpaperService::restoreLayout(QString path)
{
    QPointer<WallpaperService> self(this);
    auto filtering = withExistingFiles(sendableConfigs());
    const std::vector<MonitorConfig> layout = co_await std::move(filtering);
    if (!self) {
        co_return;
    }
    // Only a global video with a path and no stored configs passes this test. The test looks at
    // m_monitorConfigs, not at the filtered list, so stored configs lead to the layout call even
    // if their files are gone.
    if (!m_monitorConfigs.empty() || !m_isVideo || path.isEmpty()) {
        auto sending = host().applyPerMonitorLayout(layout);
        co_await std::move(sending);
        co_return;
    }
    // A global video saved without per-monitor configs: an empty layout would play nothing.
    auto checking = restoredFileExists(path);
    const bool present = co_await std::move(checking);
    if (!self || !present) {
        co_return;
    }
    try {
        auto sending = host().setVideoWallpaper(path, m_mode);
        co_await std::move(sending);
    } catch (const std::exception&) {
        // Logged by the client; the restore goes on.
    }
}

} // namespace app::workspace
