/*
 * Starts a child process that writes state, kills it after a varying number of output lines and
 * parses what is left on disk. The four rounds share one folder, so later rounds begin with the
 * file an earlier one left behind.
 */
#include "workspace_test_support.h"

#include <QProcess>

#include <random>

namespace app::testing {
namespace {

// A process killed while it writes state.dat leaves a whole file: the old state or the new one.
TEST(KilledStateWriterTest, LeavesTheOldOrTheNewFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString support = dir.filePath(QStringLiteral("support"));
    const QString state = support + QStringLiteral("/.sys/runtime/") + services::UserStorage::hashName("user-1") +
        QStringLiteral("/data/config/state.dat");
    // The fixed seed gives the same sequence of targets on each run, so a failing round can be
    // repeated.
    std::mt19937 random(13);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        QProcess child;
        child.start(QStringLiteral(DUSKLANE_STATE_WRITER_CHILD), {support});
        ASSERT_TRUE(child.waitForStarted());
        // The remainder is 0 to 39, so the kill comes after 5 to 44 lines at the earliest.
        const int target = 5 + static_cast<int>(random() % 40);
        int lines = 0;
        // Ten seconds without output end the loop, and the check below then fails instead of
        // hanging. The inner loop takes all lines already buffered, so the count may pass the
        // target.
        while (lines < target && child.waitForReadyRead(10000)) {
            while (child.canReadLine()) {
                child.readLine();
                ++lines;
            }
        }
        ASSERT_GE(lines, target);
        // On Unix this is SIGKILL, which the child cannot catch, so it gets no chance to finish a
        // write or tidy up.
        child.kill();
        ASSERT_TRUE(child.waitForFinished());
        const QByteArray content = readFile(state);
        ASSERT_FALSE(content.isEmpty());
        workspace::SavedWallpaperState saved;
        EXPECT_NO_THROW(saved = workspace::SavedWallpaperState::parse(content)) << content.toStdString();
        // Ties the file to the lines seen: with a target of 5 the saved offset must be at least 4.
        // It may be higher, as the child goes on writing until the kill lands.
        EXPECT_GE(saved.offsetX, target - 1);
    }
}

} // namespace
} // namespace app::testing
