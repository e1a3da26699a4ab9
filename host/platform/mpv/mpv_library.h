#pragma once

#include <mpv/client.h>

namespace host::platform::mpv {

// libmpv, opened on first use rather than linked: it pulls in the whole tree of media libraries, whose loading
// alone would hold up every start by a fifth of a second, also for someone who only ever sets pictures.
struct MpvLibrary {
    decltype(&::mpv_create) create = nullptr;
    decltype(&::mpv_initialize) initialize = nullptr;
    decltype(&::mpv_terminate_destroy) terminateDestroy = nullptr;
    decltype(&::mpv_set_option) setOption = nullptr;
    decltype(&::mpv_set_option_string) setOptionString = nullptr;
    decltype(&::mpv_set_property) setProperty = nullptr;
    decltype(&::mpv_set_property_string) setPropertyString = nullptr;
    decltype(&::mpv_get_property) getProperty = nullptr;
    decltype(&::mpv_observe_property) observeProperty = nullptr;
    decltype(&::mpv_command_async) commandAsync = nullptr;
    decltype(&::mpv_wait_event) waitEvent = nullptr;
    decltype(&::mpv_set_wakeup_callback) setWakeupCallback = nullptr;
    decltype(&::mpv_free) free = nullptr;

    // The library, loaded once for the process (safe from any thread); null when it cannot be opened or lacks a
    // function, which is said once on stderr.
    static const MpvLibrary* get();
};

} // namespace host::platform::mpv
