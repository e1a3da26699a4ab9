#pragma once

#include "kit/core/singleton.h"
#include "services/catalogue/wallpaper_model.h"
#include "workspace/detail/wallpaper_state_file.h"
#include "workspace/monitor_config.h"
#include "workspace/monitor_config_map.h"
#include "workspace/native_desktop_service.h"
#include "workspace/saved_wallpaper_state.h"
#include "workspace/wallpaper_mode_names.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>
#include <vector>

namespace app::workspace {

// The desktop's wallpaper state and everything that changes it: apply, state.dat, the start-up restore and
// reconciliation, display changes and the per-monitor setters. Process-wide; emits changed() after every change of
// its state and whenever MonitorController changes, and applyingIdChanged() when applyingId() changes.
// Configs are values, replaced and never edited in place. UI thread only; nothing serialises an apply against a
// display change, a merge or a setter: they interleave at their awaited steps.
// Its members are split by concern over wallpaper_service_<concern>.cpp (apply, merge, reconcile, restore, startup,
// display, setters); state.dat itself is detail::WallpaperStateFile.
class WallpaperService : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kSettleDelay{400};
    static constexpr double kMinZoom = 0.5;
    static constexpr double kMaxZoom = 3.0;

    static WallpaperService& instance();

    // Global state.
    [[nodiscard]] const std::optional<QString>& currentPath() const { return m_currentPath; }
    [[nodiscard]] const std::optional<QString>& thumbnailUrl() const { return m_thumbnailUrl; }
    [[nodiscard]] bool isVideo() const { return m_isVideo; }
    [[nodiscard]] bool isMuted() const { return m_isMuted; }
    [[nodiscard]] bool initialized() const { return m_initialized; }
    // The id of the wallpaper whose apply runs (cards show their busy mark while it is set).
    [[nodiscard]] const std::optional<QString>& applyingId() const { return m_applyingId; }
    [[nodiscard]] double volume() const { return m_volume; }
    [[nodiscard]] int offsetX() const { return m_offsetX; }
    [[nodiscard]] int offsetY() const { return m_offsetY; }
    [[nodiscard]] double zoomLevel() const { return m_zoomLevel; }
    [[nodiscard]] const QString& mode() const { return m_mode; }
    [[nodiscard]] double videoSpeed() const { return m_videoSpeed; }
    [[nodiscard]] const MonitorConfigMap& monitorConfigs() const { return m_monitorConfigs; }

    // The stored config of the monitor, or one derived from the global state (not stored).
    [[nodiscard]] MonitorConfig configFor(int monitorIndex) const;
    // Shortcuts over MonitorController.
    [[nodiscard]] bool isMerged() const;
    [[nodiscard]] bool isMonitorMerged(int monitorIndex) const;
    [[nodiscard]] bool hasMultipleMonitors() const;

    // Sets the wallpaper on every monitor (no index), on one monitor, or on the merged group the monitor belongs
    // to. Ignored while another apply runs, and for an index past the monitor count. Without a local path the file
    // is downloaded into a private folder first. Fails with the error of the first host call that failed (or of the
    // download); what it had changed is then put back and written.
    QCoro::Task<> apply(services::WallpaperModel wallpaper, std::optional<QString> localPath,
                        std::optional<int> monitorIndex);
    // The global state after an apply; resets zoom and offsets, writes state.dat.
    void setCurrentWallpaper(const QString& path, bool isVideo, const std::optional<QString>& thumbnailUrl);

    // Merge and unmerge: change the state and write state.dat; the caller tells the host.
    void merge(const std::vector<int>& monitorIndices);
    void unmerge();
    // Tells the host what the merged group shows: the current wallpaper spanning its members only, then its zoom
    // and offsets (with `evenNeutral` also at 1 and 0). Raises the error of the wallpaper-setting call.
    QCoro::Task<> sendMergedGroup(bool evenNeutral);

    // Once per run: reads the monitors and state.dat, reconciles it with what the desktop shows, restores what
    // Windows cannot keep by itself, and installs the handler of the host's calls. Errors are logged; a failed run
    // leaves initialized() false and the next call starts again.
    QCoro::Task<> initialize();
    // The host's "onDisplayChanged": re-reads the monitors and, when their number changed, re-sends what the
    // present monitors show and writes state.dat. Raises the error of a failed wallpaper-setting call.
    QCoro::Task<> handleDisplayChange();

