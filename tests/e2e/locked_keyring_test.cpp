// A desktop whose login keyring is locked: gnome-keyring asks the user to unlock it in a window of its prompter
// (on the test display). Reading the tokens must not hold the start, a refused or unanswered prompt means the
// session cannot be remembered, and keeping the tokens at sign-in then asks nothing.
#include "program_driver.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <chrono>

namespace e2e {
namespace {

using namespace std::chrono_literals;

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

// A D-Bus session of its own whose login keyring exists, holds an entry and is locked.
class LockedKeyring {
public:
    ~LockedKeyring()
    {
        end(m_keyring);
        end(m_bus);
    }

    bool start(const QString& folder, const QString& display)
    {
        for (const char* dir : {"/home", "/data", "/run"}) {
            QDir().mkpath(folder + QLatin1String(dir));
        }
        QFile::setPermissions(folder + QStringLiteral("/run"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The prompter the bus starts shows its window on the test display.
        QProcessEnvironment busEnv = QProcessEnvironment::systemEnvironment();
        busEnv.insert(QStringLiteral("DISPLAY"), display);
        busEnv.insert(QStringLiteral("HOME"), folder + QStringLiteral("/home"));
        busEnv.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder + QStringLiteral("/run"));
        m_bus.setProcessEnvironment(busEnv);
        m_bus.setStandardErrorFile(QProcess::nullDevice());
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!m_bus.waitForStarted(10000))
            return false;
        QByteArray line;
        Eventually([&] {
            m_bus.waitForReadyRead(100);
            line += m_bus.readAll();
            return line.contains('\n') || m_bus.state() == QProcess::NotRunning;
        }, 20s);
        const QString address = QString::fromUtf8(line.left(line.indexOf('\n'))).trimmed();
        if (address.isEmpty())
            return false;
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        m_env.insert(QStringLiteral("HOME"), folder + QStringLiteral("/home"));
        m_env.insert(QStringLiteral("XDG_DATA_HOME"), folder + QStringLiteral("/data"));
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder + QStringLiteral("/run"));
        m_env.insert(QStringLiteral("DISPLAY"), display);
        m_env.remove(QStringLiteral("QT_QPA_PLATFORM"));

        // First unlocked, so that the login keyring is made and a sign-in keeps its tokens there; then started
        // again locked, as after a reboot whose login did not unlock it.
        if (!startDaemon(true))
            return false;
        QProcess keep;
        keep.setProcessEnvironment(m_env);
        keep.start(QStringLiteral(DUSKLANE_KEYRING_PROBE),
                   {folder + QStringLiteral("/keep"), QStringLiteral("--save"), serviceArgument()});
        if (!keep.waitForFinished(30000) || !keep.readAllStandardOutput().contains("can remember: yes"))
            return false;
        end(m_keyring);
        return QFile::exists(folder + QStringLiteral("/data/keyrings/login.keyring")) && startDaemon(false);
    }

    [[nodiscard]] static QString serviceArgument() { return QStringLiteral("--service=dusklane-e2e"); }

    [[nodiscard]] const QProcessEnvironment& environment() const { return m_env; }

    // The keyring's unlock prompt on the display, or 0.
    [[nodiscard]] QString promptWindow() const
    {
        QProcess search;
        search.setProcessEnvironment(m_env);
        search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"),
                                                 QStringLiteral("Unlock Login Keyring")});
        search.waitForFinished(5000);
        return QString::fromUtf8(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts).value(0);
    }

    // The user presses Escape in the prompt (its Cancel).
    void cancelPrompt(const QString& window) const
    {
        for (const QStringList& args : {QStringList{QStringLiteral("windowfocus"), QStringLiteral("--sync"), window},
                                        QStringList{QStringLiteral("key"), QStringLiteral("Escape")}}) {
            QProcess tool;
            tool.setProcessEnvironment(m_env);
            tool.start(QStringLiteral("xdotool"), args);
            tool.waitForFinished(5000);
        }
    }

