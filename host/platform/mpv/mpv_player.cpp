#include "host/platform/mpv/mpv_player.h"

#include <cmath>
#include "host/platform/mpv/mpv_library.h"

namespace host::platform::mpv {

namespace {

constexpr std::uint64_t kEofReachedReply = 1;

} // namespace

MpvPlayer::MpvPlayer(Config config) : m_sink(std::move(config.sink)), m_mpv(MpvLibrary::get())
{
    if (!m_mpv)
        return;
    mpv_handle* handle = m_mpv->create();
    if (!handle)
        return;
    const bool drawNowhere = config.headless || config.nativeWindow == 0;
    const std::pair<const char*, std::string> options[] = {
        {"config", "no"},          {"terminal", "no"},       {"load-scripts", "no"}, {"ytdl", "no"},
        {"osc", "no"},             {"input-default-bindings", "no"},                  {"input-vo-keyboard", "no"},
        {"idle", "yes"},           {"pause", "yes"},         {"keep-open", "yes"},   {"keepaspect", "no"},
        {"audio-display", "no"},   {"hwdec", "no"},
        {"vo", drawNowhere ? "null" : "gpu"},
        {"ao", config.headless ? "null" : "auto"},
    };
    bool ok = true;
    for (const auto& [name, value] : options)
        ok = ok && m_mpv->setOptionString(handle, name, value.c_str()) >= 0;
    if (ok && !drawNowhere) {
        std::int64_t wid = config.nativeWindow;
        ok = m_mpv->setOption(handle, "wid", MPV_FORMAT_INT64, &wid) >= 0;
    }
    for (const auto& [name, value] : config.extraOptions)
        ok = ok && m_mpv->setOptionString(handle, name.c_str(), value.c_str()) >= 0;
    if (!ok || m_mpv->initialize(handle) < 0) {
        m_mpv->terminateDestroy(handle);
        return;
    }
    m_mpv->observeProperty(handle, kEofReachedReply, "eof-reached", MPV_FORMAT_FLAG);
    m_handle = handle;
    m_events = std::thread([this] { eventLoop(); });
    m_mpv->setWakeupCallback(handle, &MpvPlayer::onWakeup, this);
}

MpvPlayer::~MpvPlayer()
{
    shutdown();
}

bool MpvPlayer::valid() const
{
    std::lock_guard lock(m_mutex);
    return m_handle != nullptr;
}

void MpvPlayer::onWakeup(void* self)
{
    // Runs on a thread of the core: only post.
    auto* player = static_cast<MpvPlayer*>(self);
    {
        std::lock_guard lock(player->m_wakeMutex);
        player->m_pending = true;
    }
    player->m_wake.notify_one();
}

void MpvPlayer::eventLoop()
{
    for (;;) {
        {
            std::unique_lock lock(m_wakeMutex);
            m_wake.wait(lock, [this] { return m_pending || m_stopping; });
            if (m_stopping)
                return;
            m_pending = false;
        }
        // The handle stays valid while this thread runs: shutdown joins it before destroying the core.
        for (;;) {
            mpv_event* event = m_mpv->waitEvent(m_handle, 0);
            if (!event || event->event_id == MPV_EVENT_NONE)
                break;
            handleEvent(*event);
        }
    }
}

void MpvPlayer::handleEvent(const mpv_event& event)
{
    if (!m_sink)
        return;
    switch (event.event_id) {
    case MPV_EVENT_FILE_LOADED:
        m_sink(static_cast<std::uint32_t>(MediaEngineEvent::LoadedMetadata), 0, 0);
        break;
    case MPV_EVENT_END_FILE: {
        const auto* end = static_cast<const mpv_event_end_file*>(event.data);
        if (end && end->reason == MPV_END_FILE_REASON_ERROR)
            m_sink(static_cast<std::uint32_t>(MediaEngineEvent::Error), static_cast<std::uint64_t>(-end->error), 0);
        else if (end && end->reason == MPV_END_FILE_REASON_EOF)
            m_sink(static_cast<std::uint32_t>(MediaEngineEvent::Ended), 0, 0);
        break;
    }
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto* property = static_cast<const mpv_event_property*>(event.data);
        if (event.reply_userdata == kEofReachedReply && property && property->format == MPV_FORMAT_FLAG &&
            *static_cast<const int*>(property->data) != 0)
            m_sink(static_cast<std::uint32_t>(MediaEngineEvent::Ended), 0, 0);
        break;
    }
    default:
        break;
    }
}

void MpvPlayer::setFlag(const char* name, bool value)
{
    int flag = value ? 1 : 0;
    std::lock_guard lock(m_mutex);
    if (m_handle)
        m_mpv->setProperty(m_handle, name, MPV_FORMAT_FLAG, &flag);
}

void MpvPlayer::setDouble(const char* name, double value)
{
    if (!std::isfinite(value))
        return;
    std::lock_guard lock(m_mutex);
    if (m_handle)
        m_mpv->setProperty(m_handle, name, MPV_FORMAT_DOUBLE, &value);
}

void MpvPlayer::setString(const char* name, const std::string& value)
{
    std::lock_guard lock(m_mutex);
    if (m_handle)
        m_mpv->setPropertyString(m_handle, name, value.c_str());
}

void MpvPlayer::setMuted(bool muted)
{
    setFlag("mute", muted);
}

