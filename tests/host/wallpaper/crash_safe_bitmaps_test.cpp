// The bitmaps the host renders for the desktop: whole after a crash, and named as the system names files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "host/platform/qt/bmp_writer.h"
#include "host/platform/qt/qt_imaging.h"
#include "host/platform/x11/native_files.h"
#include "wallpaper_test_support.h"

namespace host {
namespace {

QImage solid(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A writer killed at any moment while it rewrites the desktop's bitmap leaves the old bitmap or the new one,
// whole: the file that the desktop's picture names is never torn or empty.
TEST(CrashSafeBitmaps, AKillWhileABitmapIsRewrittenLeavesAWholeOne)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath("dkl_offset_wallpaper.bmp");
    const QImage red = solid(3200, 1848, qRgb(200, 30, 40)), blue = solid(3200, 1848, qRgb(30, 40, 200));
    ASSERT_TRUE(platform::writeBmp32(red, file));
    const qint64 whole = QFileInfo(file).size();
    ASSERT_EQ(whole, 54 + 3200 * 1848 * 4);

    std::mt19937 random(28);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0;; ++i)
                platform::writeBmp32(i % 2 ? red : blue, file);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(30 + random() % 120));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_EQ(QFileInfo(file).size(), whole);
        const QImage seen(file);
        ASSERT_EQ(seen.size(), red.size());
        const QRgb top = seen.pixel(0, 0);
        EXPECT_TRUE(top == red.pixel(0, 0) || top == blue.pixel(0, 0)) << std::hex << top;
        EXPECT_EQ(seen.pixel(3199, 1847), top) << "a bitmap of two writes";
    }
}

// A rewrite leaves nothing beside the bitmap, and one that cannot write reports it and keeps the old bitmap.
TEST(CrashSafeBitmaps, ARewriteLeavesOneFileAndAFailedOneKeepsTheOld)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath("dkl_temp_monitor_0_0.bmp");
    const QImage red = solid(64, 48, qRgb(200, 30, 40)), blue = solid(64, 48, qRgb(30, 40, 200));
    ASSERT_TRUE(platform::writeBmp32(red, file));
    ASSERT_TRUE(platform::writeBmp32(blue, file));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"dkl_temp_monitor_0_0.bmp"});
    EXPECT_EQ(QImage(file).pixel(10, 10), blue.pixel(0, 0));

    EXPECT_FALSE(platform::writeBmp32(red, folder.filePath("missing/dkl_temp_monitor_0_0.bmp")));
    // A name the new bitmap cannot replace (a folder): the bitmap written beside it goes too.
    ASSERT_TRUE(QDir(folder.path()).mkdir("busy.bmp"));
    EXPECT_FALSE(platform::writeBmp32(red, folder.filePath("busy.bmp")));
    EXPECT_EQ(QImage(file).pixel(10, 10), blue.pixel(0, 0));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"dkl_temp_monitor_0_0.bmp"});
}

// On Linux the temporary folder is a POSIX path: the rendered bitmaps are files in it, not names with a
// backslash beside it.
TEST(CrashSafeBitmaps, RenderedBitmapsAreNamedWithTheNativeSeparator)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    platform::sim::SimDesktop sim;
    sim.displays().addMonitor({0, 0, 1280, 720}, true);
    platform::x11::NativeFiles files(folder.filePath("tmp"));
    platform::QtImaging imaging(files);
    platform::Platform live = sim.platform();
    live.pathStyle = platform::PathStyle::Posix;
    live.files = &files;
    live.imaging = &imaging;
    HostContext context(live);
    StaticWallpaperEngine engine(context);
    const QString picture = folder.filePath("quarters.png");
    ASSERT_TRUE(test::quarters(800, 600).save(picture));

    const std::u16string image = engine.RenderMonitorImage(0, picture.toStdString(), "Fill", 1.0, 0, 0);
    EXPECT_EQ(image, folder.filePath("tmp/dkl_temp_monitor_image_0_0.bmp").toStdU16String());
    EXPECT_TRUE(QFileInfo(QString::fromStdU16String(image)).isFile());

    ASSERT_TRUE(engine.ApplyOffsetZoomWallpaper(picture.toStdString(), "Fill", 1.5, 0, 0));
    const std::u16string desktop = sim.wallpapers().current();
    EXPECT_EQ(desktop, folder.filePath("tmp/dkl_offset_wallpaper.bmp").toStdU16String());
    EXPECT_EQ(desktop.find(u'\\'), std::u16string::npos);
    EXPECT_EQ(QImage(QString::fromStdU16String(desktop)).size(), QSize(1280, 720));
}

} // namespace
} // namespace host
