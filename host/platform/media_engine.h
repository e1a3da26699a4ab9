#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "host/platform/window_id.h"

namespace host::platform {

// Engine events as the playback code sees them; other event numbers are passed through unchanged.
enum class MediaEngineEvent : std::uint32_t { Error = 5, LoadedMetadata = 10, Ended = 19 };

// Part of the video in 0..1 coordinates of its own frame.
struct NormalizedRect {
    float left = 0.0f, top = 0.0f, right = 1.0f, bottom = 1.0f;
};

// A rectangle in the render window's pixels (right and bottom exclusive).
struct PixelRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct VideoSize {
    std::uint32_t width = 0, height = 0;
};

// Receives the engine's events (event, param1, param2) on a thread of the engine.
using MediaEventSink = std::function<void(std::uint32_t event, std::uint64_t param1, std::uint32_t param2)>;

// One player. Every call is safe from any thread and does nothing after shutdown(). The sink is never
// called again once shutdown() has returned; shutdown() must not be called from inside the sink.
class MediaEngine {
public:
    virtual ~MediaEngine() = default;

    virtual void setMuted(bool muted) = 0;
    virtual void setVolume(double volume) = 0; // 0..1
    virtual void setPlaybackRate(double rate) = 0;
    virtual void setLoop(bool loop) = 0;
    virtual void setSource(std::string_view url) = 0; // UTF-8 file URL
    virtual void load() = 0;                          // loads paused; LoadedMetadata or Error follows
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void setCurrentTime(double seconds) = 0;
    virtual void shutdown() = 0;

    // The extended controls (placement and presentation); false when the engine has none.
    [[nodiscard]] virtual bool hasExtendedControls() = 0;
    virtual void enableWindowlessSwapchain(bool enable) = 0;
    [[nodiscard]] virtual std::optional<VideoSize> nativeVideoSize() = 0;
    // Shows the source part of the frame in the destination rectangle of the window (which may reach past
    // the window's edges); false when the engine did not take it.
    virtual bool updateVideoStream(const NormalizedRect& source, const PixelRect& destination,
                                   std::uint32_t borderArgb) = 0;
    [[nodiscard]] virtual std::uint64_t swapchainHandle() = 0; // 0 = none
};

// Presents engine surfaces in windows (a composition device). Objects are opaque non-zero ids.
class CompositionDevice {
public:
    virtual ~CompositionDevice() = default;
    virtual std::uint64_t createTargetForWindow(WindowId window, bool topmost) = 0;
    virtual std::uint64_t createVisual() = 0;
    virtual bool setRoot(std::uint64_t target, std::uint64_t visual) = 0;
    virtual std::uint64_t createSurfaceFromHandle(std::uint64_t swapchain) = 0;
    virtual bool setContent(std::uint64_t visual, std::uint64_t surface) = 0;
    virtual void release(std::uint64_t object) = 0;
    virtual bool commit() = 0;
};

struct MediaEngineParams {
    MediaEventSink sink;
    bool withDeviceManager = false; // decode on the shared video device
    WindowId window = 0;            // the render window; engines that draw by themselves draw into it
};

// The media stack: per-thread start-up, the devices shared by every player, and the players.
class MediaPlatform {
public:
    virtual ~MediaPlatform() = default;

    // Per playback thread: the threading apartment and the media stack (undone by leave).
    virtual bool enterPlaybackThread() = 0;
    virtual void leavePlaybackThread() = 0;

    // The shared video device and its manager, and, when it can be made, the composition device.
    virtual bool createSharedDevices(bool& compositionCreated) = 0;
    [[nodiscard]] virtual CompositionDevice* composition() = 0; // null when there is none

    // Null when no engine can be made.
    virtual std::unique_ptr<MediaEngine> createEngine(const MediaEngineParams& params) = 0;
};

} // namespace host::platform
