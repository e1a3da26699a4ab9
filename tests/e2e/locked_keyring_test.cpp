// A desktop whose login keyring is locked: gnome-keyring asks the user to unlock it in a window of its prompter
// (on the test display). Reading the tokens must not hold the start, a refused or unanswered prompt means the
// session cannot be remembered, and keeping the tokens at sign-in then asks nothing.
#include "private_keyring.h"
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

// The keyring's unlock prompt on the display, or nothing.
QString promptWindow(const QProcessEnvironment& env)
{
    QProcess search;
    search.setProcessEnvironment(env);
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("Unlock Login Keyring")});
    search.waitForFinished(5000);
    return QString::fromUtf8(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts).value(0);
}

// The user presses Escape in the prompt (its Cancel).
void cancelPrompt(const QProcessEnvironment& env, const QString& window)
{
    for (const QStringList& args : {QStringList{QStringLiteral("windowfocus"), QStringLiteral("--sync"), window},
                                    QStringList{QStringLiteral("key"), QStringLiteral("Escape")}}) {
        QProcess tool;
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral("xdotool"), args);
        tool.waitForFinished(5000);
    }
}

void stop(QProcess& process)
{
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
}

const QString kServiceArgument = QStringLiteral("--service=dusklane-e2e");

class LockedKeyringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_display = qEnvironmentVariable("DUSKLANE_X11_TEST_DISPLAY");
        if (m_display.isEmpty())
            GTEST_SKIP() << "needs the test display (scripts/test starts it) for the keyring's prompt";
        ASSERT_TRUE(m_folder.isValid());
        m_keyring.setDisplay(m_display);
        ASSERT_TRUE(m_keyring.start(m_folder.path() + QStringLiteral("/keyring"))) << m_keyring.error().toStdString();
        // A sign-in kept its tokens there; then the login keyring is locked, as after a login that did not
        // unlock it.
        QProcess keep;
        startProbe(keep, m_folder.filePath(QStringLiteral("keep")), true);
        ASSERT_TRUE(keep.waitForFinished(30000));
        ASSERT_TRUE(keep.readAll().contains("can remember: yes"));
        ASSERT_TRUE(QFile::exists(m_folder.path() + QStringLiteral("/keyring/data/keyrings/login.keyring")));
        ASSERT_TRUE(m_keyring.restartLocked()) << m_keyring.error().toStdString();
    }

    // Starts the REST client's token store in the locked keyring's session, as the program's start does.
    void startProbe(QProcess& probe, const QString& scratch, bool save)
    {
        probe.setProcessEnvironment(m_keyring.environment());
        probe.setProcessChannelMode(QProcess::MergedChannels);
        QStringList args{scratch, kServiceArgument};
        if (save)
            args.append(QStringLiteral("--save"));
        probe.start(QStringLiteral(DUSKLANE_KEYRING_PROBE), args);
        ASSERT_TRUE(probe.waitForStarted(10000));
    }

    QString m_display;
    QTemporaryDir m_folder;
    PrivateKeyring m_keyring;
};

TEST_F(LockedKeyringTest, AnUnansweredPromptHoldsTheStartOnlyBrieflyAndTheSessionIsNotRemembered)
{
    QProcess probe;
    QElapsedTimer took;
    took.start();
    startProbe(probe, m_folder.filePath(QStringLiteral("a")), true);
    // The prompt is really up, and nobody answers it.
    EXPECT_TRUE(Eventually([&] { return !promptWindow(m_keyring.environment()).isEmpty(); }, 15s));
    const bool ended = probe.waitForFinished(20000);
    const QString output = QString::fromUtf8(probe.readAll());
    stop(probe);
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
    ASSERT_TRUE(Eventually(
        [&] {
            prompt = promptWindow(m_keyring.environment());
            return !prompt.isEmpty() || probe.state() == QProcess::NotRunning;
        },
        15s));
    ASSERT_FALSE(prompt.isEmpty()) << QString::fromUtf8(probe.readAll()).toStdString();
    cancelPrompt(m_keyring.environment(), prompt);
    const bool ended = probe.waitForFinished(20000);
    const QString output = QString::fromUtf8(probe.readAll());
    stop(probe);
    ASSERT_TRUE(ended) << output.toStdString();
    EXPECT_TRUE(output.contains("can remember: no")) << output.toStdString();
    EXPECT_TRUE(output.contains("saved")) << output.toStdString();
    // Keeping the tokens opened no second prompt.
    EXPECT_TRUE(promptWindow(m_keyring.environment()).isEmpty());
}

} // namespace
} // namespace e2e
