#pragma once

namespace host::platform::linux_desktop {

// Descriptors 0, 1 and 2 that the program was started without are opened on /dev/null, so that no file or
// socket opened later lands on them and is read, written or closed by code that takes them for standard
// input, output or error. Call first thing, before any thread exists.
void KeepStandardDescriptorsOpen();

} // namespace host::platform::linux_desktop
