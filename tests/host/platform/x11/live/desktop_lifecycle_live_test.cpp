// The live desktop over the program's life: monitors changing at run time, and leaving through "Sair".
#include <QProcess>

#include "host/shell/leave_desktop.h"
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
        seen.push_back({map.find(std::string_view("name"))->get<std::string>(),
                        map.find(std::string_view("isPrimary"))->get<bool>(),
                        QRect(map.find(std::string_view("left"))->get<std::int32_t>(),
                              map.find(std::string_view("top"))->get<std::int32_t>(),
                              map.find(std::string_view("width"))->get<std::int32_t>(),
                              map.find(std::string_view("height"))->get<std::int32_t>())});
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
    ffmpeg.start("ffmpeg",
                 {"-v", "error", "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25", "-t", "5", "-pix_fmt", "yuv420p",
                  "-c:v", "mpeg4", clip});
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
    LeaveDesktop(live.engines);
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
    ASSERT_EQ(
        live.module.call("setWallpaperForMonitor", ValueMap{{"path", redFile.toStdString()}, {"monitorIndex", 1}}),
        Ok());
    LeaveDesktop(live.engines);
    stop();

    const QImage shot = display->screenshot();
    EXPECT_TRUE(Near(shot.pixel(2560, 512), red.pixel(0, 0))) << "the second monitor's own picture";
    EXPECT_FALSE(Near(shot.pixel(960, 540), red.pixel(0, 0)));
}

// After a merged display's zoomed still (one spanned bitmap for the whole desktop) comes a per-monitor layout
// shown in render windows: a video on the first monitor, zoomed and shifted stills on the others. "Sair" must
// leave the stills the user last saw on their monitors, not the older spanned picture behind the windows.
TEST_F(DesktopLifecycleLive, LeavingThroughTheTrayKeepsTheStillsOfTheRenderWindows)
{
    QImage spanned(800, 450, QImage::Format_RGB32);
    spanned.fill(QColor(20, 180, 90));
    const QString spannedFile = folder.filePath("spanned.png");
    ASSERT_TRUE(spanned.save(spannedFile));
    // Four quadrants, so that zoom and offsets show in where the colours meet.
    const auto quadrants = [](QColor a, QColor b, QColor c, QColor d) {
        QImage image(600, 400, QImage::Format_RGB32);
        image.fill(a);
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 600; ++x)
                if (x >= 300 || y >= 200)
                    image.setPixel(x, y, (x >= 300 && y >= 200 ? d : x >= 300 ? b : c).rgb());
        return image;
    };
    const QString second = folder.filePath("second.png"), third = folder.filePath("third.png");
    ASSERT_TRUE(
        quadrants(QColor(200, 30, 40), QColor(30, 40, 200), QColor(230, 220, 40), QColor(240, 240, 240)).save(second));
    ASSERT_TRUE(
        quadrants(QColor(130, 30, 160), QColor(30, 160, 160), QColor(250, 140, 20), QColor(60, 60, 60)).save(third));
    const QString clip = folder.filePath("clip.mp4");
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg",
                 {"-v", "error", "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25", "-t", "5", "-pix_fmt", "yuv420p",
                  "-c:v", "mpeg4", clip});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000));

    auto& live = start();
    ASSERT_EQ(live.module.call("setWallpaper", ValueMap{{"path", spannedFile.toStdString()}, {"mode", "Stretch"}}),
              Ok());
    ASSERT_EQ(
        live.module.call(
            "setWallpaperZoom",
            ValueMap{{"zoom", 1.4}, {"isVideo", false}, {"path", spannedFile.toStdString()}, {"mode", "Stretch"}}),
        Ok());
    const auto entry = [](int monitor, const char* type, const QString& path, double zoom, int offsetX) {
        return Value(ValueMap{{"monitorIndex", monitor},
                              {"type", type},
                              {"path", path.toStdString()},
                              {"mode", "Fill"},
                              {"zoom", zoom},
                              {"offsetX", offsetX},
                              {"offsetY", 0}});
    };
    ASSERT_EQ(live.module.call("applyPerMonitorLayout",
                               ValueMap{{"layout",
                                         ValueList{entry(0, "video", clip, 1.0, 0), entry(1, "image", second, 1.5, 120),
                                                   entry(2, "image", third, 1.0, -200)}}}),
              Ok());
    ASSERT_TRUE(Eventually([&] {
        const auto contexts = live.contexts();
        return contexts.size() == 3 && contexts.front()->playing;
    }));
    const QRect stills[] = {{1920, 0, 1280, 1024}, {0, 1080, 1366, 768}};
    const auto samples = [&](const QImage& shot) {
        std::vector<QRgb> seen;
        for (const QRect& monitor : stills)
            for (int i = 1; i <= 7; ++i)
                for (int j = 1; j <= 7; ++j)
                    seen.push_back(
                        shot.pixel(monitor.left() + monitor.width() * i / 8, monitor.top() + monitor.height() * j / 8));
        return seen;
    };
    const auto seen = samples(display->screenshot());
    ASSERT_FALSE(Near(seen.front(), spanned.pixel(0, 0))) << "the image windows are not up";

    LeaveDesktop(live.engines);
    stop();

    const auto left = samples(display->screenshot());
    ASSERT_EQ(left.size(), seen.size());
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_TRUE(Near(left[i], seen[i], 8))
            << "sample " << i << ": " << std::hex << left[i] << " after, " << seen[i] << " before";
    const auto pixmap = display->rootPixmap();
    ASSERT_TRUE(pixmap.has_value());
    EXPECT_EQ(samples(*pixmap), left);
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
