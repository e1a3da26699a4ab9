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
        // Both given: exactly that size. One given: the other follows the video's proportions. Neither: the
        // video's own size.
        int width = 0;
        int height = 0;
        int quality = 75; // JPEG quality 0..100
    };
    // `done` runs on the UI thread with the written path, or nothing when no still could be made (the request
    // is invalid, the file is no video, the JPEG could not be written).
    virtual void createJpeg(Request request, std::function<void(std::optional<std::string> path)> done) = 0;
};

} // namespace engine
