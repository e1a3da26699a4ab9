#include "host/platform/mpv/mpv_media_platform.h"

#include <clocale>

#include "host/platform/mpv/mpv_player.h"

namespace host::platform::mpv {

MpvMediaPlatform::MpvMediaPlatform(MpvOptions options) : m_options(std::move(options))
{
    // The core refuses to start under a numeric locale other than "C". Set once here, on the thread that
    // builds the platform, before any player thread exists.
    std::setlocale(LC_NUMERIC, "C");
}

std::unique_ptr<MediaEngine> MpvMediaPlatform::createEngine(const MediaEngineParams& params)
{
    MpvPlayer::Config config;
    config.sink = params.sink;
    // A player without a window (a probe of the file) shows nothing, so it plays nothing out loud either.
    config.headless = m_options.headless || params.window == 0;
    config.nativeWindow = (m_options.nativeWindow && params.window) ? m_options.nativeWindow(params.window) : 0;
    config.extraOptions = m_options.extraOptions;
    auto player = std::make_unique<MpvPlayer>(std::move(config));
    if (!player->valid()) {
        return nullptr;
    }
    return player;
}

} // namespace host::platform::mpv
