#include "kit/core/failure.h"
#include "kit/core/file_ops.h"
#include "kit/core/json.h"
#include "kit/core/serial_file_writer.h"
#include "services_test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <vector>

#include <unistd.h>

using app::kit::SerialFileWriter;
using app::testing::readFile;
using app::testing::runTask;

namespace {
class KitWriter : public app::testing::ServicesTest { };

QByteArray valueJson(int n)
{
    return app::kit::toCompactJson(app::kit::Json{{"n", n}});
}
} // namespace

TEST_F(KitWriter, BurstLeavesTheLastValueAndTheFileAlwaysParses)
{
    const QString path = m_dir.filePath("deep/folder/data.dat");
    SerialFileWriter& writer = SerialFileWriter::instance();
    int produced = 0;
    int failures = 0;
    int completed = 0;
    std::vector<QCoro::Task<>> tasks;
    auto request = [&](int n) -> QCoro::Task<> {
        try {
            SerialFileWriter::Producer produce = [&, n]() -> std::optional<QByteArray> {
                ++produced;
                // Between two writes the file on the disk is always whole.
                if (QFileInfo::exists(path)) {
                    EXPECT_NO_THROW((void)app::kit::parseJson(readFile(path)));
                }
                return valueJson(n);
            };
            auto writing = writer.write(path, std::move(produce));
            co_await std::move(writing);
            ++completed;
        } catch (const app::kit::Failure&) {
            ++failures;
        }
    };
    for (int n = 0; n < 100; ++n) {
        tasks.push_back(request(n));
    }
    app::testing::settle();
    EXPECT_EQ(completed, 100);
    EXPECT_EQ(failures, 0);
    // The first write starts at once; the 99 requests made meanwhile collapse into one.
    EXPECT_EQ(produced, 2);
    EXPECT_EQ(writer.completedWrites(), 2);
    EXPECT_EQ(readFile(path), valueJson(99));
    EXPECT_TRUE(writer.isIdle());
}

TEST_F(KitWriter, WritesOfDifferentFilesDoNotWaitForEachOtherAndFailuresReachEachRequester)
{
    app::testing::writeFile(m_dir.filePath("blocker"), "a file, not a folder");
    const QString bad = m_dir.filePath("blocker/data.dat");
    const QString good = m_dir.filePath("good.dat");
    SerialFileWriter& writer = SerialFileWriter::instance();

    int failures = 0;
    auto request = [&](QString path, int n) -> QCoro::Task<> {
        try {
            co_await writer.write(path, valueJson(n));
        } catch (const app::kit::Failure& e) {
            EXPECT_FALSE(e.message().isEmpty());
            ++failures;
        }
    };
    auto a = request(bad, 1);
    auto b = request(bad, 2);
    auto c = request(good, 3);
    app::testing::settle();
    EXPECT_EQ(failures, 2);
    EXPECT_EQ(readFile(good), valueJson(3));

    // A producer that gives nothing writes nothing and fails nobody.
    runTask(writer.write(good, SerialFileWriter::Producer([] { return std::optional<QByteArray>(); })));
    EXPECT_EQ(readFile(good), valueJson(3));
}

// A second name for the same inode still shows the old content after a write: the writer replaces the file and
// never writes into it, so a reader or a crash never meets a half-written file.
TEST_F(KitWriter, ReplacesTheFileInsteadOfWritingIntoIt)
{
    const QString path = m_dir.filePath("data.dat");
    const QString oldInode = m_dir.filePath("old-inode");
    runTask(SerialFileWriter::instance().write(path, valueJson(1)));
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(oldInode).constData()), 0);
    runTask(SerialFileWriter::instance().write(path, valueJson(2)));
    EXPECT_EQ(readFile(path), valueJson(2));
    EXPECT_EQ(readFile(oldInode), valueJson(1));
}

TEST_F(KitWriter, MoveAsideKeepsTheBadFileUnderAFreeName)
{
    const QString path = m_dir.filePath("lib.dat");
    app::testing::writeFile(path, "broken");
    const QString first = runTask(app::kit::moveAside(path, "Test"));
    app::testing::writeFile(path, "broken again");
    const QString second = runTask(app::kit::moveAside(path, "Test"));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(first.startsWith(path + ".bad-"));
    EXPECT_NE(first, second);
    EXPECT_EQ(readFile(first), "broken");
    EXPECT_EQ(readFile(second), "broken again");
    EXPECT_EQ(runTask(app::kit::moveAside(path, "Test")), QString()); // nothing there any more
}

// The writer child writes 256 KiB values in a loop; it is killed at different points. Whatever the moment, the
// file holds one whole value, at least as new as the last write the child reported as done.
TEST_F(KitWriter, FileStaysWholeWhenTheWritingProcessIsKilled)
{
    const QString path = m_dir.filePath("killed/data.dat");
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        QProcess child;
        child.setProgram(QStringLiteral(DUSKLANE_WRITER_CHILD));
        child.setArguments({path});
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start();
        ASSERT_TRUE(child.waitForStarted(10000));
        const int stopAfter = 2 + round * 3;
        int lastDone = -1;
        QByteArray pending;
        while (lastDone < stopAfter) {
            if (!child.waitForReadyRead(20000)) {
                FAIL() << "child stopped reporting: " << child.readAllStandardError().toStdString();
            }
            pending += child.readAllStandardOutput();
            qsizetype newline;
            while ((newline = pending.indexOf('\n')) >= 0) {
                lastDone = pending.left(newline).toInt();
                pending.remove(0, newline + 1);
            }
        }
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));

        const app::kit::Json value = app::kit::parseJson(readFile(path));
        const int n = value.value("n", 0);
        EXPECT_GE(n, lastDone);
        EXPECT_EQ(app::kit::toQString(value.value("pad", app::kit::Json())), QString(256 * 1024, QChar('a' + n % 26)));
    }
}

// A caller that waits for the writer to be idle must find every finished write's requester resumed: a test ends
// (and tears its singletons down) right after that wait, and a requester left suspended is lost with its frame.
TEST_F(KitWriter, IdleMeansEveryRequesterHasSeenItsResult)
{
    SerialFileWriter& writer = SerialFileWriter::instance();
    // The pool thread's timing decides whether the requester is still queued when the write ends: try it often.
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        bool resumed = false;
        auto request = [&]() -> QCoro::Task<> {
            co_await writer.write(m_dir.filePath("data.dat"), valueJson(round));
            resumed = true;
        };
        auto task = request();
        // One event-loop pass at a time until the write has ended; its requester may still be waiting to run.
        while (!writer.isIdle()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        runTask(writer.waitIdle());
        EXPECT_TRUE(resumed);
        app::testing::settle();
    }
}
