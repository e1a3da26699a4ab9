// Finding out whether a video file can be played before a call answers that it shows.
#include <atomic>

#include "host/platform/file_system.h"
#include "host/platform/manual_reset_event.h"
#include "host/platform/media_engine.h"
#include "host/video/playback_thread.h"
#include "host/video/video_layout.h"
#include "host/video/video_wallpaper_engine.h"
#include "host/wide_text.h"

namespace host {

namespace {

enum class Verdict { Unknown, Plays, Fails };

// What the probe's thread and the waiting caller share; the engine's sink may outlive either.
struct ProbeState {
    platform::ManualResetEvent settled; // the engine answered, or the caller stopped waiting
    std::atomic<bool> loaded{false};
    std::atomic<Verdict> verdict{Verdict::Unknown};

    void decide(Verdict v)
    {
        Verdict unknown = Verdict::Unknown;
        verdict.compare_exchange_strong(unknown, v);
        settled.set();
    }
};

} // namespace

std::string VideoWallpaperEngine::ProbeVideoFile(std::string_view path)
{
    auto* files = m_context.platform.files;
    auto* media = m_context.platform.media;
    const std::u16string widePath = NormalizePath(path, m_context.platform.pathStyle);
    if (!files || !files->fileExists(widePath)) {
        return {};
    }
    // A folder, a pipe or a device: a player would show nothing, or wait on it for good.
    if (!files->isRegularFile(widePath)) {
        return "Not a video file";
    }
    if (!media) {
        return {};
    }

    auto state = std::make_shared<ProbeState>();
    const std::string url = WideToUtf8(MakeFileUrl(widePath, m_context.platform.pathStyle));
    const auto limit = m_context.timings.videoProbeWait;
    auto completion = std::make_shared<TrackedThread::Completion>();
    auto body = [media, state, url, limit, completion] {
        if (media->enterPlaybackThread()) {
            platform::MediaEngineParams params;
            params.sink = [state](std::uint32_t event, std::uint64_t, std::uint32_t) {
                using platform::MediaEngineEvent;
                if (event == static_cast<std::uint32_t>(MediaEngineEvent::LoadedMetadata)) {
                    state->loaded = true;
                    state->settled.set();
                } else if (event == static_cast<std::uint32_t>(MediaEngineEvent::Error) ||
                           (event == static_cast<std::uint32_t>(MediaEngineEvent::Ended) && !state->loaded)) {
                    // The end before a first frame: the file opened, but nothing in it decodes.
                    state->decide(Verdict::Fails);
                }
            };
            if (auto engine = media->createEngine(params)) {
                engine->setMuted(true);
                engine->setSource(url);
                engine->load();
                (void)state->settled.waitFor(limit);
                if (state->loaded) {
                    // Loaded without a picture (sound only, or data taken for sound) is no video to show.
                    const auto size = engine->nativeVideoSize();
                    state->decide(size && size->width > 0 && size->height > 0 ? Verdict::Plays : Verdict::Fails);
                }
                engine->shutdown();
            } else {
                state->decide(Verdict::Fails);
            }
            media->leavePlaybackThread();
        } else {
            state->decide(Verdict::Fails);
        }
        completion->finished.set();
    };
    TrackedThread thread;
    try {
        thread.thread = std::thread(std::move(body));
    } catch (const std::system_error&) {
        return {}; // no thread to find it out with: the start goes on as it would without the probe
    }
    thread.completion = std::move(completion);

    (void)state->settled.waitFor(limit);
    state->settled.set(); // the thread stops waiting as well
    JoinOrGiveUp(thread, m_context.timings.playbackStopWait, m_context.video.reaper);
    switch (state->verdict.load()) {
    case Verdict::Plays:
        return {};
    case Verdict::Fails:
        VideoDebugLog("[VideoWP] %s: the video cannot be played\n", WideToUtf8(widePath).c_str());
        return "The video cannot be played";
    case Verdict::Unknown:
        break;
    }
    // Slow is not broken: a busy machine or a slow disk may take longer than the wait, and a file that cannot be
    // played is still taken out once its player says so.
    VideoDebugLog("[VideoWP] %s: no frame within %lld ms; started all the same\n", WideToUtf8(widePath).c_str(),
                  static_cast<long long>(limit.count()));
    return {};
}

} // namespace host
