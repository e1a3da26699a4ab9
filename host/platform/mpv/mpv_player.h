#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/platform/media_engine.h"

struct mpv_handle;
struct mpv_event;

namespace host::platform::mpv {

struct MpvLibrary;

// One libmpv player, the only owner of its handle. Options are set before the core starts; the core's
// wakeup callback only posts to the player's event thread, which drains the events and feeds the sink.
// The player starts paused and, with keep-open, stays on the last frame at the end, so that "ended"
// followed by a seek to 0 and play restarts it as a media engine would. "Metadata loaded" comes when the
// video's size is known (its first frame decoded), as a media engine reports it. The placement
// (updateVideoStream) is kept and applied again whenever the frame's or the window's size changes.
class MpvPlayer final : public MediaEngine {
public:
    struct Config {
        MediaEventSink sink;
        bool headless = true;
        std::int64_t nativeWindow = 0;
        std::vector<std::pair<std::string, std::string>> extraOptions;
    };

    // Check valid() afterwards: false when the core could not be created or started.
    explicit MpvPlayer(Config config);
    ~MpvPlayer() override;
    MpvPlayer(const MpvPlayer&) = delete;
    MpvPlayer& operator=(const MpvPlayer&) = delete;

    [[nodiscard]] bool valid() const;

    void setMuted(bool muted) override;
    void setVolume(double volume) override;
    void setPlaybackRate(double rate) override;
    void setLoop(bool loop) override;
    void setSource(std::string_view url) override;
    void load() override;
    void play() override;
    void pause() override;
    void setCurrentTime(double seconds) override;
    void shutdown() override;

    bool hasExtendedControls() override { return true; }
    void enableWindowlessSwapchain(bool) override { }
    std::optional<VideoSize> nativeVideoSize() override;
    bool updateVideoStream(const NormalizedRect& source, const PixelRect& destination,
                           std::uint32_t borderArgb) override;
    std::uint64_t swapchainHandle() override { return 0; }

    // Read-backs for tests and benchmarks; nullopt when unknown or after shutdown.
    [[nodiscard]] std::optional<double> playbackTime();
    [[nodiscard]] std::optional<double> speed();
    [[nodiscard]] std::optional<bool> paused();
    [[nodiscard]] std::optional<bool> muted();
    [[nodiscard]] std::optional<double> volume();                            // 0..1
    [[nodiscard]] std::optional<std::string> textProperty(const char* name); // any property, as text

private:
    static void onWakeup(void* self);
    void eventLoop();
    void handleEvent(const mpv_event& event);
    void setFlag(const char* name, bool value);
    void setDouble(const char* name, double value);
    void setString(const char* name, const std::string& value);
    // With m_mutex held and a handle: the last placement, against the frame's and the window's current
    // sizes; true when it was applied or has to wait for them.
    bool applyPlacement();
    void reapplyPlacement();
    [[nodiscard]] bool hasVideoTrack();

    struct Placement {
        NormalizedRect source;
        PixelRect destination;
    };

    MediaEventSink m_sink;
    const MpvLibrary* m_mpv = nullptr; // null: libmpv could not be opened, the player stays invalid
    mutable std::mutex m_mutex;        // guards m_handle, m_source and m_placement against shutdown
    mpv_handle* m_handle = nullptr;
    std::string m_source;
    std::optional<Placement> m_placement;
    bool m_awaitingVideoSize = false; // event thread only

    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    bool m_pending = false;
    bool m_stopping = false;
    std::thread m_events;
};

} // namespace host::platform::mpv
