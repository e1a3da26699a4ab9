#include "host/platform/linux/thumbnailer_library.h"

#include <dlfcn.h>

#include <cstdio>

namespace host::platform::linux_desktop {
namespace {

template <typename Function>
bool resolve(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

const ThumbnailerLibrary* load()
{
    void* library = dlopen(DUSKLANE_FFMPEGTHUMBNAILER_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "dusklane: video stills are not available: %s\n", dlerror());
        return nullptr;
    }
    static ThumbnailerLibrary api;
    if (!resolve(library, "video_thumbnailer_create", api.create) ||
        !resolve(library, "video_thumbnailer_destroy", api.destroy) ||
        !resolve(library, "video_thumbnailer_create_image_data", api.createImageData) ||
        !resolve(library, "video_thumbnailer_destroy_image_data", api.destroyImageData) ||
        !resolve(library, "video_thumbnailer_generate_thumbnail_to_buffer", api.generateToBuffer) ||
        !resolve(library, "video_thumbnailer_set_size", api.setSize)) {
        std::fprintf(stderr, "dusklane: video stills are not available: %s\n", dlerror());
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
