#pragma once

#include "host/platform/platform.h"
#include "host/platform/sim/sim_debug_output.h"
#include "host/platform/sim/sim_displays.h"
#include "host/platform/sim/sim_files.h"
#include "host/platform/sim/sim_imaging.h"
#include "host/platform/sim/sim_registry.h"
#include "host/platform/sim/sim_wallpapers.h"

namespace host::platform::sim {

// The simulated Windows desktop: owns every simulated backend and the Platform that points at them.
// Deterministic; tests drive it and inspect it through the backends' test APIs. It starts with no monitors,
// the temporary folder C:\Users\u\AppData\Local\Temp\ and the usual registry keys.
class SimDesktop {
public:
    SimDesktop();
    ~SimDesktop();
    SimDesktop(const SimDesktop&) = delete;
    SimDesktop& operator=(const SimDesktop&) = delete;

    [[nodiscard]] Platform& platform() { return m_platform; }

    // still-image engine backends
    [[nodiscard]] SimRegistry& registry() { return m_registry; }
    [[nodiscard]] SimDisplays& displays() { return m_displays; }
    [[nodiscard]] SimWallpapers& wallpapers() { return m_wallpapers; }
    [[nodiscard]] SimFiles& files() { return m_files; }
    [[nodiscard]] SimImaging& imaging() { return m_imaging; }
    [[nodiscard]] SimDebugOutput& debug() { return m_debug; }

    // video engine backends (window system, window events, media, process services) go here

private:
    Platform m_platform;

    // still-image engine backends
    SimRegistry m_registry;
    SimDisplays m_displays;
    SimWallpapers m_wallpapers{m_displays, m_registry};
    SimFiles m_files;
    SimImaging m_imaging{m_files};
    SimDebugOutput m_debug;

    // video engine backends go here
};

} // namespace host::platform::sim
