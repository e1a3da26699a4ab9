#pragma once

#include "engine/api/binary_messenger.h"
#include "engine/api/method_call.h"
#include "engine/api/method_result.h"
#include "kit/core/failure.h"
#include "kit/core/singleton.h"
#include "workspace/monitor_config.h"
#include "workspace/monitor_model.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace engine {
class MethodChannel;
}

namespace app::workspace {

// A failed call on "wallpaper/channel": the host's error reply, a method it does not implement, no channel, or
// no reply within the time-out. The message reads like "ERROR: No image path provided".
class ChannelCallError : public kit::Failure {
public:
    enum class Kind { ErrorReply, NotImplemented, NoChannel, NoReply };

    ChannelCallError(Kind kind, const QString& message) : kit::Failure(message), m_kind(kind) { }
    [[nodiscard]] Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// What "getVideoWallpaperState" reports: whether render windows exist (image windows included), and the first
// one's path and mode. Missing or null keys read as false and empty texts.
struct VideoWallpaperState {
    bool active = false;
    QString path;
    QString mode;
};

// What Windows (or the live desktop) shows per monitor, in the order the host listed it. A null path is empty.
using NativeWallpapers = std::vector<std::pair<int, QString>>;

// What "getRealNativeWallpapers" told: the pictures (none: the call failed), or that the host forgot what it
// showed before, so that its answer says nothing about what the user set.
struct NativeWallpapersReply {
    std::optional<NativeWallpapers> wallpapers;
    bool hostForgot = false;
};

// The UI module's only caller of "wallpaper/channel". No wallpaper state: one asynchronous operation per host
// method, each building its argument map (integers as int32, reals as double) and handling the reply. Every
// failure is logged "[NativeDesktopService] Erro em <method>: <error>"; the four calls that set a wallpaper and
// setLaunchOnStartup then raise ChannelCallError to the caller, every other changing call completes normally,
// and the queries give their fallback. The host always answers at once; a call it leaves unanswered fails after replyTimeout().
// UI thread only.
class NativeDesktopService : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDefaultReplyTimeout{60000};

    // Handles one call from the host; raising answers the call with an error.
    using HostCallHandler = std::function<QCoro::Task<>(engine::MethodCall call)>;

    static NativeDesktopService& instance();
    ~NativeDesktopService() override;

    // Opens "wallpaper/channel" on the module's end of the messenger (which must outlive it), and gives the
    // settings their launch-on-start-up port. Until then every call fails with ChannelCallError::NoChannel.
    void attach(engine::BinaryMessenger& messenger);
    void detach();
    [[nodiscard]] bool isAttached() const;

    // Installs the handler of calls from the host (an empty one removes it). Calls that arrive while none is
    // installed are answered "not implemented".
    void setHostCallHandler(HostCallHandler handler);
    [[nodiscard]] bool hasHostCallHandler() const { return static_cast<bool>(m_hostCallHandler); }

    void setReplyTimeout(std::chrono::milliseconds timeout) { m_replyTimeout = timeout; }
    [[nodiscard]] std::chrono::milliseconds replyTimeout() const { return m_replyTimeout; }

    // Wallpaper-setting calls: raise ChannelCallError after logging.
    QCoro::Task<> setWallpaper(QString path, QString mode);
    QCoro::Task<> setVideoWallpaper(QString path, QString mode);
    QCoro::Task<> setStaticWallpaperForMonitor(QString path, int monitorIndex, QString mode);
    QCoro::Task<> setVideoWallpaperForMonitor(QString path, int monitorIndex, QString mode);
    // One video spanning a merged group: the first index and the whole group in one call.
    QCoro::Task<> setVideoWallpaperForGroup(QString path, std::vector<int> monitorIndices, QString mode);
    // One picture spanning a merged group only, the other monitors keeping what they show.
    QCoro::Task<> setWallpaperForGroup(QString path, std::vector<int> monitorIndices, QString mode);

    // Other changing calls: a failure is logged only.
    QCoro::Task<> setVideoWallpaperMode(QString mode);
    QCoro::Task<> setWallpaperMode(QString mode);
    QCoro::Task<> applyPerMonitorLayout(std::vector<MonitorConfig> layout);
    // A merged group names its members: the change is made over them only.
    QCoro::Task<> setWallpaperZoom(bool isVideo, QString mode, QString path, double zoom,
                                   std::vector<int> monitorIndices = {});
    QCoro::Task<> setWallpaperOffset(bool isVideo, QString mode, int offsetX, int offsetY, QString path,
                                     std::vector<int> monitorIndices = {});
    QCoro::Task<> setVideoSpeed(double speed);
    QCoro::Task<> setVideoMuted(bool muted);
    // The volume is sent clamped to 0.0 to 1.0.
    QCoro::Task<> setVideoVolume(double volume);
    QCoro::Task<> setVideoMutedForMonitor(int monitorIndex, bool muted);
    QCoro::Task<> setVideoVolumeForMonitor(int monitorIndex, double volume);
    // Raises ChannelCallError after logging: the settings must know the entry was not changed.
    QCoro::Task<> setLaunchOnStartup(bool enable);

    // Queries. No value: the call failed (logged) or the host replied null. A reply of the wrong shape (no map,
    // a key of another kind) raises kit::Failure: the caller decides what that means.
    QCoro::Task<std::optional<VideoWallpaperState>> getVideoWallpaperState();
    QCoro::Task<std::optional<std::vector<MonitorModel>>> getMonitors();
    // No value: the call failed or its reply could not be read (both logged); an empty list when the host replied
    // null. Keys must be integers and values texts or null.
    QCoro::Task<std::optional<NativeWallpapers>> getRealNativeWallpapers();
    // The same, telling a host that forgot its pictures from any other failure (which is logged; that one is not).
    QCoro::Task<NativeWallpapersReply> readNativeWallpapers();

private:
    friend NativeDesktopService& app::kit::singleton<NativeDesktopService>();
    NativeDesktopService();

    // The reply's result; raises ChannelCallError for anything but a success.
    QCoro::Task<engine::Value> call(const char* method, engine::Value arguments);
    // call(), logging a failure and raising it again.
    QCoro::Task<engine::Value> callLogged(const char* method, engine::Value arguments);
    // call(), logging a failure and completing normally.
    QCoro::Task<> callLoggedOnly(const char* method, engine::Value arguments);

    void onHostCall(const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result);

    std::unique_ptr<engine::MethodChannel> m_channel;
    HostCallHandler m_hostCallHandler;
    std::chrono::milliseconds m_replyTimeout = kDefaultReplyTimeout;
};

} // namespace app::workspace
