#include "host/platform/linux/linux_program.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include <unistd.h>

#include <cstdio>

#include "engine/detail/module_preload.h"
#include "engine/engine_project.h"
#include "host/host_context.h"
#include "host/platform/linux/autostart_registry.h"
#include "host/platform/linux/instance_link.h"
#include "host/platform/linux/linux_startup_services.h"
#include "host/platform/linux/log_file_output.h"
#include "host/platform/linux/qt_host_windows.h"
#include "host/platform/linux/qt_tray.h"
#include "host/platform/linux/session_environment.h"
#include "host/platform/linux/standard_descriptors.h"
#include "host/platform/linux/termination_signals.h"
#include "host/platform/shell_platform.h"
#include "host/platform/x11/x11_connection.h"
#include "host/shell/host_startup.h"
#include "host/shell/host_window.h"
#include "host/shell/qt_engine_view.h"
#include "host/platform/linux/native_plugins.h"

namespace host::platform::linux_desktop {

int RunLinuxHost(const LinuxProgramOptions& options)
{
    // Diagnostic lines go to a capped file; the program keeps none of them in memory.
    LogFileOutput log(options.logFile.isEmpty() ? LogFileOutput::defaultPath() : options.logFile);
    x11::LiveDesktop::Options desktopOptions = options.desktop;
    desktopOptions.log = &log; // the desktop reads its files as it starts
    x11::LiveDesktop desktop(desktopOptions);
    if (const QString missing = desktop.unavailableFeatures(); !missing.isEmpty()) {
        std::fprintf(stderr, "dusklane: %s\n", missing.toLocal8Bit().constData());
    }

    AutostartRegistry registry(desktop.registry(), options.autostartFolder);
    Platform platform = desktop.platform();
    platform.registry = &registry;
    platform.debugOutput = &log;
    HostContext context(platform);

    InstanceLink link(options.runtimeFolder);
    QtHostWindows windows(&link);
    QtTray tray(windows);
    LinuxStartupServices startup(link, options.argv, options.programPath);
    ShellPlatform shell{&windows, &tray, &startup};
    QtEngineViewFactory views(windows, RegisterNativePlugin, options.modulePreload);
    // A log-out (SIGTERM), Ctrl+C or a closed terminal leaves as "Sair" does: the layout stays on the desktop.
    TerminationSignals termination([&windows, &log](int signal) {
        debugPrintf(log, "[Host] Signal %d: leaving as from the menu.\n", signal);
        const WindowId main = windows.findWindowByTitle(kMainWindowTitle);
        if (!main || !windows.postMessage({main, kLeaveProgramMessage, 0, 0})) {
            windows.postQuitMessage(0);
        }
    });
    return RunHost(context, shell, views);
}

int RunLinuxProgram(int argc, char** argv)
{
    KeepStandardDescriptorsOpen();
    LinuxProgramOptions options;
    for (int i = 0; i < argc; ++i) {
        options.argv.emplace_back(argv[i]); // before Qt takes out the options it knows
    }
    PrepareSessionEnvironment(SessionEnvironment::process(), ::getuid());
    // Before any other use of Xlib: the live desktop talks to the X server from several threads.
    x11::PrepareXlibThreads();
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // Wayland's app id: the desktop entry's name (on X11 the window class is the program's name).
    QGuiApplication::setDesktopFileName(QStringLiteral("dusklane"));
    options.programPath = QCoreApplication::applicationFilePath();
    // The module's file loads while the desktop and the host's window are set up: the window waits for it.
    options.modulePreload = std::make_shared<engine::detail::ModulePreload>(
        engine::EngineProject::fromProgramFolder(QFileInfo(options.programPath).absolutePath()).modulePath);
    return RunLinuxHost(options);
}

} // namespace host::platform::linux_desktop
