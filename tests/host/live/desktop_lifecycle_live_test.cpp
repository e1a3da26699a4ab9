// The live desktop over the program's life: monitors changing at run time, and leaving through "Sair".
#include <QProcess>

#include "live_fixture.h"

namespace host::testing {

// x_error_probe.cpp (Xlib's names clash with Qt's).
bool RaiseXErrorAfterResettingTheHandler(const char* displayName);

namespace {

using namespace std::chrono_literals;
using engine::Value;
using engine::ValueList;
using engine::ValueMap;

struct Seen {
    std::string name;
    bool primary = false;
    QRect rect;
};

std::vector<Seen> Monitors(LiveSession& live)
{
    std::vector<Seen> seen;
    const auto reply = live.module.call("getMonitors");
    if (!reply.isSuccess())
        return seen;
    for (const auto& item : reply.result.get<ValueList>()) {
        const auto& map = item.get<ValueMap>();
        seen.push_back({map.find(std::string_view("name"))->get<std::string>(), map.find(std::string_view("isPrimary"))->get<bool>(),
                        QRect(map.find(std::string_view("left"))->get<std::int32_t>(), map.find(std::string_view("top"))->get<std::int32_t>(),
                              map.find(std::string_view("width"))->get<std::int32_t>(), map.find(std::string_view("height"))->get<std::int32_t>())});
    }
    return seen;
}

using DesktopLifecycleLive = LiveDesktopTest;


// getMonitors tells the RandR layout in its order (primary first), with the outputs' names, and follows a
// monitor added, resized and removed while the program runs.
TEST_F(DesktopLifecycleLive, MonitorsFollowTheLayoutAtRunTime)
{
    auto& live = start();
    auto seen = Monitors(live);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].name, "DUMMY0");
    EXPECT_TRUE(seen[0].primary);
    EXPECT_EQ(seen[0].rect, QRect(0, 0, 1920, 1080));
    EXPECT_EQ(seen[1].name, "DUMMY1");
    EXPECT_EQ(seen[1].rect, QRect(1920, 0, 1280, 1024));
    EXPECT_EQ(seen[2].name, "DUMMY2");
    EXPECT_EQ(seen[2].rect, QRect(0, 1080, 1366, 768));

    ASSERT_TRUE(display->xrandr({"--addmode", "DUMMY3", "1024x768"}));
    ASSERT_TRUE(display->xrandr({"--output", "DUMMY3", "--mode", "1024x768", "--pos", "3200x0"}));
    seen = Monitors(live);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[3].name, "DUMMY3");
    EXPECT_EQ(seen[3].rect, QRect(3200, 0, 1024, 768));

    ASSERT_TRUE(display->xrandr({"--output", "DUMMY1", "--mode", "1600x900"}));
    seen = Monitors(live);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[1].rect, QRect(1920, 0, 1600, 900));

    ASSERT_TRUE(display->xrandr({"--output", "DUMMY3", "--off"}));
    ASSERT_TRUE(display->xrandr({"--output", "DUMMY1", "--primary"}));
    seen = Monitors(live);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].name, "DUMMY1");
    EXPECT_TRUE(seen[0].primary);
    EXPECT_FALSE(seen[1].primary);
}

// "Sair" stops every render window and sets the desktop's picture again: after the program has gone the
// monitors show the still picture (no video window, no desktop window of ours is left), from the root pixmap
// that stays.
TEST_F(DesktopLifecycleLive, LeavingThroughTheTrayLeavesTheStillPictureOnTheDesktop)
{
    QImage picture(800, 450, QImage::Format_RGB32);
    picture.fill(QColor(20, 180, 90));
    const QString file = folder.path() + "/green.png";
    ASSERT_TRUE(picture.save(file));
    const QString clip = folder.path() + "/clip.mp4";
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25", "-t", "5", "-pix_fmt",
                            "yuv420p", "-c:v", "mpeg4", clip});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000));

    auto& live = start();
    ASSERT_EQ(live.module.call("setWallpaperMode", ValueMap{{"mode", "Fill"}}), Ok());
    ASSERT_EQ(live.module.call("setWallpaper", ValueMap{{"path", file.toStdString()}, {"mode", "Fill"}}), Ok());
    ASSERT_EQ(live.module.call("setVideoWallpaper", ValueMap{{"path", clip.toStdString()}, {"mode", "Fill"}}), Ok());
    ASSERT_TRUE(Eventually([&] {
        const auto contexts = live.contexts();
        return contexts.size() == 3 && contexts.front()->playing;
    }));
    ASSERT_TRUE(Eventually([&] { return !Near(display->screenshot().pixel(960, 540), picture.pixel(0, 0)); }));

    // The tray's "Sair": render windows stopped, the wallpaper set again, then the process ends.
    live.engines.video().StopAllRenderWindows();
    EXPECT_TRUE(live.engines.still().RefreshDesktopWallpaper());
    stop();

    const QImage shot = display->screenshot();
    for (const QPoint p : {QPoint(960, 540), QPoint(2560, 512), QPoint(683, 1464), QPoint(10, 10)})
        EXPECT_TRUE(Near(shot.pixel(p), picture.pixel(0, 0))) << p.x() << "," << p.y();
    const auto pixmap = display->rootPixmap();
    ASSERT_TRUE(pixmap.has_value());
    EXPECT_TRUE(Near(pixmap->pixel(2560, 512), picture.pixel(0, 0)));
}

TEST_F(DesktopLifecycleLive, LeavingThroughTheTrayKeepsAMonitorsOwnPicture)
{
    // The whole desktop green, then the second monitor red: "Sair" must not put green back over it.
    QImage green(800, 450, QImage::Format_RGB32), red(800, 450, QImage::Format_RGB32);
    green.fill(QColor(20, 180, 90));
    red.fill(QColor(200, 30, 40));
    const QString greenFile = folder.path() + "/green.png", redFile = folder.path() + "/red.png";
    ASSERT_TRUE(green.save(greenFile) && red.save(redFile));

    auto& live = start();
    ASSERT_EQ(live.module.call("setWallpaper", ValueMap{{"path", greenFile.toStdString()}, {"mode", "Fill"}}), Ok());
    ASSERT_EQ(live.module.call("setWallpaperForMonitor", ValueMap{{"path", redFile.toStdString()}, {"monitorIndex", 1}}),
              Ok());
    EXPECT_TRUE(live.engines.still().RefreshDesktopWallpaper());
    stop();

    const QImage shot = display->screenshot();
    EXPECT_TRUE(Near(shot.pixel(2560, 512), red.pixel(0, 0))) << "the second monitor's own picture";
    EXPECT_FALSE(Near(shot.pixel(960, 540), red.pixel(0, 0)));
}

// libmpv's video output puts Xlib's default error handler back when a player closes; that handler exits on
// the first error, which another thread's request on a window that just went can raise at any time.
TEST_F(DesktopLifecycleLive, AnXErrorAfterALibraryResetTheErrorHandlerDoesNotEndTheProgram)
{
    LiveSession& live = start();
    ASSERT_FALSE(Monitors(live).empty());
    ASSERT_TRUE(RaiseXErrorAfterResettingTheHandler(display->name().toLocal8Bit().constData()));
    EXPECT_FALSE(Monitors(live).empty());
}

} // namespace
} // namespace host::testing
