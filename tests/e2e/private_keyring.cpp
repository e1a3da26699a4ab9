/*
 * Runs a D-Bus session bus and a gnome-keyring-daemon on it as child processes, with home, data
 * and runtime folders of their own under the folder given to start(). start() brings up the bus,
 * reads its address and builds from it the environment the keyring runs in, then starts the
 * keyring unlocked. restartLocked() replaces only the keyring process, so it needs a successful
 * start() before it and finds the same bus and stored data. The display has to be set before
 * start(), which reads it for both environments. A failed step returns false and leaves its reason
 * in m_error.
 */
#include "private_keyring.h"

#include "program_driver.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

namespace e2e {

namespace {

// Asks the process to quit and kills it if it is still there after five seconds. One that never
// started is left alone, so this can be called at any stage.
void end(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace

PrivateKeyring::~PrivateKeyring()
{
    // The keyring goes first, as it is a client of the bus.
    end(m_keyring);
    end(m_bus);
}

bool PrivateKeyring::start(const QString& folder)
{
    for (const char* dir : {"/home", "/data", "/run"}) {
        if (!QDir().mkpath(folder + QLatin1String(dir))) {
            m_error = QStringLiteral("cannot make ") + folder;
            return false;
        }
    }
    // The runtime directory has to belong to its user alone (mode 0700), as the XDG base directory
    // specification demands.
    QFile::setPermissions(folder + QStringLiteral("/run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    if (!m_display.isEmpty()) {
        // The prompter the bus starts shows its window there.
        QProcessEnvironment busEnv = QProcessEnvironment::systemEnvironment();
        busEnv.insert(QStringLiteral("DISPLAY"), m_display);
        busEnv.insert(QStringLiteral("HOME"), folder + QStringLiteral("/home"));
        busEnv.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder + QStringLiteral("/run"));
        m_bus.setProcessEnvironment(busEnv);
    }
    m_bus.setStandardErrorFile(QProcess::nullDevice());
    // With --nofork the daemon stays this object's child, so end() reaches it. The address is
    // printed on descriptor 1, the output read below.
    m_bus.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_bus.waitForStarted(10000)) {
        m_error = QStringLiteral("dbus-daemon did not start: ") + m_bus.errorString();
        return false;
    }
    QByteArray line;
    // The address may arrive in pieces, so they are collected until the newline or until the
    // daemon exits. The result is not needed: without a newline indexOf() gives -1, left() gives
    // nothing and the empty address is reported below.
    Eventually(
        [&] {
            m_bus.waitForReadyRead(100);
            line += m_bus.readAll();
            return line.contains('\n') || m_bus.state() == QProcess::NotRunning;
        },
        std::chrono::seconds(20));
    m_address = QString::fromUtf8(line.left(line.indexOf('\n'))).trimmed();
    if (m_address.isEmpty()) {
        m_error = QStringLiteral("dbus-daemon printed no address");
        return false;
    }

    m_env = QProcessEnvironment::systemEnvironment();
    // Replaces any inherited address, so programs run in this environment talk to the private bus
    // and not to the desktop's own.
    m_env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    m_env.insert(QStringLiteral("HOME"), folder + QStringLiteral("/home"));
    m_env.insert(QStringLiteral("XDG_DATA_HOME"), folder + QStringLiteral("/data"));
    m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder + QStringLiteral("/run"));
    if (!m_display.isEmpty()) {
        m_env.insert(QStringLiteral("DISPLAY"), m_display);
        // An inherited platform choice, such as offscreen, would keep Qt programs off the display
        // set above.
        m_env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    }
    return startKeyring(true);
}

bool PrivateKeyring::restartLocked()
{
    end(m_keyring);
    return startKeyring(false);
}

bool PrivateKeyring::startKeyring(bool unlock)
{
    m_keyring.setProcessEnvironment(m_env);
    m_keyring.setStandardOutputFile(QProcess::nullDevice());
    m_keyring.setStandardErrorFile(QProcess::nullDevice());
    // In the foreground the daemon stays a child that end() can stop. For an unlocked start the
    // list becomes --foreground, --unlock, --components=secrets.
    QStringList args{QStringLiteral("--foreground"), QStringLiteral("--components=secrets")};
    if (unlock)
        args.insert(1, QStringLiteral("--unlock"));
    m_keyring.start(QStringLiteral("gnome-keyring-daemon"), args);
    if (!m_keyring.waitForStarted(10000)) {
        m_error = QStringLiteral("gnome-keyring-daemon did not start: ") + m_keyring.errorString();
        return false;
    }
    // The login keyring's password, read from standard input.
    if (unlock)
        m_keyring.write("dusklane-e2e");
    // The daemon reads the password up to the end of its input, so the channel has to be closed
    // after the write.
    m_keyring.closeWriteChannel();
    // The wait also ends early when the daemon exits, so ownership is asked once more to tell
    // success from that.
    if (!Eventually([&] { return secretsOwned() || m_keyring.state() == QProcess::NotRunning; },
                    std::chrono::seconds(30)) ||
        !secretsOwned()) {
        m_error = QStringLiteral("the keyring did not come up on its bus");
        return false;
    }
    return true;
}

// Asks the bus itself whether the secrets name has an owner, which does not start a service for
// it. The address is passed explicitly because dbus-send runs in the test's environment, not in
// m_env.
bool PrivateKeyring::secretsOwned() const
{
    QProcess ask;
    ask.start(QStringLiteral("dbus-send"),
              {QStringLiteral("--bus=") + m_address, QStringLiteral("--print-reply"),
               QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
               QStringLiteral("org.freedesktop.DBus.NameHasOwner"), QStringLiteral("string:org.freedesktop.secrets")});
    return ask.waitForFinished(10000) && ask.exitCode() == 0 && ask.readAllStandardOutput().contains("boolean true");
}

} // namespace e2e
