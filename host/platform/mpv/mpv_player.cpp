#include "host/platform/mpv/mpv_player.h"

#include <cmath>

#include "host/platform/mpv/mpv_library.h"
#include "host/platform/mpv/mpv_placement.h"

namespace host::platform::mpv {

namespace {

constexpr std::uint64_t kEofReachedReply = 1;
constexpr std::uint64_t kWindowSizeReply = 2;

} // namespace

MpvPlayer::MpvPlayer(Config config) : m_sink(std::move(config.sink)), m_mpv(MpvLibrary::get())
{
    if (!m_mpv) {
        return;
    }
    mpv_handle* handle = m_mpv->create();
    if (!handle) {
        return;
    }
    const bool drawNowhere = config.headless || config.nativeWindow == 0;
    // Placement (updateVideoStream): the frame is drawn at its own size times video-scale-x/y, its corner at
    // the window's corner moved by video-pan-x/y; the core clips what falls outside. keepaspect must stay on:
    // without it the core stretches the frame over the window and ignores scale and pan.
    const std::pair<const char*, std::string> options[] = {
        {"config", "no"},
        {"terminal", "no"},
        {"load-scripts", "no"},
        {"ytdl", "no"},
        {"osc", "no"},
        {"input-default-bindings", "no"},
        {"input-vo-keyboard", "no"},
        {"idle", "yes"},
        {"pause", "yes"},
        {"keep-open", "yes"},
        {"keepaspect", "yes"},
        {"video-unscaled", "yes"},
        {"video-align-x", "-1"},
        {"video-align-y", "-1"},
        {"audio-display", "no"},
        // Decoding on the GPU where a safe decoder for it exists; software everywhere else.
        {"hwdec", "auto-safe"},
        {"vo", drawNowhere ? "null" : "gpu"},
        {"ao", config.headless ? "null" : "auto"},
    };
    bool ok = true;
    for (const auto& [name, value] : options) {
        ok = ok && m_mpv->setOptionString(handle, name, value.c_str()) >= 0;
    }
    if (ok && !drawNowhere) {
        std::int64_t wid = config.nativeWindow;
        ok = m_mpv->setOption(handle, "wid", MPV_FORMAT_INT64, &wid) >= 0;
    }
    for (const auto& [name, value] : config.extraOptions) {
        ok = ok && m_mpv->setOptionString(handle, name.c_str(), value.c_str()) >= 0;
    }
    if (!ok || m_mpv->initialize(handle) < 0) {
        m_mpv->terminateDestroy(handle);
        return;
    }
    m_mpv->observeProperty(handle, kEofReachedReply, "eof-reached", MPV_FORMAT_FLAG);
    m_mpv->observeProperty(handle, kWindowSizeReply, "osd-width", MPV_FORMAT_INT64);
    m_mpv->observeProperty(handle, kWindowSizeReply, "osd-height", MPV_FORMAT_INT64);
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
            if (m_stopping) {
                return;
            }
            m_pending = false;
        }
        // The handle stays valid while this thread runs: shutdown joins it before destroying the core.
        for (;;) {
            mpv_event* event = m_mpv->waitEvent(m_handle, 0);
            if (!event || event->event_id == MPV_EVENT_NONE) {
                break;
            }
            handleEvent(*event);
        }
    }
}

