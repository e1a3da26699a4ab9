/*
 * Carries calls both ways between the UI module and the host over one method channel. Each
 * outgoing operation packs its arguments into a value map and sends it down through
 * callLoggedOnly() or callLogged() to call(), which suspends the coroutine until the reply
 * callback or a timer wakes it. Incoming calls go through onHostCall() to the installed handler,
 * whose outcome becomes the answer. attach() has to run first, since call() raises when there is
 * no channel. The two queries that can raise on a malformed reply check its shape after their try
 * block, while readNativeWallpapers() turns such failures into a result.
 */
#include "workspace/native_desktop_service.h"

#include "engine/api/method_channel.h"
#include "kit/core/log.h"
#include "services/settings/launch_at_startup_port.h"
#include "services/settings/settings_controller.h"
#include "workspace/wallpaper_channel_methods.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <coroutine>
#include <limits>

namespace app::workspace {

namespace methods = channel_methods;
namespace key = channel_methods::key;

namespace {

// One call waiting for its reply or its time-out, whichever comes first.
struct PendingCall {
    // At most one of reply and timedOut is ever set, because both wake-up paths test done() before
    // they write. call() relies on this when it dereferences the reply after ruling out the
    // time-out.
    std::optional<engine::MethodReply> reply;
    bool timedOut = false;
    // Null until the coroutine really suspends. A reply delivered while invoke() is still running
    // therefore finds no waiter, resume() does nothing, and await_ready() lets the coroutine run
    // straight on.
    std::coroutine_handle<> waiter;

    [[nodiscard]] bool done() const { return reply.has_value() || timedOut; }
    void resume()
    {
        // The handle is cleared before it is resumed, so a second resume() cannot enter a
        // coroutine that has moved on or finished.
        if (auto handle = std::exchange(waiter, nullptr)) {
            handle.resume();
        }
    }
};

// Suspends call() until its PendingCall is done. It yields no value: call() looks at the shared
// state itself to learn whether a reply or the time-out woke it.
struct PendingAwaiter {
    std::shared_ptr<PendingCall> pending;

