#pragma once

#include "engine/api/plugins/plugin_facility.h"
#include "engine/api/plugins/plugin_names.h"

#include <functional>
#include <optional>
#include <string>

namespace engine {

// A JPEG still of a video file, written off the UI thread.
class VideoThumbnail : public PluginFacility {
public:
    static constexpr std::string_view kRegistrationName = kVideoThumbnailPlugin;

    struct Request {
        std::string videoPath;
        std::string outputPath; // the JPEG file to write
        int maxWidth = 0;       // 0: the video's own width
        int quality = 75;       // JPEG quality 0..100
    };
    // `done` runs on the UI thread with the written path, or nothing when no still could be made.
    virtual void createJpeg(Request request, std::function<void(std::optional<std::string> path)> done) = 0;
};

} // namespace engine
