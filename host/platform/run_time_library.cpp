/*
 * Opens shared libraries with dlopen and reports on stderr, with the reason from dlerror(), when
 * one cannot be used.
 */
#include "host/platform/run_time_library.h"

#include <cstdio>

namespace host::platform {

void* OpenRunTimeLibrary(const char* soname, const char* what)
{
    void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "dusklane: %s are not available: %s\n", what, dlerror());
    }
    return library;
}

void ReportIncompleteLibrary(const char* what)
{
    // dlerror() tells of the latest failure and then clears it, so call this right after the
    // failed lookup.
    std::fprintf(stderr, "dusklane: %s are not available: %s\n", what, dlerror());
}

} // namespace host::platform