void MpvPlayer::setVolume(double volume)
{
    setDouble("volume", volume * 100.0);
}

void MpvPlayer::setPlaybackRate(double rate)
{
    if (rate > 0.0)
        setDouble("speed", rate);
}

void MpvPlayer::setLoop(bool loop)
{
    setString("loop-file", loop ? "inf" : "no");
}

void MpvPlayer::setSource(std::string_view url)
{
    std::lock_guard lock(m_mutex);
    m_source = url;
}

void MpvPlayer::load()
{
    std::lock_guard lock(m_mutex);
    if (!m_handle || m_source.empty())
        return;
    const char* command[] = {"loadfile", m_source.c_str(), nullptr};
    m_mpv->commandAsync(m_handle, 0, command);
}

void MpvPlayer::play()
{
    setFlag("pause", false);
}

void MpvPlayer::pause()
{
    setFlag("pause", true);
}

void MpvPlayer::setCurrentTime(double seconds)
{
    setDouble("time-pos", seconds);
}

void MpvPlayer::shutdown()
{
    {
        std::lock_guard lock(m_wakeMutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    if (m_events.joinable())
        m_events.join();
    mpv_handle* handle = nullptr;
    {
        std::lock_guard lock(m_mutex);
        handle = std::exchange(m_handle, nullptr);
    }
    if (handle)
        m_mpv->terminateDestroy(handle);
}

std::optional<VideoSize> MpvPlayer::nativeVideoSize()
{
    std::int64_t width = 0, height = 0;
    std::lock_guard lock(m_mutex);
    if (!m_handle || m_mpv->getProperty(m_handle, "width", MPV_FORMAT_INT64, &width) < 0 ||
        m_mpv->getProperty(m_handle, "height", MPV_FORMAT_INT64, &height) < 0 || width < 0 || height < 0)
        return std::nullopt;
    return VideoSize{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
}

void MpvPlayer::updateVideoStream(const NormalizedRect& source, const PixelRect& destination, std::uint32_t)
{
    std::lock_guard lock(m_mutex);
    if (!m_handle)
        return;
    // The core fills the window (keepaspect off); scale and pan the whole frame so that the source part
    // lands on the destination. Without a window there is nothing to place.
    std::int64_t windowWidth = 0, windowHeight = 0;
    if (m_mpv->getProperty(m_handle, "osd-width", MPV_FORMAT_INT64, &windowWidth) < 0 ||
        m_mpv->getProperty(m_handle, "osd-height", MPV_FORMAT_INT64, &windowHeight) < 0 || windowWidth <= 0 ||
        windowHeight <= 0)
        return;
    const double sourceWidth = static_cast<double>(source.right) - source.left;
    const double sourceHeight = static_cast<double>(source.bottom) - source.top;
    if (!(sourceWidth > 0.0) || !(sourceHeight > 0.0))
        return;
    const double frameWidth = (static_cast<double>(destination.right) - destination.left) / sourceWidth;
    const double frameHeight = (static_cast<double>(destination.bottom) - destination.top) / sourceHeight;
    if (!(frameWidth > 0.0) || !(frameHeight > 0.0))
        return;
    const double centreX = destination.left - source.left * frameWidth + frameWidth / 2.0;
    const double centreY = destination.top - source.top * frameHeight + frameHeight / 2.0;
    double values[] = {frameWidth / static_cast<double>(windowWidth), frameHeight / static_cast<double>(windowHeight),
                       (centreX - windowWidth / 2.0) / frameWidth, (centreY - windowHeight / 2.0) / frameHeight};
    const char* names[] = {"video-scale-x", "video-scale-y", "video-pan-x", "video-pan-y"};
    for (int i = 0; i < 4; ++i)
        m_mpv->setProperty(m_handle, names[i], MPV_FORMAT_DOUBLE, &values[i]);
}

std::optional<double> MpvPlayer::playbackTime()
{
    double value = 0.0;
    std::lock_guard lock(m_mutex);
    if (!m_handle || m_mpv->getProperty(m_handle, "time-pos", MPV_FORMAT_DOUBLE, &value) < 0)
        return std::nullopt;
    return value;
}

std::optional<double> MpvPlayer::speed()
{
    double value = 0.0;
    std::lock_guard lock(m_mutex);
    if (!m_handle || m_mpv->getProperty(m_handle, "speed", MPV_FORMAT_DOUBLE, &value) < 0)
        return std::nullopt;
    return value;
}

std::optional<bool> MpvPlayer::paused()
{
    int value = 0;
    std::lock_guard lock(m_mutex);
    if (!m_handle || m_mpv->getProperty(m_handle, "pause", MPV_FORMAT_FLAG, &value) < 0)
        return std::nullopt;
    return value != 0;
}

std::optional<bool> MpvPlayer::muted()
{
    int value = 0;
    std::lock_guard lock(m_mutex);
    if (!m_handle || m_mpv->getProperty(m_handle, "mute", MPV_FORMAT_FLAG, &value) < 0)
        return std::nullopt;
    return value != 0;
}

std::optional<double> MpvPlayer::volume()
{
    double value = 0.0;
    std::lock_guard lock(m_mutex);
    if (!m_handle || m_mpv->getProperty(m_handle, "volume", MPV_FORMAT_DOUBLE, &value) < 0)
        return std::nullopt;
    return value / 100.0;
}

} // namespace host::platform::mpv
