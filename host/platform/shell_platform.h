#pragma once

namespace host::platform {

class HostWindowSystem; // host_windows.h
class TrayServices;     // tray.h
class StartupServices;  // startup_services.h

// The services of the host's own process and windows: the main window, its tray icon and menu, the start-up.
// They sit beside Platform (the desktop the host dresses) because one program may take them from another
// backend than the desktop's.
struct ShellPlatform {
    HostWindowSystem* windows = nullptr;
    TrayServices* tray = nullptr;
    StartupServices* startup = nullptr;
};

} // namespace host::platform
