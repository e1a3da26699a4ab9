#pragma once

#include "host/platform/platform.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/platform/media_engine.h"
#include "host/wallpaper/still_placement.h" // SanitizeZoom, shared with the still images

namespace host {

// Where a video of a native size goes inside a render window: the part of the frame to show and the window
// rectangle to draw it in.
struct VideoLayout {
    platform::NormalizedRect source;
    platform::PixelRect destination;
};

// "Fill"/"Duplicate" crop the frame to cover, "Fit" letterboxes, "Stretch" fills (zoomed about the centre),
// any other mode fills the window and ignores the zoom. Offsets move the destination. None when either side
// of the native size is 0.
[[nodiscard]] std::optional<VideoLayout> ComputeVideoLayout(platform::VideoSize native, std::int32_t width,
                                                            std::int32_t height, std::string_view mode, double zoom,
                                                            std::int32_t offsetX, std::int32_t offsetY);

// "file:///" and the path with '\' turned into '/'. '%', '#' and '?' are percent-encoded, since they are
// legal in file names but would change what the URL names; blanks and everything else stay as they are.
[[nodiscard]] std::u16string MakeFileUrl(std::u16string_view path);
// The same for the backend's path style: a POSIX path is already absolute, "file://" and the path with the
// same escapes, its backslashes kept (escaped) as the name characters they are.
[[nodiscard]] std::u16string MakeFileUrl(std::u16string_view path, platform::PathStyle style);

} // namespace host
