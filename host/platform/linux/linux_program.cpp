#include "host/platform/linux/linux_program.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <unistd.h>

#include "host/host_context.h"
#include "host/platform/linux/autostart_registry.h"
#include "host/platform/linux/instance_link.h"
#include "host/platform/linux/linux_startup_services.h"
#include "host/platform/linux/log_file_output.h"
#include "host/platform/linux/qt_host_windows.h"
#include "host/platform/linux/qt_tray.h"
#include "host/platform/linux/session_environment.h"
#include "host/platform/shell_platform.h"
#include "host/platform/sim/sim_desktop.h"
#include "host/shell/host_startup.h"
#include "host/shell/qt_engine_view.h"
#include "host/platform/linux/native_plugins.h"

namespace host::platform::linux_desktop {
namespace {

constexpr int kTaskbarHeight = 40;

Rect DevicePixels(const QRect& rect, qreal ratio)
{
    const int left = qRound(rect.x() * ratio);
    const int top = qRound(rect.y() * ratio);
    return {left, top, left + qRound(rect.width() * ratio), top + qRound(rect.height() * ratio)};
}

// The simulated desktop's monitors follow the real screens, so that "getMonitors" tells the truth.
class ScreenMirror {
public:
    explicit ScreenMirror(sim::SimDesktop& desktop) : m_desktop(desktop)
    {
        update();
        auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        const auto watch = [this](QScreen* screen) {
            QObject::connect(screen, &QScreen::geometryChanged, &m_context, [this] { update(); });
            QObject::connect(screen, &QScreen::availableGeometryChanged, &m_context, [this] { update(); });
        };
        for (QScreen* screen : QGuiApplication::screens())
            watch(screen);
        QObject::connect(app, &QGuiApplication::screenAdded, &m_context, [this, watch](QScreen* screen) {
            watch(screen);
            update();
        });
        QObject::connect(app, &QGuiApplication::screenRemoved, &m_context, [this] { update(); });
        QObject::connect(app, &QGuiApplication::primaryScreenChanged, &m_context, [this] { update(); });
    }

    [[nodiscard]] Rect virtualScreen() const { return m_virtual; }
    [[nodiscard]] Rect primary() const { return m_primary; }

private:
    void update()
    {
        auto& displays = m_desktop.displays();
        for (const auto& monitor : displays.monitors())
            displays.removeMonitor(monitor.id);
        QScreen* primaryScreen = QGuiApplication::primaryScreen();
        m_virtual = {};
        bool first = true;
        for (QScreen* screen : QGuiApplication::screens()) {
            const Rect rect = DevicePixels(screen->geometry(), screen->devicePixelRatio());
            const Rect work = DevicePixels(screen->availableGeometry(), screen->devicePixelRatio());
            const bool isPrimary = screen == primaryScreen;
            displays.addMonitor(rect, work, isPrimary, screen->name().toStdU16String());
            if (isPrimary)
                m_primary = rect;
            m_virtual = first ? rect
                              : Rect{std::min(m_virtual.left, rect.left), std::min(m_virtual.top, rect.top),
                                     std::max(m_virtual.right, rect.right), std::max(m_virtual.bottom, rect.bottom)};
            first = false;
        }
    }

    sim::SimDesktop& m_desktop;
    Rect m_virtual;
    Rect m_primary;
    QObject m_context;
};

} // namespace

int RunLinuxHost(const LinuxProgramOptions& options)
{
    sim::SimDesktop desktop;
    ScreenMirror screens(desktop);
    const Rect primary = screens.primary();
    desktop.windows().buildShell(sim::SimShellBehaviour::Classic, screens.virtualScreen(),
                                 {primary.left, primary.bottom - kTaskbarHeight, primary.right, primary.bottom});

    AutostartRegistry registry(desktop.registry(), options.autostartFolder);
    Platform platform = desktop.platform();
    platform.registry = &registry;
    // Diagnostic lines go to a capped file; the program keeps none of them in memory.
    LogFileOutput log(options.logFile.isEmpty() ? LogFileOutput::defaultPath() : options.logFile);
    platform.debugOutput = &log;
    HostContext context(platform);

    InstanceLink link(options.runtimeFolder);
    QtHostWindows windows(&link);
    QtTray tray(windows);
    LinuxStartupServices startup(link, options.argv, options.programPath);
    ShellPlatform shell{&windows, &tray, &startup};
    QtEngineViewFactory views(windows, RegisterNativePlugin);
    return RunHost(context, shell, views);
}

int RunLinuxProgram(int argc, char** argv)
{
    LinuxProgramOptions options;
    for (int i = 0; i < argc; ++i)
        options.argv.emplace_back(argv[i]); // before Qt takes out the options it knows
    PrepareSessionEnvironment(SessionEnvironment::process(), ::getuid());
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    options.programPath = QCoreApplication::applicationFilePath();
    return RunLinuxHost(options);
}

} // namespace host::platform::linux_desktop
