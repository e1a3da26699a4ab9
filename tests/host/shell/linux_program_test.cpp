#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

#include "host/platform/linux/autostart_registry.h"
#include "host/platform/linux/instance_link.h"
#include "host/platform/linux/linux_program.h"
#include "host/platform/linux/linux_startup_services.h"
#include "host/platform/linux/qt_tray.h"
#include "host/platform/sim/sim_registry.h"
#include "host/shell/command_line.h"
#include "host/shell/startup_run_value.h"
#include "shell_fixture.h"

namespace host::testing {
namespace {

using namespace platform::linux_desktop;

QString BinDir()
{
    const QByteArray dir = qgetenv("DUSKLANE_BIN_DIR");
    return dir.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../../bin") : QString::fromLocal8Bit(dir);
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(LinuxProgram, LaunchOnStartupIsTheDesktopsAutostartEntry)
{
    QTemporaryDir folder;
    platform::sim::SimRegistry base;
    AutostartRegistry registry(base, folder.path() + QStringLiteral("/autostart"));
    InstanceLink link(folder.path());
    const QString program = QStringLiteral("/opt/Dusk Lane/$HOME/\"x\"/50%/dusklane");
    LinuxStartupServices startup(link, {"dusklane"}, program);
    const QString entry = folder.path() + QStringLiteral("/autostart/dusklane.desktop");

    ASSERT_TRUE(WriteStartupRunValue(registry, startup, true));
    const QByteArray text = ReadAll(entry);
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\nType=Application\nName=Dusklane\n"));
    EXPECT_TRUE(text.contains("\nExec=\"/opt/Dusk Lane/\\\\$HOME/\\\\\"x\\\\\"/50%%/dusklane\"\n")) << text.constData();
    auto key = registry.openCurrentUser(kRunKey, platform::Registry::Access::Read);
    EXPECT_EQ(key->getString(kRunValueName, 1024), u"\"" + program.toStdU16String() + u"\"");

    EXPECT_TRUE(WriteStartupRunValue(registry, startup, false));
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_TRUE(WriteStartupRunValue(registry, startup, false));

    // A path holding a line break cannot become an entry of its own keys.
    LinuxStartupServices odd(link, {"dusklane"}, QStringLiteral("/opt/x\nHidden=true"));
    EXPECT_FALSE(WriteStartupRunValue(registry, odd, true));
    EXPECT_FALSE(QFile::exists(entry));
    // An entry that cannot be written or deleted is reported, not taken for done (its name is held by a folder).
    ASSERT_TRUE(QDir().mkpath(entry));
    EXPECT_FALSE(WriteStartupRunValue(registry, startup, true));
    EXPECT_FALSE(WriteStartupRunValue(registry, startup, false));
    QDir(entry).removeRecursively();
    // Other keys still come from the base registry.
    base.setDword(u"Software\\Test", u"Value", 7);
    EXPECT_EQ(registry.openCurrentUser(u"Software\\Test", platform::Registry::Access::Read)->getDword(u"Value"), 7u);
}

TEST(LinuxProgram, TheCommandLineSplitsBackIntoArgv)
{
    QTemporaryDir folder;
    InstanceLink link(folder.path());
    LinuxStartupServices startup(link, {"/usr/bin/dusk lane", "a", "b c", "", "q\"uote\\", "\\\\"}, {});
    EXPECT_EQ(CollectCommandLineArguments(startup), (std::vector<std::string>{"a", "b c", "", "q\"uote\\", "\\\\"}));
}

// Two real processes (on the test session's X display when there is one): the second start reaches the first
// through the per-user lock, shows its hidden window and exits with 0.
TEST(LinuxProgram, ASecondStartActivatesTheFirstAndExits)
{
    const QString program = BinDir() + QStringLiteral("/dusklane");
    ASSERT_TRUE(QFile::exists(program)) << program.toStdString();
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path() + QStringLiteral("/run"));
    // Real X11 windows when the test session has a display, else offscreen.
    const QString display = qEnvironmentVariable("DUSKLANE_XVFB_DISPLAY");
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), display.isEmpty() ? QStringLiteral("offscreen")
                                                                             : QStringLiteral("xcb"));
    if (!display.isEmpty())
        environment.insert(QStringLiteral("DISPLAY"), display);
    QDir().mkpath(home.path() + QStringLiteral("/run"));
    QFile::setPermissions(home.path() + QStringLiteral("/run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                  QFileDevice::ExeOwner);

    QProcess first;
    first.setProcessEnvironment(environment);
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    first.start(program, {});
    ASSERT_TRUE(first.waitForStarted());

    // The test asks as a second instance would, once the first one holds the lock and listens.
    const QString socket = home.path() + QStringLiteral("/run/Dusklane_SingleInstanceMutex.socket");
    ASSERT_TRUE(pumpUntil([&] { return QFile::exists(socket); }, 20000));
    InstanceLink probe(home.path() + QStringLiteral("/run"));
    ASSERT_EQ(probe.acquire(QStringLiteral("Dusklane_SingleInstanceMutex")), InstanceLink::Acquire::HeldByAnother);
    std::optional<InstanceLink::WindowState> state;
    ASSERT_TRUE(pumpUntil([&] {
        state = probe.remoteFind(QStringLiteral("dusklane"));
        return state && state->visible;
    }, 20000));
    probe.remoteShow(QStringLiteral("dusklane"), 0); // hidden, as after closing it to the tray
    ASSERT_FALSE(probe.remoteFind(QStringLiteral("dusklane"))->visible);

    QProcess second;
    second.setProcessEnvironment(environment);
    second.start(program, {QStringLiteral("ignored")});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    state = probe.remoteFind(QStringLiteral("dusklane"));
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->visible);
    EXPECT_FALSE(state->iconic);

    first.terminate();
    EXPECT_TRUE(first.waitForFinished(10000));
}

QMainWindow* MainWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<QMainWindow*>(widget); window && window->windowTitle() == "dusklane")
            return window;
    }
    return nullptr;
}

