#include "host/platform/mpv/mpv_library.h"

#include <dlfcn.h>

#include <cstdio>

namespace host::platform::mpv {
namespace {

template <typename Function>
bool resolve(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

const MpvLibrary* load()
{
    void* library = dlopen(DUSKLANE_MPV_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "dusklane: video wallpapers are not available: %s\n", dlerror());
        return nullptr;
    }
    static MpvLibrary api;
    const bool complete = resolve(library, "mpv_create", api.create) &&
                          resolve(library, "mpv_initialize", api.initialize) &&
                          resolve(library, "mpv_terminate_destroy", api.terminateDestroy) &&
                          resolve(library, "mpv_set_option", api.setOption) &&
                          resolve(library, "mpv_set_option_string", api.setOptionString) &&
                          resolve(library, "mpv_set_property", api.setProperty) &&
                          resolve(library, "mpv_set_property_string", api.setPropertyString) &&
                          resolve(library, "mpv_get_property", api.getProperty) &&
                          resolve(library, "mpv_observe_property", api.observeProperty) &&
                          resolve(library, "mpv_command_async", api.commandAsync) &&
                          resolve(library, "mpv_wait_event", api.waitEvent) &&
                          resolve(library, "mpv_set_wakeup_callback", api.setWakeupCallback);
    if (!complete) {
        std::fprintf(stderr, "dusklane: video wallpapers are not available: %s\n", dlerror());
        return nullptr; // kept open: a library is never unloaded once its constructors ran
    }
    return &api;
}

} // namespace

const MpvLibrary* MpvLibrary::get()
{
    static const MpvLibrary* const library = load();
    return library;
}

} // namespace host::platform::mpv
