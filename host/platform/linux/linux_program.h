#pragma once

#include <QString>

#include "host/platform/x11/live_desktop.h"

#include <memory>
#include <string>
#include <vector>

namespace engine::detail {
class ModulePreload;
}

namespace host::platform::linux_desktop {

struct LinuxProgramOptions {
    std::vector<std::string> argv;     // as the process got it, the program path first
    QString programPath;               // the program's file; the module lies in data/ beside it
    QString runtimeFolder;             // the instance lock and its socket; empty: the user's runtime folder
    QString autostartFolder;           // launch on start-up; empty: ~/.config/autostart
    QString logFile;                   // the diagnostic lines; empty: the user's state folder (LogFileOutput)
    x11::LiveDesktop::Options desktop; // the live desktop: X server, per-user files
    // The module's file, already being opened on a worker; null: the engine opens it when it starts.
    std::shared_ptr<engine::detail::ModulePreload> modulePreload;
};

// The program on Linux: the host's own windows, tray icon, instance lock and autostart entry, and the desktop
// side (wallpapers, monitors, render windows, window events) on the live desktop. Needs the QApplication;
// returns the exit code.
int RunLinuxHost(const LinuxProgramOptions& options);

// main(): makes the QApplication and runs the program.
int RunLinuxProgram(int argc, char** argv);

} // namespace host::platform::linux_desktop