private:
    bool startDaemon(bool unlock)
    {
        m_keyring.setProcessEnvironment(m_env);
        m_keyring.setStandardOutputFile(QProcess::nullDevice());
        m_keyring.setStandardErrorFile(QProcess::nullDevice());
        QStringList args{QStringLiteral("--foreground"), QStringLiteral("--components=secrets")};
        if (unlock)
            args.prepend(QStringLiteral("--unlock"));
        m_keyring.start(QStringLiteral("gnome-keyring-daemon"), args);
        if (!m_keyring.waitForStarted(10000))
            return false;
        if (unlock)
            m_keyring.write("dusklane-e2e");
        m_keyring.closeWriteChannel();
        return Eventually([&] { return secretsOwned(); }, 30s);
    }

    [[nodiscard]] bool secretsOwned() const
    {
        QProcess ask;
        ask.setProcessEnvironment(m_env);
        ask.start(QStringLiteral("dbus-send"),
                  {QStringLiteral("--print-reply"), QStringLiteral("--dest=org.freedesktop.DBus"),
                   QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                   QStringLiteral("string:org.freedesktop.secrets")});
        return ask.waitForFinished(10000) && ask.readAllStandardOutput().contains("boolean true");
    }

    QProcess m_bus;
    QProcess m_keyring;
    QProcessEnvironment m_env;
};

class LockedKeyringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_display = qEnvironmentVariable("DUSKLANE_X11_TEST_DISPLAY");
        if (m_display.isEmpty())
            GTEST_SKIP() << "needs the test display (scripts/test starts it) for the keyring's prompt";
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_TRUE(m_keyring.start(m_folder.path() + QStringLiteral("/keyring"), m_display));
    }

    // Starts the REST client's token store in the locked keyring's session, as the program's start does.
    void startProbe(QProcess& probe, const QString& scratch, bool save)
    {
        probe.setProcessEnvironment(m_keyring.environment());
        probe.setProcessChannelMode(QProcess::MergedChannels);
        QStringList args{scratch, LockedKeyring::serviceArgument()};
        if (save)
            args.append(QStringLiteral("--save"));
        probe.start(QStringLiteral(DUSKLANE_KEYRING_PROBE), args);
        ASSERT_TRUE(probe.waitForStarted(10000));
    }

    QString m_display;
    QTemporaryDir m_folder;
    LockedKeyring m_keyring;
};

TEST_F(LockedKeyringTest, AnUnansweredPromptHoldsTheStartOnlyBrieflyAndTheSessionIsNotRemembered)
{
    QProcess probe;
    QElapsedTimer took;
    took.start();
    startProbe(probe, m_folder.filePath(QStringLiteral("a")), true);
    // The prompt is really up, and nobody answers it.
    EXPECT_TRUE(Eventually([&] { return !m_keyring.promptWindow().isEmpty(); }, 15s));
    const bool ended = probe.waitForFinished(20000);
    const QString output = QString::fromUtf8(probe.readAll());
    end(probe);
    ASSERT_TRUE(ended) << "still waiting on the prompt after 20 s: " << output.toStdString();
    EXPECT_LT(took.elapsed(), 12000);
    EXPECT_TRUE(output.contains("can remember: no")) << output.toStdString();
    EXPECT_TRUE(output.contains("saved")) << output.toStdString();
    EXPECT_TRUE(output.contains("No keyring answers")) << output.toStdString();
    EXPECT_FALSE(output.contains("probe-access")) << "a token in the log";
}

TEST_F(LockedKeyringTest, ARefusedPromptMeansTheSessionCannotBeRememberedAndSigningInAsksNothing)
{
    QProcess probe;
    startProbe(probe, m_folder.filePath(QStringLiteral("b")), true);
    QString prompt;
    ASSERT_TRUE(Eventually([&] {
        prompt = m_keyring.promptWindow();
        return !prompt.isEmpty() || probe.state() == QProcess::NotRunning;
    }, 15s));
    ASSERT_FALSE(prompt.isEmpty()) << QString::fromUtf8(probe.readAll()).toStdString();
    QElapsedTimer answered;
    answered.start();
    m_keyring.cancelPrompt(prompt);
    const bool ended = probe.waitForFinished(20000);
    const QString output = QString::fromUtf8(probe.readAll());
    end(probe);
    ASSERT_TRUE(ended) << output.toStdString();
    EXPECT_TRUE(output.contains("can remember: no")) << output.toStdString();
    EXPECT_TRUE(output.contains("saved")) << output.toStdString();
    // Keeping the tokens opened no second prompt.
    EXPECT_TRUE(m_keyring.promptWindow().isEmpty());
}

} // namespace
} // namespace e2e
