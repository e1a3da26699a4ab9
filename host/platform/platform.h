#pragma once

// The platform services the host logic runs on. Each member is a narrow interface close to the Windows
// operation it stands for; a backend fills them in: sim/ for the tests, or for the program the live Linux
// desktop (x11::LiveDesktop over x11/, qt/ and mpv/, with the registry and debug output of linux/). A null
// member means the backend does not offer that service.

namespace host::platform {

// still-image engine services (registry, wallpapers, displays, imaging, files, debug output)
class Registry;                // registry.h
class SystemWallpaper;         // system_wallpaper.h
class DesktopWallpaperFactory; // desktop_wallpaper.h
class Displays;                // displays.h
class Imaging;                 // imaging.h
class FileSystem;              // file_system.h
class DebugOutput;             // debug_output.h

// video engine services (window system, window events, media engine, process services)
class WindowSystem;    // window_system.h
class WinEvents;       // win_events.h
class MediaPlatform;   // media_engine.h
class ProcessServices; // process_services.h

// How the backend's paths are written: Windows paths (either separator, turned to backslashes) or this
// machine's own POSIX paths, kept as they are.
enum class PathStyle { Windows, Posix };

struct Platform {
    PathStyle pathStyle = PathStyle::Windows;

    // still-image engine members
    Registry* registry = nullptr;
    SystemWallpaper* systemWallpaper = nullptr;
    DesktopWallpaperFactory* desktopWallpaper = nullptr;
    Displays* displays = nullptr;
    Imaging* imaging = nullptr;
    FileSystem* files = nullptr;
    DebugOutput* debugOutput = nullptr;

    // video engine members
    WindowSystem* windows = nullptr;
    WinEvents* winEvents = nullptr;
    MediaPlatform* media = nullptr;
    ProcessServices* process = nullptr;
};

} // namespace host::platform
