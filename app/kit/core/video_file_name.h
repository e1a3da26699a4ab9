#pragma once

#include <QString>

namespace app::kit {

// Whether the file name ends in the extension of a video container (mp4, avi, mov, wmv, webm, mkv; any case).
// Such a file is never a picture: its still comes from the host's video-thumbnail facility.
[[nodiscard]] bool isVideoFileName(const QString& path);

} // namespace app::kit
