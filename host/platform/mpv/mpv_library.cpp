#include "host/platform/mpv/mpv_library.h"

#include "host/platform/run_time_library.h"

namespace host::platform::mpv {
namespace {

constexpr char kWhat[] = "video wallpapers";

const MpvLibrary* load()
{
    void* library = OpenRunTimeLibrary(DUSKLANE_MPV_SONAME, kWhat);
    if (!library) {
        return nullptr;
    }
    static MpvLibrary api;
    const bool complete = ResolveFunction(library, "mpv_create", api.create) &&
        ResolveFunction(library, "mpv_initialize", api.initialize) &&
        ResolveFunction(library, "mpv_terminate_destroy", api.terminateDestroy) &&
        ResolveFunction(library, "mpv_set_option", api.setOption) &&
        ResolveFunction(library, "mpv_set_option_string", api.setOptionString) &&
        ResolveFunction(library, "mpv_set_property", api.setProperty) &&
        ResolveFunction(library, "mpv_set_property_string", api.setPropertyString) &&
        ResolveFunction(library, "mpv_get_property", api.getProperty) &&
        ResolveFunction(library, "mpv_observe_property", api.observeProperty) &&
        ResolveFunction(library, "mpv_command_async", api.commandAsync) &&
        ResolveFunction(library, "mpv_wait_event", api.waitEvent) &&
        ResolveFunction(library, "mpv_set_wakeup_callback", api.setWakeupCallback) &&
        ResolveFunction(library, "mpv_free", api.free);
    if (!complete) {
        ReportIncompleteLibrary(kWhat);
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
