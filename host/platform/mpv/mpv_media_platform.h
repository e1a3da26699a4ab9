#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/platform/media_engine.h"

namespace host::platform::mpv {

struct MpvOptions {
    // No video or audio output (tests, benchmarks, machines without a display).
    bool headless = true;
    // The native window id to draw into for a render window; 0 draws nowhere.
    std::function<std::int64_t(WindowId)> nativeWindow;
    // Further options set before the player starts, e.g. {"hwdec", "auto"}.
    std::vector<std::pair<std::string, std::string>> extraOptions;
};

// The media stack over libmpv: every player draws by itself, so there are no shared devices to make and
// no composition device.
class MpvMediaPlatform final : public MediaPlatform {
public:
    explicit MpvMediaPlatform(MpvOptions options = {});

    bool enterPlaybackThread() override { return true; }
    void leavePlaybackThread() override { }
    bool createSharedDevices(bool& compositionCreated) override
    {
        compositionCreated = false;
        return true;
    }
    CompositionDevice* composition() override { return nullptr; }
    std::unique_ptr<MediaEngine> createEngine(const MediaEngineParams& params) override;

private:
    MpvOptions m_options;
};

} // namespace host::platform::mpv
