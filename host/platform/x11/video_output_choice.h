#pragma once

#include <string>

namespace host::platform::x11 {

// libmpv's video output list when nobody chose one: the GPU output first only where a GPU render node exists
// (`renderNodeFolder` holds a "renderD*" entry), else the plain X11 output alone. A GPU output that fails
// leaves the whole graphics driver stack loaded for the rest of the run, so it is not tried for nothing.
[[nodiscard]] std::string DefaultVideoOutput(const std::string& renderNodeFolder = "/dev/dri");

} // namespace host::platform::x11