// The real program in this process (offscreen, where no notification area exists: Qt keeps the icon and the
// test plays the desktop's part by emitting its activation), on the real module: the module's "getMonitors"
// call is answered, closing hides, a double click shows, and "Sair" from the tray menu ends the program.
TEST(LinuxProgram, RunsTheModuleAndQuitsFromTheTrayMenu)
{
    QTemporaryDir home;
    LinuxProgramOptions options;
    options.argv = {"dusklane", "a", "b c"};
    options.programPath = BinDir() + QStringLiteral("/dusklane");
    ASSERT_TRUE(QFile::exists(BinDir() + QStringLiteral("/data/app.so")));
    options.runtimeFolder = home.path() + QStringLiteral("/run");
    options.autostartFolder = home.path() + QStringLiteral("/autostart");

    int step = 0;
    int ticks = 0;
    QString monitorsReply;
    QStringList menuTexts;
    QTimer driver;
    const auto trayIcon = [] {
        return QCoreApplication::instance()->findChild<QSystemTrayIcon*>(QtTray::kIconObjectName);
    };
    QObject::connect(&driver, &QTimer::timeout, [&] {
        ++ticks;
        if (ticks > 1500) { // 30 s: something is stuck; fail and leave through the menu if it is there
            ADD_FAILURE() << "stuck at step " << step;
            step = 4;
        }
        QMainWindow* window = MainWindow();
        auto* view = window ? window->findChild<QWidget*>(QStringLiteral("dusklaneRootView")) : nullptr;
        switch (step) {
        case 0:
            if (!window || !window->isVisible() || !view || view->property("monitorsReply").toString().isEmpty())
                return;
            monitorsReply = view->property("monitorsReply").toString();
            EXPECT_EQ(window->centralWidget(), view);
            EXPECT_EQ(window->minimumSize(), QSize(900, 600));
            EXPECT_NE(trayIcon(), nullptr);
            window->close();
            step = 1;
            return;
        case 1:
            if (window->isVisible())
                return;
            emit trayIcon()->activated(QSystemTrayIcon::DoubleClick);
            step = 2;
            return;
        case 2:
            if (!window->isVisible())
                return;
            emit trayIcon()->activated(QSystemTrayIcon::Context);
            step = 3;
            return;
        case 3:
        case 4: {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) {
                if (step == 4 && trayIcon())
                    emit trayIcon()->activated(QSystemTrayIcon::Context);
                return;
            }
            for (QAction* action : menu->actions())
                menuTexts << (action->isSeparator() ? QStringLiteral("-") : action->text());
            for (QAction* action : menu->actions()) {
                if (action->text() == QLatin1String("Sair")) {
                    menu->setActiveAction(action);
                    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                    QCoreApplication::sendEvent(menu, &press);
                }
            }
            driver.stop();
            return;
        }
        default: return;
        }
    });
    driver.start(20);

    EXPECT_EQ(RunLinuxHost(options), 0);
    EXPECT_EQ(step, 3);
    EXPECT_TRUE(monitorsReply.startsWith(QStringLiteral("[{"))) << monitorsReply.toStdString();
    EXPECT_TRUE(monitorsReply.contains(QStringLiteral("\"isPrimary\": true"))) << monitorsReply.toStdString();
    EXPECT_EQ(menuTexts, (QStringList{QStringLiteral("Abrir"), QStringLiteral("-"), QStringLiteral("Sair")}));
    EXPECT_EQ(trayIcon(), nullptr); // removed on the way out
    EXPECT_EQ(MainWindow(), nullptr);
}

} // namespace
} // namespace host::testing
