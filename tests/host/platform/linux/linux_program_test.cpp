#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <map>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/platform/linux/autostart_registry.h"
#include "host/platform/linux/instance_link.h"
#include "host/platform/linux/linux_program.h"
#include "host/platform/linux/linux_startup_services.h"
#include "host/platform/linux/log_file_output.h"
#include "host/platform/linux/qt_tray.h"
#include "host/platform/linux/session_environment.h"
#include "host/platform/linux/standard_descriptors.h"
#include "host/platform/sim/sim_registry.h"
#include "host/shell/command_line.h"
#include "host/shell/host_startup.h"
#include "host/shell/startup_run_value.h"
#include "shell_fixture.h"

namespace host::testing {
namespace {

using namespace platform::linux_desktop;

QString BinDir()
{
    const QByteArray dir = qgetenv("DUSKLANE_BIN_DIR");
    return dir.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../../bin")
                         : QString::fromLocal8Bit(dir);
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

// Installed, the program lives in a private folder with a link in bin/; the autostart entry names the link only
// when it really leads to the program that writes the entry.
TEST(LinuxProgram, AnInstalledProgramsAutostartEntryNamesItsLinkInBin)
{
    QTemporaryDir folder;
    platform::sim::SimRegistry base;
    AutostartRegistry registry(base, folder.path() + QStringLiteral("/autostart"));
    InstanceLink link(folder.path());
    const QString prefix = folder.path() + QStringLiteral("/usr");
    const QString program = prefix + QStringLiteral("/lib/dusklane/dusklane");
    const QString other = prefix + QStringLiteral("/lib/other/dusklane");
    const QString launcher = prefix + QStringLiteral("/bin/dusklane");
    ASSERT_TRUE(QDir().mkpath(prefix + QStringLiteral("/lib/dusklane")) &&
                QDir().mkpath(prefix + QStringLiteral("/bin")) && QDir().mkpath(prefix + QStringLiteral("/lib/other")));
    for (const QString& file : {program, other}) {
        QFile made(file);
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    }
    const QString entry = folder.path() + QStringLiteral("/autostart/dusklane.desktop");
    LinuxStartupServices startup(link, {"dusklane"}, program);

    struct Case {
        const char* name;
        QString linkTarget; // empty: no link in bin/
        QString named;
    };
    const Case cases[] = {
        {"link to the program", QStringLiteral("../lib/dusklane/dusklane"), launcher},
        {"no link", QString(), program},
        {"link to another program", QStringLiteral("../lib/other/dusklane"), program},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(launcher);
        if (!c.linkTarget.isEmpty()) {
            ASSERT_EQ(::symlink(c.linkTarget.toLocal8Bit().constData(), launcher.toLocal8Bit().constData()), 0);
        }
        ASSERT_TRUE(WriteStartupRunValue(registry, startup, true));
        EXPECT_TRUE(ReadAll(entry).contains("\nExec=\"" + c.named.toUtf8() + "\"\n")) << ReadAll(entry).constData();
    }
}

TEST(LinuxProgram, TheCommandLineSplitsBackIntoArgv)
{
    QTemporaryDir folder;
    InstanceLink link(folder.path());
    const std::vector<std::string> arguments{"a", "b c", "", "q\"uote\\", "\\\\"};
    // A program path holding quotes (and blanks) never spills into the arguments.
    for (const std::string program : {"/usr/bin/dusk lane", "/tmp/a\"b c/dusklane", "/tmp/a\"b/dusklane", "\"x"}) {
        SCOPED_TRACE(program);
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        LinuxStartupServices startup(link, argv, {});
        EXPECT_EQ(CollectCommandLineArguments(startup), arguments);
    }
}

// Before Qt starts, a session without a runtime folder gets a private one of ours (so Qt prints nothing), and
// one without a session bus address gets the user bus socket in it (so the D-Bus library starts no bus of its
// own); what the session gives is kept.
TEST(LinuxProgram, TheSessionEnvironmentIsCompletedBeforeQtStarts)
{
    QTemporaryDir folder;
    const uid_t user = ::getuid();
    std::map<std::string, QByteArray> variables;
    const SessionEnvironment environment{[&](const char* name) -> std::optional<QByteArray> {
                                             const auto it = variables.find(name);
                                             return it == variables.end() ? std::nullopt
                                                                          : std::optional<QByteArray>(it->second);
                                         },
                                         [&](const char* name, const QByteArray& value) { variables[name] = value; }};
    const QString temp = folder.path() + QStringLiteral("/tmp dir");
    ASSERT_TRUE(QDir().mkpath(temp));
    const QString ours = temp + QStringLiteral("/dusklane-runtime-%1").arg(user);
    const auto mode = [](const QString& path) {
        struct stat info { };
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : 0u;
    };

    variables = {{"TMPDIR", QFile::encodeName(temp)},
                 {"HOME", QFile::encodeName(folder.path())},
                 {"XDG_RUNTIME_DIR", QByteArray()}};
    PrepareSessionEnvironment(environment, user);
    EXPECT_EQ(variables["XDG_RUNTIME_DIR"], QFile::encodeName(ours));
    EXPECT_EQ(mode(ours), 0700u);
    EXPECT_EQ(variables["DBUS_SESSION_BUS_ADDRESS"], UnixSocketBusAddress(ours + QStringLiteral("/bus")));
    EXPECT_TRUE(variables["DBUS_SESSION_BUS_ADDRESS"].contains("/tmp%20dir/")) << "escaped as D-Bus wants";

    // A folder of ours left open to others is closed again; one that is a link, or not ours, is not used.
    ::chmod(QFile::encodeName(ours).constData(), 0755);
    EXPECT_EQ(PrivateRuntimeFolder(temp, {}, user), ours);
    EXPECT_EQ(mode(ours), 0700u);
    QDir(ours).removeRecursively();
    ASSERT_TRUE(QFile::link(folder.path(), ours));
    const QString cacheFallback = folder.path() + QStringLiteral("/cache/dusklane/runtime");
    EXPECT_EQ(PrivateRuntimeFolder(temp, folder.path() + QStringLiteral("/cache"), user), cacheFallback);
    EXPECT_EQ(mode(cacheFallback), 0700u);
    EXPECT_EQ(PrivateRuntimeFolder(temp, {}, user), QString());
    QFile::remove(ours);
    ASSERT_TRUE(QDir().mkpath(ours));
    EXPECT_EQ(PrivateRuntimeFolder(temp, {}, user + 1), QString()) << "a folder of another user";

    // What the session gives stays as it is.
    variables = {{"XDG_RUNTIME_DIR", "/run/user/1000"}, {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/bus"}};
    PrepareSessionEnvironment(environment, user);
    EXPECT_EQ(variables["XDG_RUNTIME_DIR"], "/run/user/1000");
    EXPECT_EQ(variables["DBUS_SESSION_BUS_ADDRESS"], "unix:path=/run/bus");
    variables.erase("DBUS_SESSION_BUS_ADDRESS");
    PrepareSessionEnvironment(environment, user);
    EXPECT_EQ(variables["DBUS_SESSION_BUS_ADDRESS"], "unix:path=/run/user/1000/bus");
}

std::string DescriptorTarget(int fd)
{
    char buffer[512] = {};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const auto length = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
    return length < 0 ? std::string() : std::string(buffer, static_cast<std::size_t>(length));
}

// A program started with standard input and error closed gets them on /dev/null, so that the files it opens
// later never take those numbers; standard output, which it had, stays where it was.
TEST(LinuxProgram, StandardDescriptorsMissingAtStartAreOpenedOnDevNull)
{
    const std::string output = DescriptorTarget(1);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(0);
        ::close(2);
        KeepStandardDescriptorsOpen();
        int failures = 0;
        failures |= DescriptorTarget(0) == "/dev/null" ? 0 : 1;
        failures |= DescriptorTarget(1) == output ? 0 : 2;
        failures |= DescriptorTarget(2) == "/dev/null" ? 0 : 4;
        const int next = ::open("/dev/null", O_RDONLY);
        failures |= next > 2 ? 0 : 8;
        ::_exit(failures);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "bit 1: stdin, 2: stdout, 4: stderr, 8: next open";
}

// The running program's diagnostic lines go to a capped file in the user's state folder, never into memory: the
// current file stays under the limit, one older file is kept, and the newest line is always the file's last.
TEST(LinuxProgram, DiagnosticsGoToACappedLogFile)
{
    QTemporaryDir folder;
    qputenv("XDG_STATE_HOME", QFile::encodeName(folder.path() + QStringLiteral("/state")));
    EXPECT_EQ(LogFileOutput::defaultPath(), folder.path() + QStringLiteral("/state/dusklane/dusklane.log"));
    qunsetenv("XDG_STATE_HOME");
    EXPECT_EQ(LogFileOutput::defaultPath(), QDir::homePath() + QStringLiteral("/.local/state/dusklane/dusklane.log"));

    const QString path = folder.path() + QStringLiteral("/state/dusklane/dusklane.log");
    constexpr std::int64_t kLimit = 4096;
    {
        LogFileOutput log(path, kLimit);
        std::vector<std::thread> writers;
        for (int t = 0; t < 4; ++t) {
            writers.emplace_back([&log, t] {
                for (int i = 0; i < 500; ++i)
                    log.write("[VideoWP] line " + std::to_string(t) + "/" + std::to_string(i) + "\n");
            });
        }
        for (auto& writer : writers)
            writer.join();
        log.write("[Channel] the last line\n");
        log.write(std::string(3 * kLimit, 'x') + "end\n"); // longer than the limit: its end is kept
        log.write("[Channel] after the long one\n");
    }
    const QFileInfo current(path), older(path + QStringLiteral(".1"));
    ASSERT_TRUE(current.exists());
    ASSERT_TRUE(older.exists());
    EXPECT_LE(current.size(), kLimit);
    EXPECT_LE(older.size(), kLimit);
    EXPECT_EQ(current.permissions() & 0x0077, QFileDevice::Permissions()) << "private to its user";
    EXPECT_TRUE(ReadAll(path).endsWith("[Channel] after the long one\n"));
    EXPECT_TRUE(ReadAll(path + QStringLiteral(".1")).endsWith("xxxend\n"));
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".2")));
}

// The lock is the kernel's: whatever a left-over lock file holds, a start that finds no live owner owns it; a
// live owner (another open of the file, as another process would have) keeps it until it lets go.
TEST(LinuxProgram, ADamagedLockFileIsTakenOverAndALiveOneIsNot)
{
    const QString name = QStringLiteral("Dusklane_SingleInstanceMutex");
    QTemporaryDir folder;
    const QString lockPath = folder.path() + QLatin1Char('/') + name + QStringLiteral(".lock");
    const QByteArray contents[] = {QByteArray(), QByteArray("garbage\x01\xff"), QByteArray("4"),
                                   QByteArray::number(QCoreApplication::applicationPid()).left(3),
                                   QByteArray::number(QCoreApplication::applicationPid()) + "\ndusklane\nhost"};
    for (const QByteArray& content : contents) {
        SCOPED_TRACE(content.toStdString());
        QFile file(lockPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        InstanceLink first(folder.path());
        ASSERT_EQ(first.acquire(name), InstanceLink::Acquire::Owned);
        InstanceLink second(folder.path());
        EXPECT_EQ(second.acquire(name), InstanceLink::Acquire::HeldByAnother);
        first.release();
        InstanceLink third(folder.path());
        EXPECT_EQ(third.acquire(name), InstanceLink::Acquire::Owned) << "the owner let go";
    }
    // A lock file without write access still serves.
    QFile::setPermissions(lockPath, QFileDevice::ReadOwner);
    InstanceLink readOnly(folder.path());
    EXPECT_EQ(readOnly.acquire(name), InstanceLink::Acquire::Owned);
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
    // No session bus: the program must not have D-Bus start one for the session (it would outlive the program
    // and leave its address under ~/.dbus).
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    // Real X11 windows when the test session has a display, else offscreen.
    const QString display = qEnvironmentVariable("DUSKLANE_XVFB_DISPLAY");
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                       display.isEmpty() ? QStringLiteral("offscreen") : QStringLiteral("xcb"));
    if (!display.isEmpty())
        environment.insert(QStringLiteral("DISPLAY"), display);
    QDir().mkpath(home.path() + QStringLiteral("/run"));
    QFile::setPermissions(home.path() + QStringLiteral("/run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A lock file left damaged by an earlier run does not keep the program from starting.
    QFile damaged(home.path() + QStringLiteral("/run/Dusklane_SingleInstanceMutex.lock"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("4");
    damaged.close();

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
    ASSERT_TRUE(pumpUntil(
        [&] {
            state = probe.remoteFind(QStringLiteral("dusklane"));
            return state && state->visible;
        },
        20000));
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

    // A first copy that is stopped cannot answer: the next start says so and fails instead of ending as if it
    // had shown the window.
    ASSERT_EQ(::kill(static_cast<pid_t>(first.processId()), SIGSTOP), 0);
    QProcess third;
    third.setProcessEnvironment(environment);
    third.start(program, {});
    const bool thirdEnded = third.waitForFinished(20000);
    ::kill(static_cast<pid_t>(first.processId()), SIGCONT);
    ASSERT_TRUE(thirdEnded);
    EXPECT_EQ(third.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(third.exitCode(), kExitFirstInstanceUnreachable);
    EXPECT_TRUE(third.readAllStandardError().contains("dusklane: another copy is running"));

    first.terminate();
    EXPECT_TRUE(first.waitForFinished(10000));
    EXPECT_FALSE(QFileInfo::exists(home.path() + QStringLiteral("/.dbus"))) << "a session bus was started";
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
// test plays the desktop's part by emitting its activation), on the real module: the module mounts its root in the
// styled window, closing minimises (it hides only while a notification area shows the icon), a double click
// shows, and "Sair" from the tray menu ends the program.
TEST(LinuxProgram, RunsTheModuleAndQuitsFromTheTrayMenu)
{
    QTemporaryDir home;
    LinuxProgramOptions options;
    options.argv = {"dusklane", "a", "b c"};
    options.programPath = BinDir() + QStringLiteral("/dusklane");
    ASSERT_TRUE(QFile::exists(BinDir() + QStringLiteral("/data/app.so")));
    options.runtimeFolder = home.path() + QStringLiteral("/run");
    options.autostartFolder = home.path() + QStringLiteral("/autostart");
    options.logFile = home.path() + QStringLiteral("/state/dusklane.log");
    options.desktop.registryFile = home.path() + QStringLiteral("/registry.json");
    options.desktop.stateFile = home.path() + QStringLiteral("/desktop-wallpaper.json");
    options.desktop.tempFolder = home.path() + QStringLiteral("/tmp");

    int step = 0;
    int ticks = 0;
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
            // The module styles and shows the window, then mounts its root; after its first frame the host
            // shows the window too and adds the tray icon.
            if (!window || !window->isVisible() || !view || !view->findChild<QWidget*>(QStringLiteral("AppRoot")) ||
                !trayIcon())
                return;
            EXPECT_EQ(window->centralWidget(), view);
            EXPECT_EQ(window->minimumSize(), QSize(800, 600));
            window->close();
            step = 1;
            return;
        case 1:
            if (QSystemTrayIcon::isSystemTrayAvailable() ? window->isVisible()
                                                         : !window->isVisible() || !window->isMinimized())
                return;
            emit trayIcon()->activated(QSystemTrayIcon::DoubleClick);
            step = 2;
            return;
        case 2:
            if (!window->isVisible() || window->isMinimized())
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
        default:
            return;
        }
    });
    driver.start(20);

    EXPECT_EQ(RunLinuxHost(options), 0);
    EXPECT_EQ(step, 3);
    EXPECT_EQ(menuTexts, (QStringList{QStringLiteral("Abrir"), QStringLiteral("-"), QStringLiteral("Sair")}));
    EXPECT_EQ(trayIcon(), nullptr); // removed on the way out
    EXPECT_EQ(MainWindow(), nullptr);
}

} // namespace
} // namespace host::testing

namespace host::testing {
namespace {

// A log-out sends SIGTERM, Ctrl+C SIGINT, a closed terminal SIGHUP: each leaves as "Sair" does (the loop ends
// with 0 and the program says why) instead of ending the process where it stands. The built program, started
// for each signal with folders of its own; the module's lines are in its log.
TEST(LinuxProgram, TerminationSignalsLeaveAsTheMenuDoes)
{
    const QString program = BinDir() + QStringLiteral("/dusklane");
    ASSERT_TRUE(QFile::exists(program));
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString runtime = home.path() + QStringLiteral("/run");
        ASSERT_TRUE(QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment.insert("HOME", home.path());
        environment.insert("XDG_RUNTIME_DIR", runtime);
        environment.insert("XDG_STATE_HOME", home.path() + QStringLiteral("/state"));
        environment.insert("XDG_CONFIG_HOME", home.path() + QStringLiteral("/config"));
        environment.insert("XDG_DATA_HOME", home.path() + QStringLiteral("/data"));
        environment.insert("XDG_CACHE_HOME", home.path() + QStringLiteral("/cache"));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        const QString log = home.path() + QStringLiteral("/state/dusklane/dusklane.log");

        QProcess process;
        process.setProgram(program);
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start();
        ASSERT_TRUE(process.waitForStarted(10000));
        // Started: the module's start-up has written to the program's log.
        bool started = false;
        for (int i = 0; i < 600 && !started && process.state() == QProcess::Running; ++i) {
            process.waitForFinished(50);
            started = ReadAll(log).contains("[WallpaperService]");
        }
        EXPECT_TRUE(started) << ReadAll(log).toStdString();
        ASSERT_EQ(process.state(), QProcess::Running);
        ASSERT_EQ(::kill(static_cast<pid_t>(process.processId()), signal), 0);
        if (!process.waitForFinished(30000)) {
            ADD_FAILURE() << "still running after the signal";
            process.kill();
            process.waitForFinished(5000);
            continue;
        }
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "ended by the signal itself";
        EXPECT_EQ(process.exitCode(), 0);
        EXPECT_TRUE(
            ReadAll(log).contains("[Host] Signal " + QByteArray::number(signal) + ": leaving as from the menu."));
    }
}

} // namespace
} // namespace host::testing
