#pragma once

#include <libffmpegthumbnailer/videothumbnailerc.h>

namespace host::platform::linux_desktop {

// libffmpegthumbnailer's C interface, opened on first use rather than linked: like the video player it brings the
// whole tree of media libraries, which would otherwise be loaded before the window can show.
struct ThumbnailerLibrary {
    decltype(&::video_thumbnailer_create) create = nullptr;
    decltype(&::video_thumbnailer_destroy) destroy = nullptr;
    decltype(&::video_thumbnailer_create_image_data) createImageData = nullptr;
    decltype(&::video_thumbnailer_destroy_image_data) destroyImageData = nullptr;
    decltype(&::video_thumbnailer_generate_thumbnail_to_buffer) generateToBuffer = nullptr;
    decltype(&::video_thumbnailer_set_size) setSize = nullptr;

    // Loaded once for the process, from any thread; null when it cannot be opened or lacks a function.
    static const ThumbnailerLibrary* get();
};

} // namespace host::platform::linux_desktop
