#pragma once

// The platform services the host logic runs on. Each member is a narrow interface close to the Windows
// operation it stands for; a backend (sim/ for tests, the live desktop later) fills them in. A null member
// means the backend does not offer that service.

namespace host::platform {

// still-image engine services (registry, wallpapers, displays, imaging, files, debug output)
// -- declared in their own headers and listed here --

// video engine services (window system, window events, media engine, process services)
// -- declared in their own headers and listed here --

struct Platform {
    // still-image engine members go here

    // video engine members go here
};

} // namespace host::platform