void MpvPlayer::handleEvent(const mpv_event& event)
{
    switch (event.event_id) {
    case MPV_EVENT_FILE_LOADED:
        // The frame's size is known once its first frame is decoded (the next video reconfiguration); a
        // file without a video track has none to wait for.
        m_awaitingVideoSize = hasVideoTrack();
        if (!m_awaitingVideoSize && m_sink) {
            m_sink(static_cast<std::uint32_t>(MediaEngineEvent::LoadedMetadata), 0, 0);
        }
        break;
    case MPV_EVENT_END_FILE: {
        const auto* end = static_cast<const mpv_event_end_file*>(event.data);
        if (!m_sink) {
            break;
        }
        if (end && end->reason == MPV_END_FILE_REASON_ERROR) {
            m_sink(static_cast<std::uint32_t>(MediaEngineEvent::Error), static_cast<std::uint64_t>(-end->error), 0);
        } else if (end && end->reason == MPV_END_FILE_REASON_EOF) {
            m_sink(static_cast<std::uint32_t>(MediaEngineEvent::Ended), 0, 0);
        }
        break;
    }
    case MPV_EVENT_VIDEO_RECONFIG:
        if (std::exchange(m_awaitingVideoSize, false)) {
            if (m_sink) {
                m_sink(static_cast<std::uint32_t>(MediaEngineEvent::LoadedMetadata), 0, 0);
            }
        } else {
            reapplyPlacement(); // the frame's display size changed
        }
        break;
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto* property = static_cast<const mpv_event_property*>(event.data);
        if (event.reply_userdata == kEofReachedReply && property && property->format == MPV_FORMAT_FLAG &&
            *static_cast<const int*>(property->data) != 0 && m_sink) {
            m_sink(static_cast<std::uint32_t>(MediaEngineEvent::Ended), 0, 0);
        } else if (event.reply_userdata == kWindowSizeReply) {
            reapplyPlacement(); // the margins are fractions of the window
        }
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
    if (m_handle) {
        m_mpv->setProperty(m_handle, name, MPV_FORMAT_FLAG, &flag);
    }
}

void MpvPlayer::setDouble(const char* name, double value)
{
    if (!std::isfinite(value)) {
        return;
    }
    std::lock_guard lock(m_mutex);
    if (m_handle) {
        m_mpv->setProperty(m_handle, name, MPV_FORMAT_DOUBLE, &value);
    }
}

void MpvPlayer::setString(const char* name, const std::string& value)
{
    std::lock_guard lock(m_mutex);
    if (m_handle) {
        m_mpv->setPropertyString(m_handle, name, value.c_str());
    }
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
    if (rate > 0.0) {
        setDouble("speed", rate);
    }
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
    if (!m_handle || m_source.empty()) {
        return;
    }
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
    if (m_events.joinable()) {
        m_events.join();
    }
    mpv_handle* handle = nullptr;
    {
        std::lock_guard lock(m_mutex);
        handle = std::exchange(m_handle, nullptr);
    }
    if (handle) {
        m_mpv->terminateDestroy(handle);
    }
}

std::optional<VideoSize> MpvPlayer::nativeVideoSize()
{
    // The size the frame is shown at (its pixel aspect applied) once the first frame is decoded; the
    // stream's own size before that.
    std::lock_guard lock(m_mutex);
    if (!m_handle) {
        return std::nullopt;
    }
    for (const auto& [width, height] : {std::pair{"dwidth", "dheight"}, std::pair{"width", "height"}}) {
        std::int64_t w = 0, h = 0;
        if (m_mpv->getProperty(m_handle, width, MPV_FORMAT_INT64, &w) >= 0 &&
            m_mpv->getProperty(m_handle, height, MPV_FORMAT_INT64, &h) >= 0 && w > 0 && h > 0) {
            return VideoSize{static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)};
        }
    }
    return std::nullopt;
}

bool MpvPlayer::updateVideoStream(const NormalizedRect& source, const PixelRect& destination, std::uint32_t)
{
    std::lock_guard lock(m_mutex);
    if (!m_handle) {
        return false;
    }
    m_placement = Placement{source, destination};
    return applyPlacement();
}

bool MpvPlayer::hasVideoTrack()
{
    std::lock_guard lock(m_mutex);
    std::int64_t track = 0;
    // "no" (no video track) does not read as a number.
    return m_handle && m_mpv->getProperty(m_handle, "vid", MPV_FORMAT_INT64, &track) >= 0 && track > 0;
}

void MpvPlayer::reapplyPlacement()
{
    std::lock_guard lock(m_mutex);
    if (m_handle && m_placement) {
        applyPlacement();
    }
}

