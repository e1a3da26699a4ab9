// Video playback contexts: starting them, the playback thread, the shared devices and the video's placement.
#include <cmath>

#include "host/platform/media_engine.h"
#include "host/platform/process_services.h"
#include "host/video/media_engine_notify.h"
#include "host/video/video_layout.h"
#include "host/video/video_wallpaper_engine.h"
#include "host/wallpaper/static_wallpaper_engine.h"
#include "host/wide_text.h"

namespace host {

namespace {

constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;

} // namespace

VideoPlayerContextPtr VideoWallpaperEngine::MakeContext()
{
    return std::make_shared<VideoPlayerContext>(m_context.platform);
}

bool VideoWallpaperEngine::StartRenderContext(const VideoPlayerContextPtr& context)
{
    if (context->type == "image") {
        if (context->renderedImagePath.empty()) {
            context->renderedImagePath = StaticWallpaperEngine(m_context).RenderMonitorImage(
                context->monitorIndex, WideToUtf8(context->path), context->mode, context->zoom, context->offsetX,
                context->offsetY);
        }
        if (context->renderedImagePath.empty()) {
            return false;
        }
        if (!ShowImageInRenderWindow(*context)) {
            return false;
        }
        context->playing = true;
        context->running = true;
        return true;
    }

    context->running = true;
    context->stopEvent.reset();
    auto completion = std::make_shared<TrackedThread::Completion>();
    // The thread holds its own reference for its whole run and drops it before it reports its end, so a
    // stopper that saw the end knows the thread no longer touches the context. It runs on an engine object of
    // its own: a thread given up on may outlive this one.
    auto body = [host = &m_context, keep = context, completion]() mutable {
        completion->exitCode = VideoWallpaperEngine(*host).VideoPlaybackThread(std::move(keep));
        completion->finished.set();
    };
    bool started = false;
    if (auto* process = m_context.platform.process) {
        started = process->startThread(std::move(body), context->thread.thread);
    } else {
        try {
            context->thread.thread = std::thread(std::move(body));
            started = true;
        } catch (const std::system_error&) { }
    }
    if (!started) {
        context->running = false;
        return false;
    }
    context->thread.completion = std::move(completion);
    return true;
}

bool VideoWallpaperEngine::InitSharedVideoDevices()
{
    auto& devices = m_context.video.devices;
    std::lock_guard lock(devices.lock);
    if (!devices.created) {
        bool compositionCreated = false;
        devices.created = m_context.platform.media->createSharedDevices(compositionCreated);
    }
    return devices.created;
}

int VideoWallpaperEngine::VideoPlaybackThread(VideoPlayerContextPtr context)
{
    auto* media = m_context.platform.media;
    if (!media || !media->enterPlaybackThread()) {
        context->running = false;
        return 1;
    }
    const bool devices = InitSharedVideoDevices();

    platform::MediaEngineParams params;
    auto notify = std::make_shared<MediaEngineNotify>(m_context, std::weak_ptr<VideoPlayerContext>(context));
    params.sink = [notify](std::uint32_t event, std::uint64_t p1, std::uint32_t p2) {
        notify->EventNotify(event, p1, p2);
    };
    params.withDeviceManager = devices;
    const platform::WindowId window = context->window;
    params.window = window;
    std::shared_ptr<platform::MediaEngine> engine = media->createEngine(params);
    notify.reset();
    if (!engine) {
        media->leavePlaybackThread();
        context->running = false;
        return 1;
    }

    auto* composition = media->composition();
    {
        std::lock_guard lock(context->engineLock);
        context->mediaEngine = engine;
        if (engine->hasExtendedControls()) {
            engine->enableWindowlessSwapchain(true);
            context->mediaEngineEx = engine;
            if (composition) {
                const auto target = composition->createTargetForWindow(window, true);
                const auto visual = composition->createVisual();
                if (target && visual && composition->setRoot(target, visual)) {
                    {
                        std::lock_guard commit(m_context.video.devices.commitLock);
                        composition->commit();
                    }
                    context->compositionTarget = target;
                    context->compositionVisual = visual;
                } else {
                    if (visual) {
                        composition->release(visual);
                    }
                    if (target) {
                        composition->release(target);
                    }
                }
            }
        }
    }

    engine->setMuted(context->muted);
    engine->setVolume(context->volume);
    if (const double speed = context->playbackSpeed; std::abs(speed - 1.0) >= 0.001) {
        engine->setPlaybackRate(speed);
    }
    engine->setSource(WideToUtf8(MakeFileUrl(context->path, m_context.platform.pathStyle)));
    engine->load();

    context->stopEvent.wait();

    // Clear the shared fields first, so that no other thread picks the engine up while it shuts down;
    // calls already under way on a copy are harmless (the engine ignores them after shutdown).
    std::uint64_t visual = 0, target = 0;
    {
        std::lock_guard lock(context->engineLock);
        context->mediaEngine.reset();
        context->mediaEngineEx.reset();
        visual = std::exchange(context->compositionVisual, 0);
        target = std::exchange(context->compositionTarget, 0);
    }
    engine->shutdown();
    engine.reset();
    // The player's buffers are freed now; without this the allocator keeps them for the rest of the run.
    if (auto* process = m_context.platform.process) {
        process->releaseFreedMemory();
    }
    if (composition) {
        if (visual) {
            composition->release(visual);
        }
        if (target) {
            composition->release(target);
        }
    }
    context->playing = false;
    media->leavePlaybackThread();
    return 0;
}

void VideoWallpaperEngine::UpdateVideoLayout(VideoPlayerContext& context)
{
    auto engine = context.engineEx();
    if (!engine) {
        return;
    }
    const auto native = engine->nativeVideoSize();
    if (!native) {
        return;
    }
    std::optional<VideoLayout> layout;
    {
        std::lock_guard lock(context.layoutLock);
        layout = ComputeVideoLayout(*native, context.width, context.height, context.mode, context.zoom, context.offsetX,
                                    context.offsetY);
    }
    // The engine is called outside our lock: it may hold its own locks around its event callbacks.
    if (layout && !engine->updateVideoStream(layout->source, layout->destination, kOpaqueBlack)) {
        VideoDebugLog("[VideoWP] Video placement failed on monitor %d\n", context.monitorIndex);
    }
}

} // namespace host
