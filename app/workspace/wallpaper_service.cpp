#include "workspace/wallpaper_service.h"

#include "kit/clock.h"
#include "kit/failure.h"
#include "kit/file_ops.h"
#include "kit/log.h"
#include "services/download_service.h"
#include "workspace/detail/private_folder.h"
#include "workspace/monitor_controller.h"
#include "workspace/wallpaper_channel_methods.h"

#include <QFileInfo>
#include <QPointer>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <exception>
#include <set>

namespace app::workspace {

namespace {

const QString kStretch = QStringLiteral("Stretch");
const QString kFill = QStringLiteral("Fill");
const QString kPerMonitor = QStringLiteral("Per-Monitor");

void log(const QString& text)
{
    kit::logLine(QStringLiteral("[WallpaperService] ") + text);
}

NativeDesktopService& host()
{
    return NativeDesktopService::instance();
}

MonitorController& monitors()
{
    return MonitorController::instance();
}

// Path comparison of the reconciliation: "/" becomes "\", then lower case.
QString normalized(const QString& path)
{
    QString text = path;
    text.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return text.toLower();
}

// Names of the bitmaps the host renders for offset, zoom and per-monitor images.
bool isHostBitmap(const QString& normalizedPath)
{
    return normalizedPath.contains(QLatin1String("dkl_offset_wallpaper.bmp")) ||
           normalizedPath.contains(QLatin1String("dkl_temp_monitor_"));
}

MonitorConfig freshConfig(int index, bool isVideo, const QString& path, const QString& mode,
                          const QString& thumbnailUrl)
{
    MonitorConfig config;
    config.monitorIndex = index;
    config.type = isVideo ? MonitorConfig::kTypeVideo : MonitorConfig::kTypeImage;
    config.path = path;
    config.mode = mode;
    config.thumbnailUrl = thumbnailUrl;
    return config;
}

QString nativeText(const NativeWallpapers& native)
{
    QStringList parts;
    for (const auto& [index, path] : native) {
        parts << QStringLiteral("%1: %2").arg(index).arg(path);
    }
    return QStringLiteral("{") + parts.join(QStringLiteral(", ")) + QStringLiteral("}");
}

QCoro::Task<> dispatchHostCall(QPointer<WallpaperService> service, engine::MethodCall call);

} // namespace

// What an apply may change, so that a failed one can put it back.
struct WallpaperService::ApplySnapshot {
    MonitorConfigMap configs;
    std::optional<QString> currentPath;
    std::optional<QString> thumbnailUrl;
    bool isVideo = false;
    QString mode;
    int offsetX = 0;
    int offsetY = 0;
    double zoomLevel = 1.0;
};

WallpaperService& WallpaperService::instance()
{
    return kit::singleton<WallpaperService>();
}

WallpaperService::WallpaperService()
{
    connect(&MonitorController::instance(), &MonitorController::changed, this, &WallpaperService::changed);
}

// ---------------------------------------------------------------------------------------------------------------
// State and shortcuts

MonitorConfig WallpaperService::configFor(int monitorIndex) const
{
    if (const MonitorConfig* stored = m_monitorConfigs.find(monitorIndex)) {
        return *stored;
    }
    MonitorConfig derived;
    derived.monitorIndex = monitorIndex;
    derived.type = m_isVideo ? MonitorConfig::kTypeVideo
                             : (m_currentPath ? MonitorConfig::kTypeImage : MonitorConfig::kTypeNone);
    derived.path = m_currentPath.value_or(QString());
    derived.mode = m_mode;
    derived.thumbnailUrl = m_thumbnailUrl.value_or(QString());
    derived.zoom = m_zoomLevel;
    derived.offsetX = m_offsetX;
    derived.offsetY = m_offsetY;
    derived.playbackSpeed = m_videoSpeed;
    derived.isMuted = m_isMuted;
    derived.volume = m_volume;
    return derived;
}

bool WallpaperService::isMerged() const
{
    return monitors().hasMergedGroup();
}

bool WallpaperService::isMonitorMerged(int monitorIndex) const
{
    return monitors().isMerged(monitorIndex);
}

bool WallpaperService::hasMultipleMonitors() const
{
    return monitors().monitorCount() >= 2;
}

std::vector<MonitorConfig> WallpaperService::sendableConfigs() const
{
    // Configs of monitors that are not connected stay stored for their return, but the host refuses a layout with
    // more entries than it has monitors.
    const int count = monitors().monitorCount();
    std::vector<MonitorConfig> configs;
    for (const auto& [index, config] : m_monitorConfigs) {
        if (count > 0 && index >= count) {
            continue;
        }
        if (config.hasPath() && config.type != MonitorConfig::kTypeNone) {
            configs.push_back(config);
        }
    }
    return configs;
}

bool WallpaperService::isVideoPath(const QString& path)
{
    const QString lower = path.toLower();
    for (const char* extension : {".mp4", ".avi", ".mov", ".wmv"}) {
        if (lower.endsWith(QLatin1String(extension))) {
            return true;
        }
    }
    return false;
}

void WallpaperService::setApplyingId(std::optional<QString> id)
{
    m_applyingId = std::move(id);
    emit applyingIdChanged();
}

void WallpaperService::startPersist()
{
    // Runs on by itself; the writer keeps the order and the last request wins.
    persistState();
}

void WallpaperService::persistAndNotify()
{
    startPersist();
    emit changed();
}

// ---------------------------------------------------------------------------------------------------------------
// state.dat

SavedWallpaperState WallpaperService::snapshot() const
{
    SavedWallpaperState state;
    state.path = m_currentPath;
    state.isVideo = m_isVideo;
    state.isMuted = m_isMuted;
    state.volume = m_volume;
    state.mode = m_mode;
    state.thumbnailUrl = m_thumbnailUrl;
    state.offsetX = m_offsetX;
    state.offsetY = m_offsetY;
    state.videoSpeed = m_videoSpeed;
    state.zoomLevel = m_zoomLevel;
    state.perMonitorConfigs = m_monitorConfigs;
    state.mergedConfig = monitors().mergedGroup();
    return state;
}

QCoro::Task<> WallpaperService::persistState()
{
    return m_stateFile.write(snapshot());
}

QCoro::Task<std::optional<SavedWallpaperState>> WallpaperService::readState()
{
    return m_stateFile.read();
}

QCoro::Task<> WallpaperService::removeState()
{
    return m_stateFile.remove();
}

// ---------------------------------------------------------------------------------------------------------------
// Apply

QCoro::Task<> WallpaperService::apply(services::WallpaperModel wallpaper, std::optional<QString> localPath,
                                      std::optional<int> monitorIndex)
{
    if (m_applyingId) {
        co_return;
    }
    const int count = monitors().monitorCount();
    if (monitorIndex && (*monitorIndex >= count || *monitorIndex < 0)) {
        log(QStringLiteral("Monitor %1 não existe (%2 monitores ativos). Ignorando.").arg(*monitorIndex).arg(count));
        co_return;
    }
    QPointer<WallpaperService> self(this);
    setApplyingId(wallpaper.id);
    std::exception_ptr failure;
    try {
        auto settling = kit::clock().delay(kSettleDelay);
        co_await std::move(settling);
        if (!self) {
            co_return;
        }
        QString path;
        if (localPath && !localPath->isEmpty()) {
            path = *localPath;
        } else {
            auto preparing = detail::privateDownloadFolder();
            const QString folder = co_await std::move(preparing);
            auto downloading = services::DownloadService::instance().downloadWallpaper(wallpaper.id, folder);
            const QString file = co_await std::move(downloading);
            if (!self) {
                co_return;
            }
            path = QFileInfo(file).absoluteFilePath();
        }
        auto applying = applyCase(wallpaper, path, monitorIndex);
        co_await std::move(applying);
    } catch (const std::exception& e) {
        failure = std::current_exception();
        if (self) {
            log(QStringLiteral("Erro ao aplicar wallpaper: ") + kit::errorText(e));
        }
    }
    if (!self) {
        co_return;
    }
    setApplyingId(std::nullopt);
    if (failure) {
        std::rethrow_exception(failure);
    }
}

QCoro::Task<> WallpaperService::applyCase(services::WallpaperModel wallpaper, QString path,
                                          std::optional<int> monitorIndex)
{
    QPointer<WallpaperService> self(this);
    const bool video = isVideoPath(path);
    const QString& thumbnail = wallpaper.thumbnailUrl;
    const ApplySnapshot before{m_monitorConfigs, m_currentPath, m_thumbnailUrl, m_isVideo,
                               m_mode,           m_offsetX,     m_offsetY,      m_zoomLevel};
    const auto& group = monitors().mergedGroup();
    std::exception_ptr failure;
    try {
        if (monitorIndex && monitors().hasMergedGroup() && group->contains(*monitorIndex)) {
            const std::vector<int> members = group->monitorIndices;
            for (const int index : members) {
                m_monitorConfigs.put(index, freshConfig(index, video, path, kStretch, thumbnail));
            }
            setCurrentWallpaper(path, video, thumbnail);
            if (video) {
                // One video over the group's canvas, as a still spans it, not one copy per member.
                auto sending = host().setVideoWallpaperForGroup(path, members, kStretch);
                co_await std::move(sending);
                if (!self) {
                    co_return;
                }
            } else {
                auto sending = host().setWallpaperForGroup(path, members, kStretch);
                co_await std::move(sending);
            }
        } else if (monitorIndex) {
            const int index = *monitorIndex;
            const MonitorConfig* stored = m_monitorConfigs.find(index);
            const QString mode = stored ? stored->mode : m_mode;
            m_monitorConfigs.put(index, freshConfig(index, video, path, mode, thumbnail));
            if (monitors().hasMergedGroup()) {
                // The globals are what the group shows, and a monitor outside it does not change that.
                persistAndNotify();
            } else {
                setCurrentWallpaper(path, video, thumbnail);
            }
            if (video) {
                auto sending = host().setVideoWallpaperForMonitor(path, index, mode);
                co_await std::move(sending);
                if (!self) {
                    co_return;
                }
                auto persisting = persistState();
                co_await std::move(persisting);
            } else {
                auto sending = host().setStaticWallpaperForMonitor(path, index, mode);
                co_await std::move(sending);
            }
        } else {
            if (monitors().hasMergedGroup()) {
                m_mode = kStretch;
            }
            const QString mode = m_mode;
            // Zoom 1 and no offsets, as the other cases: the globals are reset below, so the old ones would show a
            // zoom that is not on the screen and re-apply it at the next layout send.
            for (int index = 0; index < monitors().monitorCount(); ++index) {
                m_monitorConfigs.put(index, freshConfig(index, video, path, mode, thumbnail));
            }
            if (video) {
                auto sending = host().setVideoWallpaper(path, mode);
                co_await std::move(sending);
                if (!self) {
                    co_return;
                }
                setCurrentWallpaper(path, true, thumbnail);
            } else {
                auto sending = host().setWallpaper(path, mode);
                co_await std::move(sending);
                if (!self) {
                    co_return;
                }
                setCurrentWallpaper(path, false, std::nullopt);
            }
        }
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    if (failure) {
        if (self) {
            // The desktop does not show the new wallpaper: nothing may claim it does, neither now nor after a
            // restart.
            m_monitorConfigs = before.configs;
            m_currentPath = before.currentPath;
            m_thumbnailUrl = before.thumbnailUrl;
            m_isVideo = before.isVideo;
            m_mode = before.mode;
            m_offsetX = before.offsetX;
            m_offsetY = before.offsetY;
            m_zoomLevel = before.zoomLevel;
            persistAndNotify();
        }
        std::rethrow_exception(failure);
    }
}

void WallpaperService::setCurrentWallpaper(const QString& path, bool isVideo,
                                           const std::optional<QString>& thumbnailUrl)
{
    m_currentPath = path;
    m_isVideo = isVideo;
    m_thumbnailUrl = isVideo ? thumbnailUrl : std::nullopt;
    if (isVideo && m_mode == kPerMonitor) {
        m_mode = kStretch;
        host().setVideoWallpaperMode(kStretch); // not awaited
    }
    m_offsetX = 0;
    m_offsetY = 0;
    m_zoomLevel = 1.0;
    persistAndNotify();
}

// ---------------------------------------------------------------------------------------------------------------
// Merge

void WallpaperService::merge(const std::vector<int>& monitorIndices)
{
    std::vector<int> valid;
    for (const int index : monitorIndices) {
        if (index >= 0 && std::find(valid.begin(), valid.end(), index) == valid.end()) {
            valid.push_back(index);
        }
    }
    if (valid.size() < 2) {
        return;
    }
    monitors().setMergedGroup(valid);
    const MonitorConfig first = configFor(*std::min_element(valid.begin(), valid.end()));
    if (first.hasPath()) {
        m_currentPath = first.path;
        m_isVideo = first.isVideo();
        m_thumbnailUrl = first.thumbnailUrl;
        m_zoomLevel = first.zoom;
        m_offsetX = first.offsetX;
        m_offsetY = first.offsetY;
    }
    m_mode = kStretch;
    persistAndNotify();
}

QCoro::Task<> WallpaperService::sendMergedGroup(bool evenNeutral)
{
    QPointer<WallpaperService> self(this);
    const auto& group = monitors().mergedGroup();
    const QString path = m_currentPath.value_or(QString());
    if (!group || path.isEmpty()) {
        co_return;
    }
    const std::vector<int> members = group->monitorIndices;
    const bool video = m_isVideo;
    const double zoom = m_zoomLevel;
    const int offsetX = m_offsetX, offsetY = m_offsetY;
    // One wallpaper spanning the members, as the merge shows it: a layout would give every member its own copy.
    if (video) {
        auto sending = host().setVideoWallpaperForGroup(path, members, kStretch);
        co_await std::move(sending);
    } else {
        auto sending = host().setWallpaperForGroup(path, members, kStretch);
        co_await std::move(sending);
    }
    if (!self) {
        co_return;
    }
    if (evenNeutral || zoom != 1.0) {
        auto zooming = host().setWallpaperZoom(video, kStretch, path, zoom, members);
        co_await std::move(zooming);
        if (!self) {
            co_return;
        }
    }
    if (evenNeutral || offsetX != 0 || offsetY != 0) {
        auto moving = host().setWallpaperOffset(video, kStretch, offsetX, offsetY, path, members);
        co_await std::move(moving);
    }
}

void WallpaperService::unmerge()
{
    if (const auto& group = monitors().mergedGroup()) {
        for (const int index : group->monitorIndices) {
            const MonitorConfig* stored = m_monitorConfigs.find(index);
            if (stored && stored->mode == kStretch) {
                m_monitorConfigs.put(index, stored->copyWith({.zoom = 1.0, .mode = kFill, .offsetX = 0, .offsetY = 0}));
            }
        }
    }
    monitors().clearMergedGroup();
    m_mode = kFill;
    forgetGroupPlacement();
    persistAndNotify();
}

void WallpaperService::forgetGroupPlacement()
{
    // The zoom and offsets were the group's: the members now show their own, and a restart that found the globals
    // set would draw them over the whole desktop.
    m_zoomLevel = 1.0;
    m_offsetX = 0;
    m_offsetY = 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Start-up restore

bool WallpaperService::reconcile(const std::optional<SavedWallpaperState>& saved, const NativeWallpapers& native)
{
    if (!saved) {
        return false;
    }
    if (saved->isVideo) {
        return true;
    }
    for (const auto& [index, config] : saved->perMonitorConfigs) {
        if (config.isVideo() && config.hasPath()) {
            return true;
        }
    }
    if (saved->path && isHostBitmap(normalized(*saved->path))) {
        return !native.empty();
    }
    std::vector<QString> ours; // in the order found, without duplicates
    const auto addOurs = [&ours](const QString& path) {
        const QString key = normalized(path);
        if (std::find(ours.begin(), ours.end(), key) == ours.end()) {
            ours.push_back(key);
        }
    };
    if (saved->path && !saved->path->isEmpty()) {
        addOurs(*saved->path);
    }
    for (const auto& [index, config] : saved->perMonitorConfigs) {
        if (!config.isVideo() && config.hasPath()) {
            addOurs(config.path);
        }
    }
    if (ours.empty()) {
        return false;
    }
    for (const auto& [index, path] : native) {
        if (path.isEmpty()) {
            continue;
        }
        const QString key = normalized(path);
        if (std::find(ours.begin(), ours.end(), key) != ours.end() || isHostBitmap(key)) {
            return true;
        }
    }
    QStringList oursText(ours.begin(), ours.end());
    log(QStringLiteral("Reconciliação: nenhum dos nossos paths ({%1}) está no Windows (%2). Invalidando.")
            .arg(oursText.join(QStringLiteral(", ")), nativeText(native)));
    return false;
}

bool WallpaperService::needsPerMonitorLayout() const
{
    std::vector<const MonitorConfig*> withPath;
    for (const auto& [index, config] : m_monitorConfigs) {
        if (config.hasPath()) {
            withPath.push_back(&config);
        }
    }
    if (withPath.empty()) {
        return false;
    }
    // The desktop keeps only the plain picture: a monitor's own zoom or offsets must be drawn again.
    const auto placed = [](const MonitorConfig* config) {
        return config->zoom != 1.0 || config->offsetX != 0 || config->offsetY != 0;
    };
    if (withPath.size() == 1) {
        return withPath.front()->isVideo() || placed(withPath.front());
    }
    const MonitorConfig& first = *withPath.front();
    return std::any_of(withPath.begin(), withPath.end(), [&first, &placed](const MonitorConfig* config) {
        return config->path != first.path || config->type != first.type || config->isVideo() || placed(config);
    });
}

void WallpaperService::restoreConfigs(const SavedWallpaperState& saved)
{
    for (const auto& [index, config] : saved.perMonitorConfigs) {
        m_monitorConfigs.put(index, config);
    }
    if (saved.mergedConfig) {
        monitors().setMergedConfig(*saved.mergedConfig);
    }
}

void WallpaperService::restoreGlobals(const SavedWallpaperState& saved, bool keepPathAndMode)
{
    if (!keepPathAndMode) {
        m_currentPath = saved.path;
        m_isVideo = saved.isVideo;
        m_mode = saved.mode;
    }
    m_thumbnailUrl = saved.thumbnailUrl;
    m_offsetX = saved.offsetX;
    m_offsetY = saved.offsetY;
    m_videoSpeed = saved.videoSpeed;
    m_zoomLevel = saved.zoomLevel;
    m_volume = saved.volume;
    m_isMuted = saved.isMuted;
}

QCoro::Task<> WallpaperService::sendSound()
{
    QPointer<WallpaperService> self(this);
    if (m_monitorConfigs.empty()) {
        auto muting = host().setVideoMuted(m_isMuted);
        co_await std::move(muting);
        if (!self) {
            co_return;
        }
        auto volume = host().setVideoVolume(m_volume);
        co_await std::move(volume);
        co_return;
    }
    // A copy: a setter may replace the configs while a call is under way.
    const std::vector<MonitorConfig> configs = m_monitorConfigs.values();
    for (const auto& config : configs) {
        if (!config.isVideo()) {
            continue;
        }
        auto muting = host().setVideoMutedForMonitor(config.monitorIndex, config.isMuted);
        co_await std::move(muting);
        auto volume = host().setVideoVolumeForMonitor(config.monitorIndex, config.volume);
        co_await std::move(volume);
    }
}

QCoro::Task<bool> WallpaperService::restoredFileExists(QString path)
{
    bool present = false;
    try {
        auto checking = kit::fileExists(path);
        present = co_await std::move(checking);
    } catch (const std::exception&) {
        present = false;
    }
    if (!present) {
        log(QStringLiteral("Arquivo salvo não existe mais, não restaurado: ") + path);
    }
    co_return present;
}

QCoro::Task<std::vector<MonitorConfig>> WallpaperService::withExistingFiles(std::vector<MonitorConfig> configs)
{
    std::vector<MonitorConfig> present;
    for (auto& config : configs) {
        auto checking = restoredFileExists(config.path);
        if (co_await std::move(checking)) {
            present.push_back(std::move(config));
        }
    }
    co_return present;
}

void WallpaperService::adoptNativeBaseline(const NativeWallpapers& native)
{
    // Nothing is sent, so the desktop keeps its pictures; the state names them, or the home page would show
    // empty monitors over a desktop that shows pictures.
    const int count = monitors().monitorCount();
    std::vector<std::pair<int, QString>> shown;
    for (const auto& [index, path] : native) {
        if (!path.isEmpty() && index >= 0 && (count == 0 || index < count)) {
            shown.emplace_back(index, path);
        }
    }
    if (shown.empty()) {
        return;
    }
    const bool alike = std::all_of(shown.begin(), shown.end(), [&shown](const auto& entry) {
        return normalized(entry.second) == normalized(shown.front().second);
    });
    if (alike) {
        m_currentPath = shown.front().second;
        return;
    }
    for (const auto& [index, path] : shown) {
        m_monitorConfigs.put(index, freshConfig(index, false, path, kFill, QString()));
    }
}

QCoro::Task<> WallpaperService::restoreMergedGroup()
{
    QPointer<WallpaperService> self(this);
    // The monitors outside the group first, as one layout that keeps their zoom and offsets (a layout sent after
    // the group would stop its video); then the group as the merge sent it: one wallpaper spanning its members,
    // then zoom and offsets. A layout would give every member its own copy stretched to its own monitor.
    const auto group = monitors().mergedGroup();
    std::vector<MonitorConfig> outside = sendableConfigs();
    const int count = monitors().monitorCount();
    std::erase_if(outside, [&](const MonitorConfig& c) {
        return (group && group->contains(c.monitorIndex)) || (count > 0 && c.monitorIndex >= count);
    });
    auto filtering = withExistingFiles(std::move(outside));
    const std::vector<MonitorConfig> own = co_await std::move(filtering);
    if (!self) {
        co_return;
    }
    if (!own.empty()) {
        auto sending = host().applyPerMonitorLayout(own);
        co_await std::move(sending);
        if (!self) {
            co_return;
        }
    }
    const QString path = m_currentPath.value_or(QString());
    bool present = false;
    if (!path.isEmpty()) {
        auto checking = restoredFileExists(path);
        present = co_await std::move(checking);
        if (!self) {
            co_return;
        }
    }
    if (present) {
        try {
            auto sending = sendMergedGroup(false);
            co_await std::move(sending);
        } catch (const std::exception&) {
            // Logged by the client.
        }
    }
}

QCoro::Task<std::optional<std::vector<MonitorModel>>> WallpaperService::fetchMonitors()
{
    auto asking = host().getMonitors();
    std::optional<std::vector<MonitorModel>> list = co_await std::move(asking);
    if (list && list->empty()) {
        // A desk with no display at all (asleep, a remote session): like no answer, so the list and the merged
        // group survive it.
        log(QStringLiteral("getMonitors respondeu uma lista vazia; lista de monitores mantida."));
        co_return std::nullopt;
    }
    co_return list;
}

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
    if (!self) {
        co_return;
    }
    m_initializing = false;
    if (!error.isEmpty()) {
        log(QStringLiteral("Erro ao inicializar: ") + error);
    }
}

QCoro::Task<> WallpaperService::runInitialize()
{
    QPointer<WallpaperService> self(this);
    const auto gone = [&self] { return self.isNull(); };

    auto askingMonitors = fetchMonitors();
    auto list = co_await std::move(askingMonitors);
    if (gone()) {
        co_return;
    }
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
        log(QStringLiteral("O host perdeu os papéis de parede que mostrava (arquivo dele danificado). state.dat "
                           "mantido e restaurado."));
    }
    const bool valid = hostForgot || (native && reconcile(saved, *native));

    auto askingVideo = host().getVideoWallpaperState();
    const std::optional<VideoWallpaperState> video = co_await std::move(askingVideo);
    if (gone()) {
        co_return;
    }
    const VideoWallpaperState hostState = video.value_or(VideoWallpaperState{});

    if (hostState.active && !hostState.path.isEmpty()) {
        // The host kept its render windows while the module restarted: adopt what they show. "active" counts
        // image windows too, so the kind comes from the file.
        m_currentPath = hostState.path;
        m_isVideo = isVideoPath(hostState.path);
        m_mode = hostState.mode.isEmpty() ? kStretch : hostState.mode;
        if (valid && saved) {
            restoreGlobals(*saved, true);
            restoreConfigs(*saved);
        }
        auto speed = host().setVideoSpeed(m_videoSpeed);
        co_await std::move(speed);
        if (gone()) {
            co_return;
        }
        auto sound = sendSound();
        co_await std::move(sound);
        if (gone()) {
            co_return;
        }
        if (m_zoomLevel != 1.0) {
            auto zoom = host().setWallpaperZoom(true, m_mode, hostState.path, m_zoomLevel);
            co_await std::move(zoom);
            if (gone()) {
                co_return;
            }
        }
    } else if (!valid) {
        if (!native && saved) {
            // The desktop could not be asked; a passing failure must not cost the saved state.
            log(QStringLiteral("Reconciliação impossível (getRealNativeWallpapers falhou). state.dat mantido, "
                               "restauração ignorada."));
        } else {
            log(QStringLiteral("State invalidado pela reconciliação. Assumindo baseline nativo."));
            auto removing = removeState();
            co_await std::move(removing);
            if (gone()) {
                co_return;
            }
        }
        m_currentPath.reset();
        m_isVideo = false;
        m_thumbnailUrl.reset();
        m_mode = kFill;
        if (native) {
            adoptNativeBaseline(*native);
        }
    } else {
        restoreGlobals(*saved, false);
        restoreConfigs(*saved);
        const auto configs = m_monitorConfigs.values();
        const bool hasVideo = m_isVideo || std::any_of(configs.begin(), configs.end(), [](const MonitorConfig& c) {
                                  return c.isVideo() && c.hasPath();
                              });
        const bool simple = !needsPerMonitorLayout() && !monitors().hasMergedGroup() && !hasVideo;
        const QString path = m_currentPath.value_or(QString());
        if (simple && hostForgot && !path.isEmpty()) {
            // The desktop no longer holds the image itself.
            auto checking = restoredFileExists(path);
            const bool present = co_await std::move(checking);
            if (gone()) {
                co_return;
            }
            if (present) {
                try {
                    auto sending = host().setWallpaper(path, m_mode);
                    co_await std::move(sending);
                } catch (const std::exception&) {
                    // Logged by the client; the restore goes on.
                }
                if (gone()) {
                    co_return;
                }
            }
        }
        if (simple) {
            // Windows still shows the image itself; only what it cannot keep is sent.
            const bool offset = m_offsetX != 0 || m_offsetY != 0;
            const bool zoom = m_zoomLevel != 1.0;
            if (!path.isEmpty() && (offset || zoom)) {
                auto checking = restoredFileExists(path);
                const bool present = co_await std::move(checking);
                if (gone()) {
                    co_return;
                }
                if (present && offset) {
                    auto sending = host().setWallpaperOffset(false, m_mode, m_offsetX, m_offsetY, path);
                    co_await std::move(sending);
                    if (gone()) {
                        co_return;
                    }
                }
                if (present && zoom) {
                    auto sending = host().setWallpaperZoom(false, m_mode, path, m_zoomLevel);
                    co_await std::move(sending);
                    if (gone()) {
                        co_return;
                    }
                }
            }
        } else if (monitors().hasMergedGroup()) {
            log(QStringLiteral("Restaurando layout multi-monitor ou vídeo salvo."));
            auto restoring = restoreMergedGroup();
            co_await std::move(restoring);
            if (gone()) {
                co_return;
            }
        } else {
            log(QStringLiteral("Restaurando layout multi-monitor ou vídeo salvo."));
            auto filtering = withExistingFiles(sendableConfigs());
            const std::vector<MonitorConfig> layout = co_await std::move(filtering);
            if (gone()) {
                co_return;
            }
            if (m_monitorConfigs.empty() && m_isVideo && !path.isEmpty()) {
                // A global video saved without per-monitor configs: an empty layout would play nothing.
                auto checking = restoredFileExists(path);
                const bool present = co_await std::move(checking);
                if (gone()) {
                    co_return;
                }
                if (present) {
                    try {
                        auto sending = host().setVideoWallpaper(path, m_mode);
                        co_await std::move(sending);
                    } catch (const std::exception&) {
                        // Logged by the client; the restore goes on.
                    }
                    if (gone()) {
                        co_return;
                    }
                }
            } else {
                auto sending = host().applyPerMonitorLayout(layout);
                co_await std::move(sending);
                if (gone()) {
                    co_return;
                }
            }
        }
        auto speed = host().setVideoSpeed(m_videoSpeed);
        co_await std::move(speed);
        if (gone()) {
            co_return;
        }
        if (simple) {
            auto muting = host().setVideoMuted(m_isMuted);
            co_await std::move(muting);
            if (gone()) {
                co_return;
            }
            auto volume = host().setVideoVolume(m_volume);
            co_await std::move(volume);
        } else {
            auto sound = sendSound();
            co_await std::move(sound);
        }
        if (gone()) {
            co_return;
        }
    }

    m_initialized = true;
    host().setHostCallHandler([self](engine::MethodCall call) { return dispatchHostCall(self, std::move(call)); });
    emit changed();
}

// ---------------------------------------------------------------------------------------------------------------
// Display changes

namespace {

QCoro::Task<> dispatchHostCall(QPointer<WallpaperService> service, engine::MethodCall call)
{
    if (!service || call.method != channel_methods::kOnDisplayChanged) {
        co_return;
    }
    kit::logLine(QStringLiteral("[WallpaperService] Display change detected by native layer."));
    auto handling = service->handleDisplayChange();
    co_await std::move(handling);
}

} // namespace

QCoro::Task<> WallpaperService::onHostCall(engine::MethodCall call)
{
    auto dispatching = dispatchHostCall(QPointer<WallpaperService>(this), std::move(call));
    co_await std::move(dispatching);
}

QCoro::Task<> WallpaperService::handleDisplayChange()
{
    if (!m_initialized) {
        co_return;
    }
    QPointer<WallpaperService> self(this);
    const int before = monitors().monitorCount();
    std::optional<std::vector<MonitorModel>> list;
    try {
        auto asking = fetchMonitors();
        list = co_await std::move(asking);
    } catch (const std::exception& e) {
        if (self) {
            log(QStringLiteral("Erro ao re-fetch monitors: ") + kit::errorText(e));
        }
        co_return;
    }
    if (!self) {
        co_return;
    }
    if (list) {
        monitors().setMonitors(std::move(*list));
    }
    const int now = monitors().monitorCount();
    if (now == before) {
        log(QStringLiteral("Display change detectado mas contagem de monitores inalterada (%1).").arg(now));
        emit changed();
        co_return;
    }
    log(QStringLiteral("Topologia mudou: %1 → %2 monitores.").arg(before).arg(now));
    const int absent = static_cast<int>(std::count_if(m_monitorConfigs.begin(), m_monitorConfigs.end(),
                                                      [now](const auto& entry) { return entry.first >= now; }));
    if (absent > 0) {
        log(QStringLiteral("%1 config(s) preservado(s) de monitores ausentes.").arg(absent));
    }
    if (const auto& group = monitors().mergedGroup()) {
        const bool outside = std::any_of(group->monitorIndices.begin(), group->monitorIndices.end(),
                                         [now](int index) { return index >= now; });
        if (outside || now < group->size()) {
            log(QStringLiteral("Merge config invalidado: índices %1 incompatíveis com %2 monitores.")
                    .arg(group->indicesText())
                    .arg(now));
            monitors().clearMergedGroup();
            if (m_mode == kStretch) {
                m_mode = kFill;
            }
            forgetGroupPlacement();
        }
    }
    if (monitors().hasMergedGroup()) {
        // The layout sets the monitors outside the group and stops what played on a monitor now gone; it gives
        // each member a copy of its own, so the group then spans its members again.
        auto reapplying = reapplyLayout();
        co_await std::move(reapplying);
        if (!self) {
            co_return;
        }
        auto spanning = sendMergedGroup(false);
        co_await std::move(spanning);
    } else if (now == 1) {
        auto reapplying = reapplySingleMonitor();
        co_await std::move(reapplying);
    } else {
        auto reapplying = reapplyLayout();
        co_await std::move(reapplying);
    }
    if (!self) {
        co_return;
    }
    auto persisting = persistState();
    co_await std::move(persisting);
    if (!self) {
        co_return;
    }
    emit changed();
}

QCoro::Task<> WallpaperService::reapplyLayout()
{
    const int count = monitors().monitorCount();
    std::vector<MonitorConfig> present;
    for (const auto& [index, config] : m_monitorConfigs) {
        if (index < count && config.hasPath() && config.type != MonitorConfig::kTypeNone) {
            present.push_back(config);
        }
    }
    if (present.empty()) {
        co_return;
    }
    const bool anyVideo =
        std::any_of(present.begin(), present.end(), [](const MonitorConfig& config) { return config.isVideo(); });
    if (anyVideo || present.size() >= 2) {
        auto sending = host().applyPerMonitorLayout(present);
        co_await std::move(sending);
        co_return;
    }
    const MonitorConfig only = present.front();
    auto sending = host().setStaticWallpaperForMonitor(only.path, only.monitorIndex, only.mode);
    co_await std::move(sending);
}

QCoro::Task<> WallpaperService::reapplySingleMonitor()
{
    QPointer<WallpaperService> self(this);
    const MonitorConfig* stored = m_monitorConfigs.find(0);
    const bool fromConfig = stored && stored->hasPath();
    const QString path = fromConfig ? stored->path : m_currentPath.value_or(QString());
    const bool video = fromConfig ? stored->isVideo() : m_isVideo;
    const QString mode = (!stored || stored->mode == kStretch) ? kFill : stored->mode;
    if (path.isEmpty()) {
        co_return;
    }
    if (video) {
        auto sending = host().setVideoWallpaper(path, mode);
        co_await std::move(sending);
    } else {
        auto sending = host().setWallpaper(path, mode);
        co_await std::move(sending);
    }
    if (self) {
        m_mode = mode;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Setters

namespace {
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
    m_zoomLevel = std::clamp(zoom, kMinZoom, kMaxZoom);
    persistAndNotify();
}

QCoro::Task<> WallpaperService::setModeAndApply(QString mode)
{
    QPointer<WallpaperService> self(this);
    setMode(mode);
    const QString path = m_currentPath.value_or(QString());
    if (path.isEmpty()) {
        co_return;
    }
    if (monitors().hasMergedGroup()) {
        // A group has one mode, its span, and the desktop-wide calls below would reach the monitors outside it.
        if (!m_isVideo) {
            try {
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
    if (mode != kStretch) {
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
