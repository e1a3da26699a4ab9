#pragma once

#include "host/platform/platform.h"
#include "host/platform/sim/sim_debug_output.h"
#include "host/platform/sim/sim_displays.h"
#include "host/platform/sim/sim_files.h"
#include "host/platform/sim/sim_imaging.h"
#include "host/platform/sim/sim_media_engine.h"
#include "host/platform/sim/sim_process.h"
#include "host/platform/sim/sim_registry.h"
#include "host/platform/sim/sim_wallpapers.h"
#include "host/platform/sim/sim_win_events.h"
#include "host/platform/sim/sim_window_system.h"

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

    // video engine backends
    [[nodiscard]] SimWindowSystem& windows() { return m_windows; }
    [[nodiscard]] SimWinEvents& winEvents() { return m_winEvents; }
    [[nodiscard]] SimMediaPlatform& media() { return m_media; }
    [[nodiscard]] SimProcess& process() { return m_process; }

private:
    Platform m_platform;

    // still-image engine backends
    SimRegistry m_registry;
    SimDisplays m_displays;
    SimWallpapers m_wallpapers{m_displays, m_registry};
    SimFiles m_files;
    SimImaging m_imaging{m_files};
    SimDebugOutput m_debug;

    // video engine backends
    SimWindowSystem m_windows{m_files};
    SimWinEvents m_winEvents;
    SimMediaPlatform m_media;
    SimProcess m_process;
};

} // namespace host::platform::sim
