// The program as a user installs it: `cmake --install` into a fresh prefix lays it out as a desktop program
// (a private folder with a link in bin/, the desktop entry, the icons), and the installed program, started
// through its link, finds its module and shows its window with the class the entry names.

#include "program_driver.h"

#include "devserver/dev_server.h"
#include "support/x11/x11_test_display.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace std::chrono_literals;
using e2e::ProgramDriver;
using testing_support::X11TestDisplay;

struct ToolRun {
    // Stays -1 for a tool that did not start, ran out of time or crashed, so a check for 0 fails
    // in those cases too.
    int exitCode = -1;
    QString output;
};

// Runs a tool to its end and returns what it printed. Standard error is merged into the output, so
// a failing check can show the tool's own messages.
ToolRun RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    ToolRun run;
    // Also false when the program could not be started at all. The caller then gets the defaults,
    // -1 and no output; a tool still running after the four minutes is killed as the QProcess goes
    // out of scope.
    if (!process.waitForFinished(240000))
        return run;
    run.output = QString::fromUtf8(process.readAll());
    // After a crash exitCode() means nothing, so it is read only after a normal exit.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

// Returns the value on the first line that starts with the key and '=', whatever group that line
// is in. For "Icon" the line "Icon=dusklane" gives the text from index 5 on, "dusklane". A file
// that cannot be opened and a key that is not found both give an empty string.
QString EntryValue(const QString& entry, const QString& key)
{
    QFile file(entry);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(key.toUtf8() + '='))
            return QString::fromUtf8(line.mid(key.size() + 1));
    }
    return {};
}

TEST(InstalledProgram, InstallsAsADesktopProgramAndStartsFromItsLink)
{
    // Declared before the server and the program, so it is destroyed after them: both keep files
    // in it while they run.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString prefix = folder.path() + QStringLiteral("/prefix");
    // Both components go into the same prefix, as the checks below look for files of each.
    for (const char* component : {"dusklane", "devserver"}) {
        const ToolRun install =
            RunTool(QStringLiteral(DUSKLANE_E2E_CMAKE),
                    {QStringLiteral("--install"), QStringLiteral(DUSKLANE_E2E_BUILD_DIR), QStringLiteral("--prefix"),
                     prefix, QStringLiteral("--component"), QLatin1String(component)});
        ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();
    }

    // The layout.
    const QFileInfo link(prefix + QStringLiteral("/bin/dusklane"));
    ASSERT_TRUE(link.isSymLink());
    EXPECT_FALSE(link.symLinkTarget().isEmpty());
    // canonicalFilePath() is empty for a path that does not exist, so two missing files would
    // compare equal here. The executable check after it fails in that case.
    EXPECT_EQ(link.canonicalFilePath(),
              QFileInfo(prefix + QStringLiteral("/lib/dusklane/dusklane")).canonicalFilePath());
    EXPECT_TRUE(QFileInfo(link.canonicalFilePath()).isExecutable());
    for (const char* file : {"/lib/dusklane/data/app.so", "/lib/dusklane/data/assets/icon.png",
                             "/lib/dusklane/data/assets/.env", "/bin/dusklane-devserver"}) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(QFileInfo(prefix + QLatin1String(file)).isFile());
    }
    EXPECT_TRUE(QFileInfo(prefix + QStringLiteral("/bin/dusklane-devserver")).isExecutable());
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        SCOPED_TRACE(size);
        const QImage icon(prefix + QStringLiteral("/share/icons/hicolor/%1x%1/apps/dusklane.png").arg(size));
        // An icon that is missing or cannot be read loads as a null image of size 0x0, so this
        // check covers its presence as well.
        EXPECT_EQ(icon.size(), QSize(size, size));
        EXPECT_TRUE(icon.hasAlphaChannel());
    }

    // The desktop entry is valid and starts the program through the link.
    const QString entry = prefix + QStringLiteral("/share/applications/dusklane.desktop");
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    ASSERT_FALSE(validator.isEmpty()) << "desktop-file-validate is missing (scripts/setup installs it)";
    const ToolRun validation = RunTool(validator, {entry});
    EXPECT_EQ(validation.exitCode, 0) << validation.output.toStdString();
    // The validator can print warnings and still exit with 0, so its output has to be empty too.
    EXPECT_EQ(validation.output.trimmed().toStdString(), "");
    EXPECT_EQ(EntryValue(entry, QStringLiteral("Exec")), QStringLiteral("dusklane"));
    EXPECT_EQ(EntryValue(entry, QStringLiteral("Icon")), QStringLiteral("dusklane"));

    // The installed program, started through its link, finds its module: the sign-in page shows.
    auto display = X11TestDisplay::fromEnvironment();
    // Asked only now, so that the layout and the desktop entry are checked even without a display;
    // the skip leaves out just the part that opens a window.
    if (!display)
        GTEST_SKIP() << "no live test display (scripts/test starts one)";
    dusklane::devserver::DevServerOptions options;
    // Port 0 lets the system choose a free port, which is why the address below is built from
    // server.port() after start().
    options.port = 0;
    options.dataDir = (folder.path() + QStringLiteral("/devserver")).toStdString();
    options.userPassword = "user-secret-1";
    options.creatorPassword = "creator-secret-1";
    options.adminPassword = "admin-secret-1";
    options.manifestVersion = DUSKLANE_E2E_PROGRAM_VERSION;
    options.passwordIterations = 1000;
    options.compactMedia = true;
    options.seedWallpapers = 1;
    options.seedVideos = 0;
    options.logSink = [](const std::string&) {};
    dusklane::devserver::DevServer server(options);
    ASSERT_NO_THROW(server.start());
    ProgramDriver program(display->name(), folder.path(), QStringLiteral("http://127.0.0.1:%1").arg(server.port()));
    // absoluteFilePath() keeps the link's own path. canonicalFilePath() would resolve it and start
    // the file in lib/ directly, which would not test the link.
    program.useInstalledProgram(link.absoluteFilePath());
    ASSERT_TRUE(program.install()) << program.error().toStdString();
    ASSERT_TRUE(program.start()) << program.error().toStdString();
    const auto email = program.waitForWidget(QStringLiteral("LoginEmailField/QLineEdit"), 60s);
    // Has to stop the test on failure, since the window id for xprop is taken from this widget.
    ASSERT_TRUE(email) << program.diagnostics().toStdString();

    // The window's class is the one the entry names, so a desktop groups the window under its entry.
    const ToolRun wmClass = RunTool(QStandardPaths::findExecutable(QStringLiteral("xprop")),
                                    {QStringLiteral("-display"), display->name(), QStringLiteral("-id"),
                                     QString::number(email->window), QStringLiteral("WM_CLASS")});
    // xprop prints the class names in quotes, and the quotes in the search text make it match a
    // whole name: "abc" is not found in "abcd". An entry without StartupWMClass gives a search for
    // two quotes side by side, which ordinary class names do not contain.
    EXPECT_TRUE(wmClass.output.contains(QLatin1Char('"') + EntryValue(entry, QStringLiteral("StartupWMClass")) +
                                        QLatin1Char('"')))
        << wmClass.output.toStdString();
    program.stop();
}

} // namespace
