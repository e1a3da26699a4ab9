#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/platform/manual_reset_event.h"
#include "host/platform/media_engine.h"
#include "host/platform/platform.h"
#include "host/platform/window_id.h"
#include "host/video/playback_thread.h"

namespace host {

// One render window and what it shows: a looping video played by its own playback thread, or a
// pre-rendered image. Held by shared references (the render context list and the playback thread; the
// engine's event callback holds a weak one), so a context that a stop gave up on lives until its thread ends.
//
// The platform thread writes path, type and monitorIndex before the start; mode, zoom, offsets and
// size only under layoutLock. The engine objects are written by the playback thread and read by every
// thread, always under engineLock (copy the reference, call outside the lock).
struct VideoPlayerContext {
    explicit VideoPlayerContext(platform::Platform& platform) : m_platform(platform) { }
    ~VideoPlayerContext();
    VideoPlayerContext(const VideoPlayerContext&) = delete;
    VideoPlayerContext& operator=(const VideoPlayerContext&) = delete;

    std::u16string path;        // backslashes
    std::string mode;           // UTF-8 mode name
    std::string type = "video"; // "video" or "image"
    std::int32_t monitorIndex = -1;
    // Atomic: a stopper clears it while a playback thread it gave up on may still read it.
    std::atomic<platform::WindowId> window{0};
    std::int32_t width = 0, height = 0;
    bool coversHost = false; // the window spans the host window's whole client area ("Stretch" on every monitor)
    // The monitor positions one spanning window shows (a merged canvas), monitorIndex first; empty for a window
    // of one monitor. Written before the start.
    std::vector<std::int32_t> spannedPositions;
    std::int32_t offsetX = 0, offsetY = 0;
    double zoom = 1.0;
    platform::BitmapId bitmap = 0;    // owned
    std::u16string renderedImagePath; // owned: the file is deleted with the context

    std::mutex engineLock;
    std::shared_ptr<platform::MediaEngine> mediaEngine;
    std::shared_ptr<platform::MediaEngine> mediaEngineEx; // the same engine when it has the extended controls
    std::uint64_t compositionTarget = 0;
    std::uint64_t compositionVisual = 0;

    std::atomic<bool> playing{false};
    std::atomic<bool> running{false};
    // The engine reported an error before the video started: the file cannot be played, and the context is
    // dropped by the next look at the list.
    std::atomic<bool> unplayable{false};
    std::atomic<double> playbackSpeed{1.0};
    std::atomic<bool> muted{true};
    std::atomic<double> volume{1.0};
    platform::ManualResetEvent stopEvent;
    TrackedThread thread; // platform thread only

    std::mutex layoutLock;

    // The engine reference, taken under engineLock; null when there is none.
    [[nodiscard]] std::shared_ptr<platform::MediaEngine> engine();
    [[nodiscard]] std::shared_ptr<platform::MediaEngine> engineEx();
    [[nodiscard]] bool hasCompositionVisual();
    // Whether the window shows the monitor at the position (its own, or one of those it spans).
    [[nodiscard]] bool showsPosition(std::int32_t position) const;

private:
    platform::Platform& m_platform;
};

using VideoPlayerContextPtr = std::shared_ptr<VideoPlayerContext>;

} // namespace host
