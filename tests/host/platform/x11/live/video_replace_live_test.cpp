// Replacing videos while they play, over and over: the players that go must leave the process as it was
// (its standard descriptors, its X connection) and the new ones play.
#include <QFile>
#include <QProcess>

#include <array>
#include <thread>

#include <unistd.h>

#include "host/platform/x11/x11_window_system.h"
#include "live_fixture.h"

namespace host::testing {
namespace {

using namespace std::chrono_literals;
using engine::ValueMap;

const QRect kPrimary{0, 0, 1920, 1080};
const QRect kMonitors[] = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}, {0, 1080, 1366, 768}};

std::string FdTarget(int fd)
{
    std::array<char, 512> buffer{};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const auto length = readlink(link.c_str(), buffer.data(), buffer.size() - 1);
    return length < 0 ? std::string("(closed)") : std::string(buffer.data(), static_cast<std::size_t>(length));
}

std::array<std::string, 3> StandardDescriptors()
{
    return {FdTarget(0), FdTarget(1), FdTarget(2)};
}

// The process's CPU time (user and system), in seconds.
double CpuSeconds()
{
    QFile stat("/proc/self/stat");
    if (!stat.open(QIODevice::ReadOnly))
        return 0.0;
    const QByteArray text = stat.readAll();
    // Fields after the command name, which is in parentheses and may hold blanks.
    const auto fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0.0;
    return (fields[11].toDouble() + fields[12].toDouble()) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

class VideoReplaceLive : public LiveDesktopTest {
protected:
    void SetUp() override
    {
        LiveDesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (int i = 0; i < 2; ++i) {
            clips[i] = folder.path() + QString("/clip %1.mp4").arg(i);
            QProcess ffmpeg;
            ffmpeg.start("ffmpeg",
                         {"-v", "error", "-f", "lavfi", "-i",
                          QString("testsrc2=size=320x240:rate=25,hue=h=%1").arg(i * 90), "-t", "20", "-pix_fmt",
                          "yuv420p", "-c:v", "mpeg4", "-q:v", "5", clips[i]});
            ASSERT_TRUE(ffmpeg.waitForFinished(60000));
            ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
        }
    }

    std::size_t playing()
    {
        std::size_t count = 0;
        for (const auto& c : session->contexts())
            count += c->type == "video" && c->playing;
        return count;
    }

    QString clips[2];
};

// Ten replacements of the video on the first monitor, then ten of the video on every monitor, each while the
// previous one plays: the last one plays, the descriptors 0-2 still name what they named at the start, the
// desktop's X connection still answers, and once the videos are paused the process goes quiet.
// With the program's video outputs: the GPU one where it can draw, else the plain X11 one.
TEST_F(VideoReplaceLive, ReplacingPlayingVideosLeavesTheProcessIntact)
{
    const auto before = StandardDescriptors();
    auto& live = startWithVideoOutput("gpu,x11");
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(
            live.module.call("setVideoWallpaperForMonitor",
                             ValueMap{{"path", clips[round % 2].toStdString()}, {"monitorIndex", 0}, {"mode", "Fill"}}),
            Ok());
        ASSERT_TRUE(Eventually([&] { return playing() == 1; }, 15s));
        ASSERT_EQ(StandardDescriptors(), before);
    }
    EXPECT_TRUE(FramesAdvance(*display, kPrimary));

    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(
            live.module.call("setVideoWallpaper", ValueMap{{"path", clips[round % 2].toStdString()}, {"mode", "Fill"}}),
            Ok());
        ASSERT_TRUE(Eventually([&] { return playing() == 3; }, 15s));
        ASSERT_EQ(StandardDescriptors(), before);
    }
    for (const auto& monitor : kMonitors)
        EXPECT_TRUE(FramesAdvance(*display, monitor)) << monitor.x() << "," << monitor.y();

    // A player spinning on a descriptor it took for its own keeps a core busy while paused.
    live.engines.video().PauseAllVideos();
    std::this_thread::sleep_for(1s);
    const double start = CpuSeconds();
    std::this_thread::sleep_for(2s);
    EXPECT_LT(CpuSeconds() - start, 0.5) << "seconds of CPU in 2 s with every video paused";

    EXPECT_EQ(StandardDescriptors(), before);
    // The desktop's own connection: a round trip on it still answers.
    auto* windows = live.desktop.x11Windows();
    ASSERT_NE(windows, nullptr);
    EXPECT_TRUE(windows->windowRect(windows->workerWindow()).has_value());
}

} // namespace
} // namespace host::testing
