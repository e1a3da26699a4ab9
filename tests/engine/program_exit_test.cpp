// The built program, run from a copy whose data folder lacks a usable module.

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

QString builtProgram()
{
    return QDir(qEnvironmentVariable("DUSKLANE_BIN_DIR")).filePath("dusklane");
}

} // namespace

TEST(ProgramExit, ExitsWithOneAndNamesWhatIsMissing)
{
    enum class Module { Absent, NotALibrary, WithoutEntryPoint, Truncated };
    const struct {
        const char* name;
        Module module;
        QString expectedReason; // %1: the module's path
        qint64 truncatedTo = 0;
        bool withoutRuntimeFolder = false; // the session sets no XDG_RUNTIME_DIR: still nothing but our line
    } cases[] = {
        {"module missing", Module::Absent, "the UI module is missing: %1"},
        {"module not a library", Module::NotALibrary, "the UI module cannot be loaded: %1"},
        {"module without entry point", Module::WithoutEntryPoint,
         "the UI module has no entry point dusklane_module_main: %1"},
        // The loader would map the missing pages and die of SIGBUS on the first touch.
        {"module cut to 1000 bytes", Module::Truncated, "the UI module cannot be loaded: %1: the file is cut short",
         1000},
        {"module missing, no runtime folder", Module::Absent, "the UI module is missing: %1", 0, true},
        {"module cut to 10000 bytes", Module::Truncated, "the UI module cannot be loaded: %1: the file is cut short",
         10000},
        {"module cut to 100000 bytes", Module::Truncated, "the UI module cannot be loaded: %1: the file is cut short",
         100000},
    };
    const QString realModule = QDir(qEnvironmentVariable("DUSKLANE_BIN_DIR")).filePath("data/app.so");
    ASSERT_TRUE(QFile::exists(realModule)) << realModule.toStdString();
    ASSERT_TRUE(QFile::exists(builtProgram())) << builtProgram().toStdString();

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString program = folder.filePath("dusklane");
        ASSERT_TRUE(QFile::copy(builtProgram(), program));
        const QString modulePath = folder.filePath("data/app.so");
        if (c.module != Module::Absent) {
            ASSERT_TRUE(QDir(folder.path()).mkpath("data"));
            if (c.module == Module::NotALibrary) {
                QFile file(modulePath);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write("not a shared library\n");
            } else if (c.module == Module::Truncated) {
                ASSERT_TRUE(QFile::copy(realModule, modulePath));
                QFile file(modulePath);
                ASSERT_TRUE(file.resize(c.truncatedTo));
            } else {
                ASSERT_TRUE(QFile::copy(QStringLiteral(DUSKLANE_TEST_MODULE_WITHOUT_ENTRY), modulePath));
            }
        }

        // A runtime folder of its own, so that no other running copy counts as the first instance.
        const QString runtime = folder.filePath("runtime");
        ASSERT_TRUE(QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", runtime);
        if (c.withoutRuntimeFolder) {
            environment.remove("XDG_RUNTIME_DIR");
            environment.insert("TMPDIR", folder.path());
        }

        QProcess process;
        process.setProgram(program);
        process.setProcessEnvironment(environment);
        // Started from elsewhere: "data" is found beside the program, not in the working folder.
        process.setWorkingDirectory(QDir::tempPath());
        process.start();
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 1);

        const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
        EXPECT_FALSE(errors.contains("XDG_RUNTIME_DIR")) << errors.toStdString();
        // Without a display the program also says once what it cannot do on this desktop; that line is not ours.
        const QStringList ourLines =
            errors.split('\n', Qt::SkipEmptyParts).filter(QRegularExpression("^dusklane: (?!no X11 display: )"));
        ASSERT_EQ(ourLines.size(), 1) << ourLines.join('\n').toStdString();
        // dlerror() adds its own reason after the path of a file that is not a library.
        const QString reason = c.expectedReason.arg(modulePath);
        const bool named = c.module == Module::NotALibrary || c.module == Module::Truncated
            ? ourLines[0].contains(reason)
            : ourLines[0].endsWith(reason);
        EXPECT_TRUE(named) << ourLines[0].toStdString();
        if (c.withoutRuntimeFolder) {
            const QFileInfo chosen(folder.filePath(QStringLiteral("dusklane-runtime-%1").arg(::getuid())));
            EXPECT_TRUE(chosen.isDir());
            EXPECT_EQ(chosen.permissions() & 0x0077, QFileDevice::Permissions()) << "private to its user";
        }
    }
}
