#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/platform/media_engine.h"

namespace host::platform::sim {

// Steps of the media stack that a test can make fail or hang.
enum class SimMediaStep { EnterThread, Devices, Composition, Engine, Load, Shutdown, Placement };

// Everything one simulated engine was asked to do, kept after the engine is gone. Events are fired on the
// engine's own worker thread, as a real engine fires them on its own threads.
class SimEngineRecord {
public:
    std::uint64_t id() const { return m_id; }
    WindowId window() const { return m_window; }
    bool withDeviceManager() const { return m_withDeviceManager; }

    // Every call in order, e.g. "setMuted(1)", "setPlaybackRate(1.5)", "load", "play".
    [[nodiscard]] std::vector<std::string> calls() const;
    [[nodiscard]] int count(const std::string& call) const;
    [[nodiscard]] bool playing() const;
    [[nodiscard]] bool muted() const;
    [[nodiscard]] double volume() const;
    [[nodiscard]] double rate() const;
    [[nodiscard]] bool looping() const;
    [[nodiscard]] bool isShutDown() const;
    [[nodiscard]] std::string source() const;
    [[nodiscard]] std::optional<std::pair<NormalizedRect, PixelRect>> lastStream() const;

    // Queues an event for the sink, e.g. the end of the video; nothing after shutdown.
    void fireEvent(std::uint32_t event, std::uint64_t param1 = 0, std::uint32_t param2 = 0);
    void fireEnded() { fireEvent(static_cast<std::uint32_t>(MediaEngineEvent::Ended)); }
    // True when no event is queued or being delivered within the time.
    bool waitIdle(std::chrono::milliseconds timeout) const;

private:
    friend class SimMediaPlatform;
    friend class SimMediaEngine;
    void record(std::string call);
    void worker();

    std::uint64_t m_id = 0;
    WindowId m_window = 0;
    bool m_withDeviceManager = false;
    MediaEventSink m_sink;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<std::string> m_calls;
    std::deque<std::array<std::uint64_t, 3>> m_queue;
    bool m_delivering = false;
    bool m_stopping = false;
    bool m_shutDown = false;
    bool m_playing = false, m_muted = false, m_loop = false, m_loaded = false;
    double m_volume = 1.0, m_rate = 1.0;
    std::string m_source;
    VideoSize m_size;
    std::optional<std::pair<NormalizedRect, PixelRect>> m_lastStream;
    std::thread m_thread;
};

class SimCompositionDevice final : public CompositionDevice {
public:
    std::uint64_t createTargetForWindow(WindowId window, bool topmost) override;
    std::uint64_t createVisual() override;
    bool setRoot(std::uint64_t target, std::uint64_t visual) override;
    std::uint64_t createSurfaceFromHandle(std::uint64_t swapchain) override;
    bool setContent(std::uint64_t visual, std::uint64_t surface) override;
    void release(std::uint64_t object) override;
    bool commit() override;

    [[nodiscard]] int commits() const { return m_commits.load(); }
    [[nodiscard]] std::size_t liveObjects() const;
    // The surface shown by the visual rooted at the window's target (0 = none).
    [[nodiscard]] std::uint64_t contentOfWindow(WindowId window) const;

private:
    mutable std::mutex m_mutex;
    std::uint64_t m_next = 1;
    std::map<std::uint64_t, WindowId> m_targets;
    std::map<std::uint64_t, std::uint64_t> m_roots;    // target -> visual
    std::map<std::uint64_t, std::uint64_t> m_contents; // visual -> surface
    std::set<std::uint64_t> m_live;
    std::atomic<int> m_commits{0};
};

// The simulated media stack: records every call, fires the engine events on worker threads, and fails or
// hangs any step on request. Every source plays at 1920 x 1080 unless set otherwise.
class SimMediaPlatform final : public MediaPlatform {
public:
    SimMediaPlatform();
    ~SimMediaPlatform() override;

    void failStep(SimMediaStep step, bool fail = true);
    // The step blocks (on whichever thread runs it) until released.
    void hangStep(SimMediaStep step);
    void releaseStep(SimMediaStep step);
    void setNativeSize(const std::string& url, VideoSize size);
    void setUnplayable(const std::string& url);

    [[nodiscard]] std::vector<std::shared_ptr<SimEngineRecord>> engines() const;
    [[nodiscard]] std::shared_ptr<SimEngineRecord> engineForWindow(WindowId window) const; // the latest
    [[nodiscard]] int threadsEntered() const { return m_entered.load(); }
    [[nodiscard]] int threadsLeft() const { return m_left.load(); }
    [[nodiscard]] int deviceAttempts() const { return m_deviceAttempts.load(); }
    [[nodiscard]] SimCompositionDevice& compositionDevice() { return m_composition; }
    // Waits until no engine has an event queued or in delivery.
    bool waitIdle(std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

    bool enterPlaybackThread() override;
    void leavePlaybackThread() override;
    bool createSharedDevices(bool& compositionCreated) override;
    CompositionDevice* composition() override;
    std::unique_ptr<MediaEngine> createEngine(const MediaEngineParams& params) override;

private:
    friend class SimMediaEngine;
    bool passStep(SimMediaStep step); // waits while hung; false when the step is to fail

    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    std::set<SimMediaStep> m_failing;
    std::set<SimMediaStep> m_hanging;
    std::map<std::string, VideoSize> m_sizes;
    std::set<std::string> m_unplayable;
    std::vector<std::shared_ptr<SimEngineRecord>> m_engines;
    std::uint64_t m_nextEngine = 1;
    bool m_compositionMade = false;
    std::atomic<int> m_entered{0}, m_left{0}, m_deviceAttempts{0};
    SimCompositionDevice m_composition;
};

} // namespace host::platform::sim
