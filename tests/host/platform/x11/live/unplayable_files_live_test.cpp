// Files that are no wallpaper, given to the live desktop: videos libmpv cannot play and pictures that are pipes,
// folders or devices. Each call answers its error, at once, and the desktop keeps what it showed.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <random>
#include <string_view>

#include "live_fixture.h"
#include "support/late_written_fifo.h"

namespace host::testing {
namespace {

using namespace std::chrono_literals;
using engine::Value;
using engine::ValueMap;

const QRect kSecondMonitor{1920, 0, 1280, 1024};

engine::MethodReply Failed(const std::string& message)
{
    return engine::MethodReply::failure({"ERROR", message, Value()});
}

class LateWrittenFifo : public test_support::LateWrittenFifo {
public:
    explicit LateWrittenFifo(const QString& path) : test_support::LateWrittenFifo(QFile::encodeName(path).toStdString())
    { }
};

bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

using UnplayableFilesLive = LiveDesktopTest;

// Monitor 2 plays a clip; then a cut-off copy of it (its index is at the end), random bytes named .mp4, an empty
// .png, junk named .jpg, a folder, a FIFO and /dev/zero go to both video calls. libmpv's verdict (or the file's
// type) comes before anything is stopped: every call answers its error, and the same player goes on showing the
// clip on monitor 2.
TEST_F(UnplayableFilesLive, AVideoLibmpvCannotPlayIsAnErrorAndTheMonitorKeepsItsVideo)
{
    const QString clip = folder.filePath("clip.mp4");
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg",
                 {"-v", "error", "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25", "-t", "8", "-pix_fmt", "yuv420p",
                  "-c:v", "mpeg4", "-q:v", "5", clip});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000));
    ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
    QFile whole(clip);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    ASSERT_TRUE(WriteBytes(folder.filePath("cut.mp4"), bytes.left(bytes.size() * 2 / 5)));
    std::mt19937 random(39);
    QByteArray noise(64 * 1024, '\0');
    for (auto& byte : noise)
        byte = static_cast<char>(random() & 0xFF);
    ASSERT_TRUE(WriteBytes(folder.filePath("random.mp4"), noise));
    ASSERT_TRUE(WriteBytes(folder.filePath("empty.png"), {}));
    ASSERT_TRUE(WriteBytes(folder.filePath("junk.jpg"), QByteArray("not a picture and not a video ").repeated(100)));
    ASSERT_TRUE(QDir().mkpath(folder.filePath("folder.mp4")));
    LateWrittenFifo fifo(folder.filePath("pipe.mp4"));
    ASSERT_TRUE(fifo.made());

    auto& live = start();
    const ValueMap playOnSecond{{"path", clip.toStdString()}, {"monitorIndex", 1}, {"mode", "Fill"}};
    ASSERT_EQ(live.module.call("setVideoWallpaperForMonitor", playOnSecond), Ok());
    ASSERT_TRUE(Eventually([&] { return live.contexts().size() == 1 && live.contexts().front()->playing; }, 15s));
    const auto playing = live.contexts().front();
    ASSERT_TRUE(FramesAdvance(*display, kSecondMonitor));

    struct Case {
        QString path;
        const char* error;
    };
    const Case cases[] = {
        {folder.filePath("cut.mp4"), "The video cannot be played"},
        {folder.filePath("random.mp4"), "The video cannot be played"},
        {folder.filePath("empty.png"), "The video cannot be played"},
        {folder.filePath("junk.jpg"), "The video cannot be played"},
        {folder.filePath("folder.mp4"), "Not a video file"},
        {folder.filePath("pipe.mp4"), "Not a video file"},
        {"/dev/zero", "Not a video file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const std::string path = c.path.toStdString();
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(live.module.call("setVideoWallpaperForMonitor",
                                   ValueMap{{"path", path}, {"monitorIndex", 1}, {"mode", "Fill"}}),
                  Failed(std::string("Video wallpaper for monitor failed: ") + c.error));
        EXPECT_EQ(live.module.call("setVideoWallpaper", ValueMap{{"path", path}, {"mode", "Fill"}}),
                  Failed(std::string("Video wallpaper failed: ") + c.error));
        // The FIFO's writer comes after 3 s: a call that opened it would wait that long. The files libmpv
        // tries take their own time on a busy machine and are not timed.
        if (std::string_view(c.error) == "Not a video file") {
            EXPECT_LT(timer.elapsed(), 2900) << "a call waited on the file";
        }
        ASSERT_EQ(live.contexts().size(), 1u);
        EXPECT_EQ(live.contexts().front(), playing);
        EXPECT_EQ(live.module.call("getVideoWallpaperState"),
                  Ok(ValueMap{{"active", true}, {"path", clip.toStdString()}, {"mode", "Fill"}}));
    }
    EXPECT_TRUE(playing->playing);
    EXPECT_TRUE(FramesAdvance(*display, kSecondMonitor));
}

// A picture replaced by a FIFO (and a folder, and a device) given to every call that sets a picture: each answers
// its error at once instead of holding the program in open(), and the desktop shows what it showed.
TEST_F(UnplayableFilesLive, APictureThatIsAFifoIsAnErrorAtOnce)
{
    QImage picture(640, 360, QImage::Format_RGB32);
    picture.fill(QColor(30, 160, 200));
    const QString good = folder.filePath("good.png");
    ASSERT_TRUE(picture.save(good));
    ASSERT_TRUE(QDir().mkpath(folder.filePath("folder.png")));

    auto& live = start();
    ASSERT_EQ(live.module.call("setWallpaper", ValueMap{{"path", good.toStdString()}, {"mode", "Fill"}}), Ok());
    const QImage before = display->screenshot();
    LateWrittenFifo fifo(folder.filePath("b.png"));
    ASSERT_TRUE(fifo.made());
    for (const QString& file : {folder.filePath("b.png"), folder.filePath("folder.png"), QString("/dev/zero")}) {
        SCOPED_TRACE(file.toStdString());
        const std::string path = file.toStdString();
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(live.module.call("setWallpaper", ValueMap{{"path", path}, {"mode", "Fill"}}),
                  Failed("SetWallpaper failed"));
        EXPECT_EQ(live.module.call("setWallpaperForMonitor", ValueMap{{"path", path}, {"monitorIndex", 0}}),
                  Failed("SetWallpaperForMonitor failed"));
        EXPECT_EQ(live.module.call("setStaticWallpaperForMonitor",
                                   ValueMap{{"path", path}, {"monitorIndex", 1}, {"mode", "Fill"}}),
                  Failed("SetStaticWallpaperForMonitor failed"));
        EXPECT_EQ(live.module.call("setWallpaperZoom",
                                   ValueMap{{"zoom", 1.5}, {"isVideo", false}, {"path", path}, {"mode", "Fill"}}),
                  Failed("Failed to apply wallpaper zoom"));
        EXPECT_LT(timer.elapsed(), 2000) << "a call waited on the file";
    }
    const QImage after = display->screenshot();
    for (const QPoint point : {QPoint(960, 540), QPoint(2560, 512), QPoint(683, 1464)})
        EXPECT_TRUE(Near(after.pixel(point), before.pixel(point))) << point.x() << "," << point.y();
}

} // namespace
} // namespace host::testing
