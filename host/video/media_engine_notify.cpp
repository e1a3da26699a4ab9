#include "host/video/media_engine_notify.h"

#include "host/platform/media_engine.h"
#include "host/video/video_wallpaper_engine.h"

namespace host {

std::int32_t MediaEngineNotify::EventNotify(std::uint32_t event, std::uint64_t, std::uint32_t)
{
    auto context = m_context.lock();
    if (!context) {
        return 0;
    }
    using platform::MediaEngineEvent;
    switch (static_cast<MediaEngineEvent>(event)) {
    case MediaEngineEvent::Error:
        // Marked before it is logged: whoever reads the log line finds the context already out of the count.
        if (!context->playing) {
            context->unplayable = true;
        }
        VideoWallpaperEngine(m_host).VideoDebugLog("[VideoWP] MediaEngine ERROR event\n");
        break;
    case MediaEngineEvent::LoadedMetadata: {
        // A context being stopped is left alone: its thread is about to shut the engine down.
        if (!context->running) {
            break;
        }
        auto engine = context->engine();
        if (!engine) {
            break;
        }
        VideoWallpaperEngine(m_host).UpdateVideoLayout(*context);
        engine->setMuted(context->muted);
        engine->setVolume(context->volume);
        engine->setLoop(true);
        engine->play();
        context->playing = true;

        auto engineEx = context->engineEx();
        std::uint64_t visual = 0;
        {
            std::lock_guard lock(context->engineLock);
            visual = context->compositionVisual;
        }
        auto* composition = m_host.platform.media ? m_host.platform.media->composition() : nullptr;
        if (engineEx && visual && composition) {
            if (const auto swapchain = engineEx->swapchainHandle()) {
                if (const auto surface = composition->createSurfaceFromHandle(swapchain)) {
                    composition->setContent(visual, surface);
                    {
                        std::lock_guard lock(m_host.video.devices.commitLock);
                        composition->commit();
                    }
                    composition->release(surface);
                }
            }
        }
        break;
    }
    case MediaEngineEvent::Ended:
        if (auto engine = context->engine(); engine && context->running) {
            engine->setCurrentTime(0);
            engine->play();
        }
        break;
    default:
        break;
    }
    return 0;
}

} // namespace host
