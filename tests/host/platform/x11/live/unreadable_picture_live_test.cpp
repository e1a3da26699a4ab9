// A picture that cannot be shown, set on the live desktop: an error reply, and the screen as it was.
#include <QFile>

#include "../../../wallpaper/bad_pictures.h"
#include "live_fixture.h"

namespace host::testing {
namespace {

using engine::Value;
using engine::ValueMap;

engine::MethodReply Failed(const std::string& message)
{
    return engine::MethodReply::failure({"ERROR", message, Value()});
}

// What the three monitors show, on a grid of points each.
std::vector<QRgb> Samples(const QImage& shot)
{
    std::vector<QRgb> samples;
    for (const QRect monitor : {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024), QRect(0, 1080, 1366, 768)})
        for (int i = 1; i <= 7; ++i)
            for (int j = 1; j <= 7; ++j)
                samples.push_back(
                    shot.pixel(monitor.left() + monitor.width() * i / 8, monitor.top() + monitor.height() * j / 8));
    return samples;
}

using UnreadablePictureLive = LiveDesktopTest;

// A JPEG header with junk behind it, and pictures declaring sizes no reader should allocate, set for the
// whole desktop, for one monitor and zoomed: each call fails with its error, and every monitor keeps what it
// showed (the whole-desktop picture on two, a monitor's own on the third).
TEST_F(UnreadablePictureLive, IsAnsweredWithAnErrorAndLeavesWhatTheDesktopShowed)
{
    QImage desktopPicture(800, 450, QImage::Format_RGB32), monitorPicture(640, 480, QImage::Format_RGB32);
    desktopPicture.fill(QColor(20, 180, 90));
    monitorPicture.fill(QColor(200, 30, 40));
    const QString desktopFile = folder.filePath("desktop.png"), monitorFile = folder.filePath("monitor.png");
    ASSERT_TRUE(desktopPicture.save(desktopFile) && monitorPicture.save(monitorFile));

    auto& live = start();
    ASSERT_EQ(live.module.call("setWallpaper", ValueMap{{"path", desktopFile.toStdString()}, {"mode", "Fill"}}), Ok());
    ASSERT_EQ(
        live.module.call("setWallpaperForMonitor", ValueMap{{"path", monitorFile.toStdString()}, {"monitorIndex", 1}}),
        Ok());
    const auto shown = Samples(display->screenshot());
    ASSERT_TRUE(Near(shown[0], desktopPicture.pixel(0, 0)));
    const auto real = live.module.call("getRealNativeWallpapers");

    for (const auto& picture : test::badPictures()) {
        SCOPED_TRACE(picture.name);
        const QString file = folder.filePath(QString::fromStdString(picture.name));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(picture.bytes) == picture.bytes.size());
        out.close();
        const std::string path = file.toStdString();
        struct Call {
            const char* method;
            ValueMap arguments;
            const char* error;
        };
        const Call calls[] = {
            {"setWallpaper", ValueMap{{"path", path}, {"mode", "Fill"}}, "SetWallpaper failed"},
            {"setWallpaperForMonitor", ValueMap{{"path", path}, {"monitorIndex", 0}}, "SetWallpaperForMonitor failed"},
            {"setStaticWallpaperForMonitor", ValueMap{{"path", path}, {"monitorIndex", 2}, {"mode", "Fill"}},
             "SetStaticWallpaperForMonitor failed"},
            {"setWallpaperZoom", ValueMap{{"zoom", 1.5}, {"isVideo", false}, {"path", path}, {"mode", "Fill"}},
             "Failed to apply wallpaper zoom"},
        };
        for (const auto& call : calls) {
            SCOPED_TRACE(call.method);
            EXPECT_EQ(live.module.call(call.method, call.arguments), Failed(call.error));
            EXPECT_EQ(Samples(display->screenshot()), shown);
        }
        EXPECT_EQ(live.module.call("getRealNativeWallpapers"), real);
    }
}

} // namespace
} // namespace host::testing
