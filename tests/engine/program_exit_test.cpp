// The built program, run from a copy whose data folder lacks a usable module.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString builtProgram() { return QDir(qEnvironmentVariable("DUSKLANE_BIN_DIR")).filePath("dusklane"); }

} // namespace

TEST(ProgramExit, ExitsWithOneAndNamesWhatIsMissing)
{
    enum class Module { Absent, NotALibrary, WithoutEntryPoint };
    const struct {
        const char* name;
        Module module;
        QString expectedReason; // %1: the module's path
    } cases[] = {
        {"module missing", Module::Absent, "the UI module is missing: %1"},
        {"module not a library", Module::NotALibrary, "the UI module cannot be loaded: %1"},
        {"module without entry point", Module::WithoutEntryPoint,
         "the UI module has no entry point dusklane_module_main: %1"},
    };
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

        QProcess process;
        process.setProgram(program);
        process.setProcessEnvironment(environment);
        // Started from elsewhere: "data" is found beside the program, not in the working folder.
        process.setWorkingDirectory(QDir::tempPath());
        process.start();
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 1);

        const QStringList ourLines = QString::fromLocal8Bit(process.readAllStandardError())
                                         .split('\n', Qt::SkipEmptyParts)
                                         .filter(QRegularExpression("^dusklane: "));
        ASSERT_EQ(ourLines.size(), 1) << ourLines.join('\n').toStdString();
        // dlerror() adds its own reason after the path of a file that is not a library.
        const QString reason = c.expectedReason.arg(modulePath);
        const bool named = c.module == Module::NotALibrary ? ourLines[0].contains(reason) : ourLines[0].endsWith(reason);
        EXPECT_TRUE(named) << ourLines[0].toStdString();
    }
}
