#include "private_keyring.h"

#include "program_driver.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

namespace e2e {

namespace {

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
    QFile::setPermissions(folder + QStringLiteral("/run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    m_bus.setStandardErrorFile(QProcess::nullDevice());
    m_bus.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_bus.waitForStarted(10000)) {
        m_error = QStringLiteral("dbus-daemon did not start: ") + m_bus.errorString();
        return false;
    }
    QByteArray line;
    Eventually([&] {
        m_bus.waitForReadyRead(100);
        line += m_bus.readAll();
        return line.contains('\n') || m_bus.state() == QProcess::NotRunning;
    }, std::chrono::seconds(20));
    m_address = QString::fromUtf8(line.left(line.indexOf('\n'))).trimmed();
    if (m_address.isEmpty()) {
        m_error = QStringLiteral("dbus-daemon printed no address");
        return false;
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    env.insert(QStringLiteral("HOME"), folder + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), folder + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder + QStringLiteral("/run"));
    m_keyring.setProcessEnvironment(env);
    m_keyring.setStandardOutputFile(QProcess::nullDevice());
    m_keyring.setStandardErrorFile(QProcess::nullDevice());
    m_keyring.start(QStringLiteral("gnome-keyring-daemon"),
                    {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
    if (!m_keyring.waitForStarted(10000)) {
        m_error = QStringLiteral("gnome-keyring-daemon did not start: ") + m_keyring.errorString();
        return false;
    }
    // The login keyring's password, read from standard input.
    m_keyring.write("dusklane-e2e");
    m_keyring.closeWriteChannel();
    if (!Eventually([&] { return secretsOwned() || m_keyring.state() == QProcess::NotRunning; }, std::chrono::seconds(30)) ||
        !secretsOwned()) {
        m_error = QStringLiteral("the keyring did not come up on its bus");
        return false;
    }
    return true;
}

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
