#include "host/platform/linux/thumbnailer_library.h"

#include "host/platform/run_time_library.h"

namespace host::platform::linux_desktop {
namespace {

constexpr char kWhat[] = "video stills";

const ThumbnailerLibrary* load()
{
    void* library = OpenRunTimeLibrary(DUSKLANE_FFMPEGTHUMBNAILER_SONAME, kWhat);
    if (!library) {
        return nullptr;
    }
    static ThumbnailerLibrary api;
    if (!ResolveFunction(library, "video_thumbnailer_create", api.create) ||
        !ResolveFunction(library, "video_thumbnailer_destroy", api.destroy) ||
        !ResolveFunction(library, "video_thumbnailer_create_image_data", api.createImageData) ||
        !ResolveFunction(library, "video_thumbnailer_destroy_image_data", api.destroyImageData) ||
        !ResolveFunction(library, "video_thumbnailer_generate_thumbnail_to_buffer", api.generateToBuffer) ||
        !ResolveFunction(library, "video_thumbnailer_set_size", api.setSize)) {
        ReportIncompleteLibrary(kWhat);
        return nullptr; // left open: a library is never unloaded once its constructors ran
    }
    return &api;
}

} // namespace

const ThumbnailerLibrary* ThumbnailerLibrary::get()
{
    static const ThumbnailerLibrary* const library = load();
    return library;
}

} // namespace host::platform::linux_desktop
