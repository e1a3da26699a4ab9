#pragma once

#include <dlfcn.h>

namespace host::platform {

// A system library opened on first use instead of linked (RTLD_NOW, its symbols kept local). It is never closed:
// a library is not unloaded once its constructors ran. Null when it cannot be opened; `what` then goes on stderr
// as "dusklane: <what> are not available: <reason>".
void* OpenRunTimeLibrary(const char* soname, const char* what);
// The same line for a library that lacks a function.
void ReportIncompleteLibrary(const char* what);

template <typename Function>
bool ResolveFunction(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

} // namespace host::platform
