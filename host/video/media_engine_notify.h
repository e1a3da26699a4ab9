#pragma once

#include <cstdint>
#include <memory>

#include "host/host_context.h"
#include "host/video/video_player_context.h"

namespace host {

// The engine's event callback of one context. Holds the context weakly: events that arrive after the
// context is gone do nothing. Runs on the engine's threads.
class MediaEngineNotify {
public:
    MediaEngineNotify(HostContext& host, std::weak_ptr<VideoPlayerContext> context)
        : m_host(host), m_context(std::move(context))
    { }

    // Always 0 (S_OK).
    std::int32_t EventNotify(std::uint32_t event, std::uint64_t param1, std::uint32_t param2);

private:
    HostContext& m_host;
    std::weak_ptr<VideoPlayerContext> m_context;
};

} // namespace host
