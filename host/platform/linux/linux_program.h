#pragma once

#include <QString>

#include <string>
#include <vector>

namespace host::platform::linux_desktop {

struct LinuxProgramOptions {
    std::vector<std::string> argv; // as the process got it, the program path first
    QString programPath;           // the program's file; the module lies in data/ beside it
    QString runtimeFolder;         // the instance lock and its socket; empty: the user's runtime folder
    QString autostartFolder;       // launch on start-up; empty: ~/.config/autostart
    QString logFile;               // the diagnostic lines; empty: the user's state folder (LogFileOutput)
};

// The program on Linux: the host's own windows, tray icon, instance lock and autostart entry are the user's
// real desktop; the desktop shell side (wallpapers, render windows) runs on the simulated desktop, whose monitors
// follow the real screens. Needs the QApplication; returns the exit code.
int RunLinuxHost(const LinuxProgramOptions& options);

// main(): makes the QApplication and runs the program.
int RunLinuxProgram(int argc, char** argv);

} // namespace host::platform::linux_desktop
