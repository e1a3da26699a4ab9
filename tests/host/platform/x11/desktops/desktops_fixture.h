#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include "../live/live_fixture.h"
#include "../live/live_pictures.h"

namespace host::testing {

// A live-desktop test whose desktop settings go to the private D-Bus session and folders of
// tests/support/desktops/private-session; skips outside it, so that no test writes the user's settings.
class DesktopBackgroundTest : public LiveDesktopTest {
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet("DUSKLANE_PRIVATE_SESSION"))
            GTEST_SKIP() << "not in a private desktop session (tests/support/desktops/private-session)";
        LiveDesktopTest::SetUp();
    }
};

// A tool's standard output, trimmed; nothing when it cannot run or fails.
inline std::optional<QString> RunTool(const QString& program, const QStringList& arguments,
                                      const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess tool;
    tool.setProcessEnvironment(environment);
    tool.start(program, arguments);
    if (!tool.waitForFinished(10000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

inline bool Installed(const QString& program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

} // namespace host::testing
