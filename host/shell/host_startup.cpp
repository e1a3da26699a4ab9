#include "host/shell/host_startup.h"

#include <QString>

#include "engine/engine_project.h"
#include "host/host_context.h"
#include "host/platform/debug_output.h"
#include "host/platform/host_windows.h"
#include "host/platform/shell_platform.h"
#include "host/platform/startup_services.h"
#include "host/shell/command_line.h"
#include "host/shell/engine_view.h"
#include "host/shell/host_window.h"
#include "host/shell/wallpaper_engines.h"

namespace host {

using namespace platform;

namespace {

// The folder of the program's file, accepting either separator; empty when the program's path cannot be read
// (the project then has no module to look for: never the working directory's).
QString ProgramFolder(StartupServices& startup)
{
    const auto path = startup.moduleFileName();
    if (!path) {
        return {};
    }
    const QString file = QString::fromUtf16(path->data(), static_cast<qsizetype>(path->size()));
    const qsizetype cut = std::max(file.lastIndexOf(QLatin1Char('/')), file.lastIndexOf(QLatin1Char('\\')));
    if (cut < 0) {
        return {};
    }
    return cut == 0 ? file.left(1) : file.left(cut);
}

} // namespace

std::optional<int> ActivateRunningInstance(ShellPlatform& shell, std::uint64_t& mutexHandle)
{
    const auto mutex = shell.startup->createMutex(kSingleInstanceMutexName, true);
    if (!mutex.valid) {
        return std::nullopt; // no protection, but the program still starts
    }
    if (!mutex.alreadyExisted) {
        mutexHandle = mutex.handle;
        return std::nullopt;
    }
    HostWindowSystem& windows = *shell.windows;
    const WindowId other = windows.findWindowByTitle(kMainWindowTitle);
    if (other) {
        if (!windows.isVisible(other) || windows.isIconic(other)) {
            windows.showWindow(other, ShowCommand::Show);
            windows.showWindow(other, ShowCommand::Restore);
        }
        windows.setForegroundWindow(other);
    }
    shell.startup->closeHandle(mutex.handle);
    if (!other) {
        shell.startup->reportStartupProblem(
            "another copy is running but its window cannot be reached (still starting, stopped or hung); "
            "end that copy and start again");
        return kExitFirstInstanceUnreachable;
    }
    return 0;
}

void PrepareConsole(ShellPlatform& shell, EngineViewFactory& views)
{
    if (shell.startup->attachParentConsole() || !shell.startup->isDebuggerPresent()) {
        return;
    }
    // OpenDebugConsole
    if (shell.startup->allocConsole()) {
        views.resyncOutputStreams();
    }
}

int RunHost(HostContext& context, ShellPlatform& shell, EngineViewFactory& views)
{
    std::uint64_t mutexHandle = 0;
    if (const auto exitCode = ActivateRunningInstance(shell, mutexHandle)) {
        return *exitCode;
    }

    PrepareConsole(shell, views);
    shell.startup->comInitialize();

    auto project = engine::EngineProject::fromProgramFolder(ProgramFolder(*shell.startup),
                                                            CollectCommandLineArguments(*shell.startup));
    // The module's lines join the host's in its diagnostic output (the log file on Linux).
    if (DebugOutput* output = context.platform.debugOutput) {
        project.log = [output](std::string_view line) { output->write(line); };
    }

    WallpaperEngines engines(context);
    Win32WindowClassState classState;
    int exitCode = 0;
    {
        HostWindow window(context, shell, engines, views, classState, std::move(project));
        if (!window.CreateTopLevel(kMainWindowTitle, {10, 10}, {1280, 720})) {
            exitCode = 1;
        } else {
            window.SetQuitOnDestroy(false);
            Message message;
            while (shell.windows->getMessage(message)) {
                shell.windows->dispatchMessage(message);
            }
        }
        // However the loop ended, nothing of the render windows outlives the main window.
        engines.video().StopAllRenderWindows();
    }
    shell.startup->comUninitialize();
    // A worker that a stop gave up on and that is still hung when the host's state goes ends the process with
    // this code instead.
    context.video.reaper.setExitCodeIfHung(exitCode);
    // The mutex stays ours until the very end, as the process's own handle would.
    if (mutexHandle) {
        shell.startup->closeHandle(mutexHandle);
    }
    return exitCode;
}

} // namespace host