    bool await_ready() const noexcept { return pending->done(); }
    void await_suspend(std::coroutine_handle<> handle) noexcept { pending->waiter = handle; }
    void await_resume() const noexcept { }
};

// The settings reach the host's launch-at-sign-in entry through the channel client.
class ChannelLaunchPort final : public services::LaunchAtStartupPort {
public:
    // Turns a failed channel call into a kit::Failure carrying just the message. The kind is lost
    // on the way, so whoever calls through the port has the text alone to go by.
    QCoro::Task<> setLaunchOnStartup(bool enable) override
    {
        try {
            auto sending = NativeDesktopService::instance().setLaunchOnStartup(enable);
            co_await std::move(sending);
        } catch (const ChannelCallError& e) {
            // The host's own text, without the reply's code in front.
            QString message = e.message();
            // Cuts at the first ": ", which call() puts between code and text. "ERROR: No image
            // path provided" splits at 5 and mid(7) leaves "No image path provided"; later colons
            // in the host's text survive. The other kinds carry no code, so their message passes
            // whole.
            const qsizetype split = message.indexOf(QStringLiteral(": "));
            if (e.kind() == ChannelCallError::Kind::ErrorReply && split >= 0) {
                message = message.mid(split + 2);
            }
            throw kit::Failure(message);
        }
    }
};

std::string utf8(const QString& text)
{
    return text.toStdString();
}

// Keeps order and duplicates; an empty vector gives an empty list, not a null value.
engine::ValueList indexList(const std::vector<int>& indices)
{
    engine::ValueList list;
    for (const int index : indices) {
        list.emplace_back(std::int32_t{index});
    }
    return list;
}

QString valueText(const engine::Value& value)
{
    return QString::fromStdString(engine::debugString(value));
}

// Accepts either integer width, as long as the number fits an int: an int64 of 5 gives 5, an int64
// of 2147483648 gives no value. Reals, texts and null give no value too, so the caller can report
// the original value.
std::optional<int> integerValue(const engine::Value& value)
{
    if (const auto* small = value.getIf<std::int32_t>()) {
        return *small;
    }
    if (const auto* large = value.getIf<std::int64_t>();
        large && *large >= std::numeric_limits<int>::min() && *large <= std::numeric_limits<int>::max()) {
        return static_cast<int>(*large);
    }
    return std::nullopt;
}

// Limits a volume to 0.0 to 1.0: -0.2 becomes 0.0, 0.35 stays, 1.7 becomes 1.0. The first test is
// negated because any comparison with NaN is false; written as volume < 0.0 it would let NaN
// through, and std::min would then return it unchanged.
double clampVolume(double volume)
{
    // A NaN is sent as 0: the host would otherwise take it for its own default.
    if (!(volume >= 0.0)) {
        return 0.0;
    }
    return std::min(volume, 1.0);
}

// Runs the handler and answers the host once it has finished. All parameters are taken by value,
// so the coroutine frame owns them: the handler may suspend long after onHostCall() has returned,
// and setHostCallHandler() may replace the installed one in the meantime. The call to the handler
// stands inside the try, so one that throws before returning a task is answered with an error as
// well.
QCoro::Task<> answerHostCall(NativeDesktopService::HostCallHandler handler, engine::MethodCall call,
                             std::unique_ptr<engine::MethodResult> result)
{
    try {
        auto handling = handler(std::move(call));
        co_await std::move(handling);
        result->success();
    } catch (const std::exception& e) {
        result->error("ERROR", utf8(kit::errorText(e)));
    }
}

} // namespace

NativeDesktopService& NativeDesktopService::instance()
{
    return kit::singleton<NativeDesktopService>();
}

NativeDesktopService::NativeDesktopService() = default;

NativeDesktopService::~NativeDesktopService() = default;

// The channel's callback captures this, which the singleton outlives. The port given to the
// settings holds no pointer to the service or channel; it looks up the instance on each use.
void NativeDesktopService::attach(engine::BinaryMessenger& messenger)
{
    m_channel = std::make_unique<engine::MethodChannel>(messenger, methods::kChannelName);
    m_channel->setHandler([this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
        onHostCall(call, std::move(result));
    });
    services::SettingsController::instance().setLaunchAtStartupPort(std::make_shared<ChannelLaunchPort>());
}

// Unhooks the handler before the channel goes, and does nothing when called twice. Calls still
// waiting are not cancelled: their timers end them with NoReply if no reply comes. The settings
// keep their port, and a change made through it now fails with "no channel to the host".
void NativeDesktopService::detach()
{
    if (m_channel) {
        m_channel->setHandler({});
    }
    m_channel.reset();
}

bool NativeDesktopService::isAttached() const
{
    return static_cast<bool>(m_channel);
}

void NativeDesktopService::setHostCallHandler(HostCallHandler handler)
{
    m_hostCallHandler = std::move(handler);
}

// Every call gets an answer path: "not implemented" without a handler, otherwise result moves into
// answerHostCall(), which completes on its own after this method returns.
void NativeDesktopService::onHostCall(const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result)
{
    if (!m_hostCallHandler) {
        result->notImplemented();
        return;
    }
    answerHostCall(m_hostCallHandler, call, std::move(result));
}

// Sends one call and turns the four ways it can end into a value or a ChannelCallError. It logs
// nothing, which leaves callers free to decide what deserves a log line.
QCoro::Task<engine::Value> NativeDesktopService::call(const char* method, engine::Value arguments)
{
    if (!m_channel) {
        throw ChannelCallError(ChannelCallError::Kind::NoChannel, QStringLiteral("no channel to the host"));
    }
    // Shared by this coroutine's frame and the reply callback, so a reply that comes after the
    // time-out still finds valid state to test, even though the coroutine is gone.
    auto pending = std::make_shared<PendingCall>();
    m_channel->invoke(method, arguments, [pending](engine::MethodReply reply) {
        if (pending->done()) {
            return; // came after the time-out
        }
        pending->reply = std::move(reply);
        pending->resume();
    });
    // Read once per call: a later setReplyTimeout() affects new calls, and the error text below
    // names the limit that really applied.
    const auto timeout = m_replyTimeout;
    // The weak pointer lets a finished call be freed at once instead of being held until its timer
    // fires. The application object as context drops the timer's callback if the application is
    // destroyed first.
    QTimer::singleShot(timeout, QCoreApplication::instance(), [weak = std::weak_ptr<PendingCall>(pending)] {
        const auto waiting = weak.lock();
        if (!waiting || waiting->done()) {
            return;
        }
        waiting->timedOut = true;
        waiting->resume();
    });
    PendingAwaiter awaiter{pending};
    co_await awaiter;

    // The coroutine continues when done() is true, so without a time-out the reply is certain to
    // be there.
    if (pending->timedOut) {
        throw ChannelCallError(ChannelCallError::Kind::NoReply,
                               QStringLiteral("no reply from the host within %1 ms").arg(timeout.count()));
    }
    engine::MethodReply reply = std::move(*pending->reply);
    switch (reply.kind) {
    case engine::MethodReply::Kind::Success:
        co_return std::move(reply.result);
    case engine::MethodReply::Kind::Error:
        // The "code: message" layout is relied on elsewhere: ChannelLaunchPort strips the code at
        // the first ": ", and readNativeWallpapers() compares the start of the message with a
        // known code.
        throw ChannelCallError(ChannelCallError::Kind::ErrorReply,
                               QString::fromStdString(reply.error.code) + QStringLiteral(": ") +
                                   QString::fromStdString(reply.error.message));
    case engine::MethodReply::Kind::NotImplemented:
        break;
    }
    throw ChannelCallError(ChannelCallError::Kind::NotImplemented, QStringLiteral("not implemented"));
}

// The bare throw re-raises the same exception object, so callers still receive a ChannelCallError
// and can read its kind().
QCoro::Task<engine::Value> NativeDesktopService::callLogged(const char* method, engine::Value arguments)
{
    try {
        auto calling = call(method, std::move(arguments));
        engine::Value result = co_await std::move(calling);
        co_return result;
    } catch (const std::exception& e) {
        kit::logLine(
            QStringLiteral("[NativeDesktopService] Erro em %1: %2").arg(QLatin1String(method), kit::errorText(e)));
        throw;
    }
}

QCoro::Task<> NativeDesktopService::callLoggedOnly(const char* method, engine::Value arguments)
{
    try {
        auto calling = callLogged(method, std::move(arguments));
        co_await std::move(calling);
    } catch (const std::exception&) {
        // Logged by callLogged; these calls never fail their caller.
    }
}

// The host's result value is dropped; finishing without an exception is the sign of success.
QCoro::Task<> NativeDesktopService::setWallpaper(QString path, QString mode)
{
    auto calling =
        callLogged(methods::kSetWallpaper, engine::ValueMap{{key::kPath, utf8(path)}, {key::kMode, utf8(mode)}});
    co_await std::move(calling);
}

QCoro::Task<> NativeDesktopService::setVideoWallpaper(QString path, QString mode)
{
    auto calling =
        callLogged(methods::kSetVideoWallpaper, engine::ValueMap{{key::kPath, utf8(path)}, {key::kMode, utf8(mode)}});
    co_await std::move(calling);
}

// The index goes out as given, without a range check here.
QCoro::Task<> NativeDesktopService::setStaticWallpaperForMonitor(QString path, int monitorIndex, QString mode)
{
    auto calling = callLogged(methods::kSetStaticWallpaperForMonitor,
                              engine::ValueMap{{key::kPath, utf8(path)},
                                               {key::kMonitorIndex, std::int32_t{monitorIndex}},
                                               {key::kMode, utf8(mode)}});
    co_await std::move(calling);
}

QCoro::Task<> NativeDesktopService::setVideoWallpaperForMonitor(QString path, int monitorIndex, QString mode)
{
    auto calling = callLogged(methods::kSetVideoWallpaperForMonitor,
                              engine::ValueMap{{key::kPath, utf8(path)},
                                               {key::kMonitorIndex, std::int32_t{monitorIndex}},
                                               {key::kMode, utf8(mode)}});
    co_await std::move(calling);
}

// Uses the same host method as setVideoWallpaperForMonitor(); the added index list marks the
// group. Indices {2, 3} send 2 as the single index and [2, 3] as the list, while an empty group
// sends -1 and an empty list.
QCoro::Task<> NativeDesktopService::setVideoWallpaperForGroup(QString path, std::vector<int> monitorIndices,
                                                              QString mode)
{
    const std::int32_t first = monitorIndices.empty() ? -1 : monitorIndices.front();
    auto calling = callLogged(methods::kSetVideoWallpaperForMonitor,
                              engine::ValueMap{{key::kPath, utf8(path)},
                                               {key::kMonitorIndex, first},
                                               {key::kMonitorIndices, indexList(monitorIndices)},
                                               {key::kMode, utf8(mode)}});
    co_await std::move(calling);
}

// The same host method as setWallpaper(), with the index list added. The list is sent even when
// empty, unlike in the zoom and offset calls.
QCoro::Task<> NativeDesktopService::setWallpaperForGroup(QString path, std::vector<int> monitorIndices, QString mode)
{
    auto calling = callLogged(methods::kSetWallpaper,
                              engine::ValueMap{{key::kPath, utf8(path)},
                                               {key::kMode, utf8(mode)},
                                               {key::kMonitorIndices, indexList(monitorIndices)}});
    co_await std::move(calling);
}

QCoro::Task<> NativeDesktopService::setVideoWallpaperMode(QString mode)
{
    auto calling = callLoggedOnly(methods::kSetVideoWallpaperMode, engine::ValueMap{{key::kMode, utf8(mode)}});
    co_await std::move(calling);
}

QCoro::Task<> NativeDesktopService::setWallpaperMode(QString mode)
{
    auto calling = callLoggedOnly(methods::kSetWallpaperMode, engine::ValueMap{{key::kMode, utf8(mode)}});
    co_await std::move(calling);
}

// Entries keep the order of the layout, and an empty layout is still sent, as an empty list.
QCoro::Task<> NativeDesktopService::applyPerMonitorLayout(std::vector<MonitorConfig> layout)
{
    engine::ValueList entries;
    entries.reserve(layout.size());
    for (const auto& config : layout) {
        entries.push_back(config.toChannelValue());
    }
    auto calling =
        callLoggedOnly(methods::kApplyPerMonitorLayout, engine::ValueMap{{key::kLayout, std::move(entries)}});
    co_await std::move(calling);
}

QCoro::Task<> NativeDesktopService::setWallpaperZoom(bool isVideo, QString mode, QString path, double zoom,
                                                     std::vector<int> monitorIndices)
{
    engine::ValueMap arguments{
        {key::kZoom, zoom}, {key::kPath, utf8(path)}, {key::kMode, utf8(mode)}, {key::kIsVideo, isVideo}};
    // Without a group the key is left out altogether instead of being sent as an empty list, so
    // the host can tell "no group named" by its absence. The zoom itself is sent unclamped.
    if (!monitorIndices.empty()) {
        arguments.set(key::kMonitorIndices, indexList(monitorIndices));
    }
    auto calling = callLoggedOnly(methods::kSetWallpaperZoom, std::move(arguments));
    co_await std::move(calling);
}

QCoro::Task<> NativeDesktopService::setWallpaperOffset(bool isVideo, QString mode, int offsetX, int offsetY,
                                                       QString path, std::vector<int> monitorIndices)
{
    engine::ValueMap arguments{{key::kOffsetX, std::int32_t{offsetX}},
                               {key::kOffsetY, std::int32_t{offsetY}},
                               {key::kPath, utf8(path)},
                               {key::kMode, utf8(mode)},
                               {key::kIsVideo, isVideo}};
    // Same rule as for the zoom: the key is present for a group and absent otherwise.
    if (!monitorIndices.empty()) {
        arguments.set(key::kMonitorIndices, indexList(monitorIndices));
    }
    auto calling = callLoggedOnly(methods::kSetWallpaperOffset, std::move(arguments));
    co_await std::move(calling);
}

QCoro::Task<> NativeDesktopService::setVideoSpeed(double speed)
{
    auto calling = callLoggedOnly(methods::kSetVideoSpeed, engine::ValueMap{{key::kSpeed, speed}});
    co_await std::move(calling);
}

QCoro::Task<> NativeDesktopService::setVideoMuted(bool muted)
{
    auto calling = callLoggedOnly(methods::kSetVideoMuted, engine::ValueMap{{key::kMuted, muted}});
    co_await std::move(calling);
}

// Out-of-range input is corrected, not refused: 1.3 goes out as 1.0.
QCoro::Task<> NativeDesktopService::setVideoVolume(double volume)
{
    auto calling = callLoggedOnly(methods::kSetVideoVolume, engine::ValueMap{{key::kVolume, clampVolume(volume)}});
    co_await std::move(calling);
}

QCoro::Task<> NativeDesktopService::setVideoMutedForMonitor(int monitorIndex, bool muted)
{
    auto calling =
        callLoggedOnly(methods::kSetVideoMutedForMonitor,
                       engine::ValueMap{{key::kMonitorIndex, std::int32_t{monitorIndex}}, {key::kMuted, muted}});
    co_await std::move(calling);
}

QCoro::Task<> NativeDesktopService::setVideoVolumeForMonitor(int monitorIndex, double volume)
{
    auto calling = callLoggedOnly(
        methods::kSetVideoVolumeForMonitor,
        engine::ValueMap{{key::kMonitorIndex, std::int32_t{monitorIndex}}, {key::kVolume, clampVolume(volume)}});
    co_await std::move(calling);
}

// Uses callLogged() so that the failure reaches ChannelLaunchPort, which rewords it for the
// settings.
QCoro::Task<> NativeDesktopService::setLaunchOnStartup(bool enable)
{
    auto calling = callLogged(methods::kSetLaunchOnStartup, engine::ValueMap{{key::kEnable, enable}});
    co_await std::move(calling);
}

// Just the call sits in the try block. A failed call is logged and becomes no value, whereas a
// malformed reply raises further down, outside the try, and so reaches the caller without a log
// line from here.
QCoro::Task<std::optional<VideoWallpaperState>> NativeDesktopService::getVideoWallpaperState()
{
    engine::Value reply;
    try {
        auto calling = callLogged(methods::kGetVideoWallpaperState, engine::Value());
        reply = co_await std::move(calling);
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
    if (reply.isNull()) {
        co_return std::nullopt;
    }
    const auto* map = reply.getIf<engine::ValueMap>();
    if (!map) {
        throw kit::Failure(QStringLiteral("getVideoWallpaperState replied no map: ") + valueText(reply));
    }
    VideoWallpaperState state;
    // A missing or null key keeps the default false; a value of another kind raises instead of
    // being read as false.
    if (const auto* active = map->find(std::string_view(key::kActive)); active && !active->isNull()) {
        const auto* flag = active->getIf<bool>();
        if (!flag) {
            throw kit::Failure(QStringLiteral("getVideoWallpaperState: \"active\" is no bool: ") + valueText(*active));
        }
        state.active = *flag;
    }
    // Both text keys follow one rule, each paired with the field it fills: missing or null leaves
    // the field empty, anything but text raises.
    for (auto [key, target] :
         {std::pair{methods::key::kPath, &state.path}, std::pair{methods::key::kMode, &state.mode}}) {
        const auto* value = map->find(std::string_view(key));
        if (!value || value->isNull()) {
            continue;
        }
        const auto* text = value->getIf<std::string>();
        if (!text) {
            throw kit::Failure(QStringLiteral("getVideoWallpaperState: \"%1\" is no text: %2")
                                   .arg(QLatin1String(key), valueText(*value)));
        }
        *target = QString::fromStdString(*text);
    }
    co_return state;
}

// Splits failures as getVideoWallpaperState() does. An empty list from the host gives an engaged
// but empty vector, distinct from no value, and one bad entry fails the whole reply.
QCoro::Task<std::optional<std::vector<MonitorModel>>> NativeDesktopService::getMonitors()
{
    engine::Value reply;
    try {
        auto calling = callLogged(methods::kGetMonitors, engine::Value());
        reply = co_await std::move(calling);
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
    if (reply.isNull()) {
        co_return std::nullopt;
    }
    const auto* list = reply.getIf<engine::ValueList>();
    if (!list) {
        throw kit::Failure(QStringLiteral("getMonitors replied no list: ") + valueText(reply));
    }
    co_return MonitorModel::fromEntries(*list);
}

// Drops the hostForgot flag, so a host that forgot its pictures looks here like any failed call.
// Use readNativeWallpapers() where the difference matters.
QCoro::Task<std::optional<NativeWallpapers>> NativeDesktopService::getRealNativeWallpapers()
{
    auto reading = readNativeWallpapers();
    NativeWallpapersReply reply = co_await std::move(reading);
    co_return std::move(reply.wallpapers);
}

// Goes to call() directly, because callLogged() would log the "forgot" reply before it could be
// recognised. The shape checks sit inside the try, so a malformed reply is logged and returned as
// a failure instead of raising as in the other queries.
QCoro::Task<NativeWallpapersReply> NativeDesktopService::readNativeWallpapers()
{
    try {
        auto calling = call(methods::kGetRealNativeWallpapers, engine::Value());
        const engine::Value reply = co_await std::move(calling);
        NativeWallpapers wallpapers;
        if (reply.isNull()) {
            co_return NativeWallpapersReply{wallpapers};
        }
        const auto* map = reply.getIf<engine::ValueMap>();
        if (!map) {
            throw kit::Failure(QStringLiteral("the reply is no map: ") + valueText(reply));
        }
        // One unreadable key or path discards the whole reply, so callers never get a partial
        // list. A null path keeps its entry: {0: "a.jpg", 1: null} becomes (0, "a.jpg") and (1,
        // "").
        for (const auto& [key, value] : *map) {
            const auto index = integerValue(key);
            if (!index) {
                throw kit::Failure(QStringLiteral("a key is no integer: ") + valueText(key));
            }
            QString path;
            if (const auto* text = value.getIf<std::string>()) {
                path = QString::fromStdString(*text);
            } else if (!value.isNull()) {
                throw kit::Failure(
                    QStringLiteral("the path of monitor %1 is no text: %2").arg(*index).arg(valueText(value)));
            }
            wallpapers.emplace_back(*index, path);
        }
        co_return NativeWallpapersReply{std::move(wallpapers)};
    } catch (const ChannelCallError& e) {
        // This handler must stand before the std::exception one, which would also match. Including
        // ": " in the prefix keeps a longer code that merely begins the same way from matching.
        if (e.kind() == ChannelCallError::Kind::ErrorReply &&
            e.message().startsWith(QLatin1String(methods::kDesktopForgotErrorCode) + QStringLiteral(": "))) {
            co_return NativeWallpapersReply{std::nullopt, true};
        }
        kit::logLine(QStringLiteral("[NativeDesktopService] Erro em %1: %2")
                         .arg(QLatin1String(methods::kGetRealNativeWallpapers), kit::errorText(e)));
    } catch (const std::exception& e) {
        kit::logLine(QStringLiteral("[NativeDesktopService] Erro em %1: %2")
                         .arg(QLatin1String(methods::kGetRealNativeWallpapers), kit::errorText(e)));
    }
    // Reached after either log line: no pictures and hostForgot false, which callers read as an
    // ordinary failure.
    co_return NativeWallpapersReply{};
}

} // namespace app::workspace