bool MpvPlayer::applyPlacement()
{
    std::int64_t frameWidth = 0, frameHeight = 0, windowWidth = 0, windowHeight = 0;
    // Before the first frame is decoded, or before the output has its window, there is nothing to scale
    // against yet: the placement is kept and applied as soon as both are known.
    if (m_mpv->getProperty(m_handle, "dwidth", MPV_FORMAT_INT64, &frameWidth) < 0 ||
        m_mpv->getProperty(m_handle, "dheight", MPV_FORMAT_INT64, &frameHeight) < 0 ||
        m_mpv->getProperty(m_handle, "osd-width", MPV_FORMAT_INT64, &windowWidth) < 0 ||
        m_mpv->getProperty(m_handle, "osd-height", MPV_FORMAT_INT64, &windowHeight) < 0 || frameWidth <= 0 ||
        frameHeight <= 0 || windowWidth <= 0 || windowHeight <= 0) {
        return true;
    }
    const auto placement = PlaceFrame(m_placement->source, m_placement->destination,
                                      {static_cast<std::uint32_t>(frameWidth), static_cast<std::uint32_t>(frameHeight)},
                                      windowWidth, windowHeight);
    if (!placement) {
        return false;
    }
    const std::pair<const char*, double> values[] = {
        {"video-margin-ratio-left", placement->marginLeft},
        {"video-margin-ratio-right", placement->marginRight},
        {"video-margin-ratio-top", placement->marginTop},
        {"video-margin-ratio-bottom", placement->marginBottom},
        {"video-scale-x", placement->scaleX},
        {"video-scale-y", placement->scaleY},
        {"video-align-x", placement->alignX},
        {"video-align-y", placement->alignY},
        {"video-pan-x", placement->panX},
        {"video-pan-y", placement->panY},
    };
    bool ok = true;
    for (auto [name, value] : values) {
        ok = m_mpv->setProperty(m_handle, name, MPV_FORMAT_DOUBLE, &value) >= 0 && ok;
    }
    return ok;
}

std::optional<double> MpvPlayer::playbackTime()
{
    double value = 0.0;
    std::lock_guard lock(m_mutex);
    if (!m_handle || m_mpv->getProperty(m_handle, "time-pos", MPV_FORMAT_DOUBLE, &value) < 0) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> MpvPlayer::speed()
{
    double value = 0.0;
    std::lock_guard lock(m_mutex);
    if (!m_handle || m_mpv->getProperty(m_handle, "speed", MPV_FORMAT_DOUBLE, &value) < 0) {
        return std::nullopt;
    }
    return value;
}

std::optional<bool> MpvPlayer::paused()
{
    int value = 0;
    std::lock_guard lock(m_mutex);
    if (!m_handle || m_mpv->getProperty(m_handle, "pause", MPV_FORMAT_FLAG, &value) < 0) {
        return std::nullopt;
    }
    return value != 0;
}

std::optional<bool> MpvPlayer::muted()
{
    int value = 0;
    std::lock_guard lock(m_mutex);
    if (!m_handle || m_mpv->getProperty(m_handle, "mute", MPV_FORMAT_FLAG, &value) < 0) {
        return std::nullopt;
    }
    return value != 0;
}

std::optional<double> MpvPlayer::volume()
{
    double value = 0.0;
    std::lock_guard lock(m_mutex);
    if (!m_handle || m_mpv->getProperty(m_handle, "volume", MPV_FORMAT_DOUBLE, &value) < 0) {
        return std::nullopt;
    }
    return value / 100.0;
}

std::optional<std::string> MpvPlayer::textProperty(const char* name)
{
    char* value = nullptr;
    std::lock_guard lock(m_mutex);
    if (!m_handle || m_mpv->getProperty(m_handle, name, MPV_FORMAT_STRING, &value) < 0 || !value) {
        return std::nullopt;
    }
    std::string text = value;
    m_mpv->free(value);
    return text;
}

} // namespace host::platform::mpv
