// Video stills through libffmpegthumbnailer, of a clip made by ffmpeg for the test.

#include "host/platform/linux/ffmpeg_video_thumbnail.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

using engine::VideoThumbnail;
using host::platform::linux_desktop::FfmpegVideoThumbnail;

namespace {

// Makes stills of a short generated clip and checks the resulting files: size, format, quality,
// and the answer when no still can be made. The clip is produced once for the whole suite and
// shared through static members, while each test writes to its own destination in the same folder.
// Most requests go through still(), which turns the asynchronous answer into a return value by
// running the event loop until the callback has come.
class VideoThumbnailTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        // The blank in the name makes the requests cover a path that contains a space.
        s_clip = s_dir->filePath(QStringLiteral("clip one.mp4"));
        QProcess ffmpeg;
        // Two seconds of a moving test pattern, 640 x 360 at 25 frames a second. The 16:9 shape is
        // what the size checks below build on.
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc=size=640x360:rate=25", "-t",
                      "2", "-pix_fmt", "yuv420p", "-c:v", "mpeg4", "-y", s_clip});
        // Ending in time is not enough: ffmpeg must also exit with 0 and leave the file. When any
        // of this fails, s_made stays false and SetUp stops the tests with a clear message.
        s_made = ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0 && QFile::exists(s_clip);
    }
    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir also removes the folder with the clip and the stills in it.
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_made) << "ffmpeg could not make the test clip"; }

    // Asks for a still and waits for the answer on the UI thread.
    static std::optional<std::string> still(VideoThumbnail& thumbnails, VideoThumbnail::Request request)
    {
        // Both locals are captured by reference, so the callback has to run while this function is
        // still waiting.
        bool answered = false;
        std::optional<std::string> result;
        thumbnails.createJpeg(std::move(request), [&](std::optional<std::string> path) {
            answered = true;
            result = std::move(path);
        });
        EXPECT_FALSE(answered) << "the answer comes later, on the event loop";
        // qWaitFor processes events while it waits, which lets an answer queued for this thread
        // arrive. A plain sleep would block it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 20000));
        return result;
    }

    static inline QTemporaryDir* s_dir = nullptr;
    static inline QString s_clip;
    static inline bool s_made = false;
};

} // namespace

TEST_F(VideoThumbnailTest, AStillOfTheClipAt300By168)
{
    FfmpegVideoThumbnail thumbnails;
    const QString out = s_dir->filePath(QStringLiteral("thumb_1.jpg"));
    const auto path = still(thumbnails, {s_clip.toStdString(), out.toStdString(), 300, 168, 85});
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(*path, out.toStdString());

    QImageReader reader(out);
    EXPECT_EQ(reader.format(), "jpeg");
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull());
    // Both sides are taken as given: at the clip's own proportions a width of 300 would make a
    // height of 168.75.
    EXPECT_EQ(image.size(), QSize(300, 168));
    // The test pattern has colour bars: a still of it is no flat picture.
    EXPECT_NE(image.pixel(10, 10), image.pixel(290, 10));
}

TEST_F(VideoThumbnailTest, OneGivenSideKeepsTheVideosProportions)
{
    FfmpegVideoThumbnail thumbnails;
    const QString out = s_dir->filePath(QStringLiteral("thumb_w.jpg"));
    // A height of 0 leaves that side to be worked out from the clip: 320 * 360 / 640 = 180.
    ASSERT_TRUE(still(thumbnails, {s_clip.toStdString(), out.toStdString(), 320, 0, 85}).has_value());
    EXPECT_EQ(QImage(out).size(), QSize(320, 180));
}

TEST_F(VideoThumbnailTest, TheQualityAskedForIsTheQualityWritten)
{
    // The library counts 0..10; a request counts 0..100. Taken as is, every quality above 10 was the best.
    FfmpegVideoThumbnail thumbnails;
    std::vector<qint64> sizes;
    for (const int quality : {20, 60, 100}) {
        const QString out = s_dir->filePath(QStringLiteral("thumb_q%1.jpg").arg(quality));
        ASSERT_TRUE(still(thumbnails, {s_clip.toStdString(), out.toStdString(), 320, 0, quality}).has_value());
        sizes.push_back(QFile(out).size());
    }
    // The same frame size at a higher quality takes more bytes. If the qualities were all cut to
    // the same top value, the three files would be equally large and these strict comparisons
    // would fail.
    EXPECT_LT(sizes[0], sizes[1]);
    EXPECT_LT(sizes[1], sizes[2]);
}

TEST_F(VideoThumbnailTest, NoStillIsReportedWhenNoneWasWritten)
{
    FfmpegVideoThumbnail thumbnails;
    const QString notVideo = s_dir->filePath(QStringLiteral("notes.mp4"));
    {
        // The inner block closes the file, and so flushes its bytes, before the path is used in a
        // request.
        QFile file(notVideo);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("this is no video");
    }
    const QString out = s_dir->filePath(QStringLiteral("thumb_bad.jpg"));
    {
        // A file left at the destination by an earlier run must not pass for the still.
        QFile stale(out);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("old");
    }
    // None of these folders is created, so the still cannot be written there. The check after the
    // loop makes sure that nothing appeared at the path either.
    const std::string missingDir = s_dir->filePath(QStringLiteral("no/such/dir/t.jpg")).toStdString();
    const struct {
        const char* what;
        VideoThumbnail::Request request;
    } cases[] = {
        {"not a video", {notVideo.toStdString(), out.toStdString(), 300, 168, 85}},
        {"missing video", {s_dir->filePath("absent.mp4").toStdString(), out.toStdString(), 300, 168, 85}},
        {"unwritable destination", {s_clip.toStdString(), missingDir, 300, 168, 85}},
        {"quality out of range", {s_clip.toStdString(), out.toStdString(), 300, 168, 101}},
        {"no destination", {s_clip.toStdString(), "", 300, 168, 85}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // still() itself expects an answer within its time limit, so a failure must be reported
        // through the callback with an empty result; staying silent would fail too.
        EXPECT_FALSE(still(thumbnails, c.request).has_value());
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(missingDir)));
    // Three of the cases name this destination. The one with quality 101 has a good clip, so a
    // request that was quietly cut to 100 would leave a still here.
    EXPECT_FALSE(QFile::exists(out)) << "the stale file was removed, not reported";
}

TEST_F(VideoThumbnailTest, AnAnswerDueAfterTheFacilityWentIsDropped)
{
    // Declared outside the inner block, so that the reference in the callback would still be valid
    // if the answer did come.
    bool answered = false;
    {
        FfmpegVideoThumbnail thumbnails;
        thumbnails.createJpeg({s_clip.toStdString(), s_dir->filePath("thumb_gone.jpg").toStdString(), 300, 168, 85},
                              [&](std::optional<std::string>) { answered = true; });
    }
    // The facility waited for its worker; the answer it queued went with it.
    QCoreApplication::processEvents();
    EXPECT_FALSE(answered);
}
