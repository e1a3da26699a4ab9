#pragma once

#include "engine/api/plugins/video_thumbnail.h"

#include <QObject>
#include <QThreadPool>

namespace host::platform::linux_desktop {

// Video stills through libffmpegthumbnailer, made on a pool thread of its own; the frame is taken a tenth into
// the video. The destructor waits for stills still being made and drops their answers.
class FfmpegVideoThumbnail final : public engine::VideoThumbnail {
public:
    FfmpegVideoThumbnail();
    ~FfmpegVideoThumbnail() override;

    void createJpeg(Request request, std::function<void(std::optional<std::string> path)> done) override;

    // The still itself, on the calling thread; false with `error` set when none was written.
    [[nodiscard]] static bool writeJpeg(const Request& request, std::string& error);

private:
    QThreadPool m_pool;
    QObject m_context; // answers are delivered through it, so none arrives after this object is gone
};

} // namespace host::platform::linux_desktop
