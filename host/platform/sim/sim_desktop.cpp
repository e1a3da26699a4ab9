/*
 * Points the Platform at the simulated backends and ties together those that need each other
 * through callbacks. The pointers and callbacks refer to members of this object, so it has to stay
 * in place and outlive its users.
 */
#include "host/platform/sim/sim_desktop.h"

namespace host::platform::sim {

SimDesktop::SimDesktop()
{
    // still-image engine backends
    m_platform.registry = &m_registry;
    // One object serves both wallpaper interfaces, so they share their state.
    m_platform.systemWallpaper = &m_wallpapers;
    m_platform.desktopWallpaper = &m_wallpapers;
    m_platform.displays = &m_displays;
    m_platform.imaging = &m_imaging;
    m_platform.files = &m_files;
    m_platform.debugOutput = &m_debug;

    // video engine backends
    m_platform.windows = &m_windows;
    m_platform.winEvents = &m_winEvents;
    m_platform.media = &m_media;
    m_platform.process = &m_process;
    // Window events reach the event hooks this way without the window system knowing of them.
    m_windows.setEventSink([this](std::uint32_t event, WindowId window, std::int32_t idObject, bool own) {
        m_winEvents.raise(event, window, idObject, own);
    });
    // SimDisplays::fromWindow() needs window positions, which only the window system has.
    m_displays.setWindowRectLookup([this](WindowId window) { return m_windows.windowRect(window); });
}

SimDesktop::~SimDesktop() = default;

} // namespace host::platform::sim