    // Setters behind the monitor panel and mini mode: each changes the state, writes state.dat and emits changed();
    // none tells the host (the control sends its own call). Non-finite numbers are ignored.
    void setVolume(double volume);
    void setMonitorVolume(int monitorIndex, double volume);
    void setMuted(bool muted);
    void setMonitorMuted(int monitorIndex, bool muted);
    void setMode(const QString& mode);
    void setOffsetX(int offsetX);
    void setOffsetY(int offsetY);
    void putMonitorConfig(int monitorIndex, MonitorConfig config);
    void setVideoSpeed(double speed);
    void setZoom(double zoom);
    // The panel's mode options: setMode, then the host calls for the current wallpaper.
    QCoro::Task<> setModeAndApply(QString mode);

    // The stored configs that a layout call may carry: those with a path and a type other than "none", in map
    // order (derived "none" entries would clear a monitor's wallpaper on the host), of connected monitors only.
    [[nodiscard]] std::vector<MonitorConfig> sendableConfigs() const;

    // state.dat. persistState writes the current state while the user's folder is ready (failures logged);
    // readState gives the saved state, or none without a ready folder, without a file, or when the file fails to
    // load (logged and kept aside); removeState deletes it.
    QCoro::Task<> persistState();
    QCoro::Task<std::optional<SavedWallpaperState>> readState();
    QCoro::Task<> removeState();
    // The state as state.dat holds it.
    [[nodiscard]] SavedWallpaperState snapshot() const;

    // Start-up helpers (public for their tests).
    [[nodiscard]] static bool reconcile(const std::optional<SavedWallpaperState>& saved,
                                        const NativeWallpapers& native);
    [[nodiscard]] bool needsPerMonitorLayout() const;
    void restoreConfigs(const SavedWallpaperState& saved);
    // Video files: the extensions mp4, avi, mov and wmv in any letter case.
    [[nodiscard]] static bool isVideoPath(const QString& path);

signals:
    void changed();
    void applyingIdChanged();

private:
    friend WallpaperService& app::kit::singleton<WallpaperService>();
    WallpaperService();

    struct ApplySnapshot;

    void setApplyingId(std::optional<QString> id);
    void persistAndNotify();
    void forgetGroupPlacement();
    void startPersist();
    void restoreGlobals(const SavedWallpaperState& saved, bool keepPathAndMode);
    QCoro::Task<> applyCase(services::WallpaperModel wallpaper, QString path, std::optional<int> monitorIndex);
    // The three cases of applyCase; each sets the state, then tells the host.
    QCoro::Task<> applyToGroup(std::vector<int> members, QString path, bool video, QString thumbnail);
    QCoro::Task<> applyToMonitor(int index, QString path, bool video, QString thumbnail);
    QCoro::Task<> applyToAll(QString path, bool video, QString thumbnail);
    // Puts back what a failed apply had changed, and writes it.
    void putBack(const ApplySnapshot& before);
    QCoro::Task<> sendSound();
    QCoro::Task<> reapplyLayout();
    QCoro::Task<> reapplySingleMonitor();
    QCoro::Task<std::optional<std::vector<MonitorModel>>> fetchMonitors();
    // The configs whose file still exists; the others are logged and left out.
    QCoro::Task<std::vector<MonitorConfig>> withExistingFiles(std::vector<MonitorConfig> configs);
    QCoro::Task<bool> restoredFileExists(QString path);
    QCoro::Task<> runInitialize();
    // The three outcomes of the start-up: the host still shows render windows, the saved state does not match
    // the desktop, or it does and is restored.
    QCoro::Task<> adoptHostWindows(VideoWallpaperState hostState, std::optional<SavedWallpaperState> validSaved);
    QCoro::Task<> dropInvalidState(bool hadSaved, std::optional<NativeWallpapers> native);
    QCoro::Task<> restoreSavedState(SavedWallpaperState saved, bool hostForgot);
    // A single picture the desktop keeps by itself: only what it cannot keep is sent.
    QCoro::Task<> restoreSimpleDesktop(QString path, bool hostForgot);
    // Per-monitor configs or a global video, without a merged group.
    QCoro::Task<> restoreLayout(QString path);
    QCoro::Task<> restoreMergedGroup();
    void adoptNativeBaseline(const NativeWallpapers& native);

    std::optional<QString> m_currentPath;
    std::optional<QString> m_thumbnailUrl;
    bool m_isVideo = false;
    bool m_isMuted = true;
    bool m_initialized = false;
    bool m_initializing = false;
    std::optional<QString> m_applyingId;
    double m_volume = 1.0;
    int m_offsetX = 0;
    int m_offsetY = 0;
    double m_zoomLevel = 1.0;
    QString m_mode = modeString(WallpaperMode::Fill);
    double m_videoSpeed = 1.0;
    MonitorConfigMap m_monitorConfigs;
    detail::WallpaperStateFile m_stateFile;
};

} // namespace app::workspace
