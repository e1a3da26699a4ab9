// Pictures that cannot be shown are refused before anything is drawn or set.
#include <gtest/gtest.h>

#include <QImageReader>
#include <QTemporaryDir>

#include "bad_pictures.h"
#include "host/platform/qt/picture_check.h"
#include "wallpaper_test_support.h"

namespace host {
namespace {

using Calls = std::vector<std::string>;

// A real picture that decodes (1 bit a pixel keeps it small) but is far larger than the host opens: refused on
// its header, not after a decode of 900 million pixels.
QByteArray HugeButValidPng()
{
    QImage image(30000, 30000, QImage::Format_Mono);
    image.fill(0);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST(UnreadablePictures, AreRefusedBeforeTheyAreDrawn)
{
    test::EngineFixture f;
    f.sim.displays().addMonitor({0, 0, 1920, 1080}, true);
    auto pictures = test::badPictures();
    pictures.push_back({"huge-valid.png", HugeButValidPng()});
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.name);
        const std::u16string path = u"C:\\Pictures\\" + Utf8ToWide(picture.name);
        ASSERT_TRUE(f.sim.files().writeFile(path, picture.bytes));
        EXPECT_FALSE(platform::PictureDecodes(QString::fromStdString(f.sim.files().localPath(path))));

        f.sim.debug().clear();
        EXPECT_FALSE(f.engine.ApplyOffsetZoomWallpaper(WideToUtf8(path), "Fill", 1.5, 0, 0));
        EXPECT_EQ(f.log(), Calls{"[WallpaperAPI] Failed to load source image\n"});
        EXPECT_EQ(f.engine.RenderMonitorImage(0, WideToUtf8(path), "Fill", 1.0, 0, 0), u"");
    }
    EXPECT_EQ(f.sim.wallpapers().current(), u"");

    // The large one is a real picture: its header tells its size.
    const QString huge = QString::fromStdString(f.sim.files().localPath(u"C:\\Pictures\\huge-valid.png"));
    EXPECT_EQ(QImageReader(huge).size(), QSize(30000, 30000));

    // A picture within the limit passes, whatever its format.
    for (const char* format : {"PNG", "JPEG", "BMP"}) {
        const QString file = folder.filePath(QStringLiteral("good.") + QString::fromLatin1(format).toLower());
        ASSERT_TRUE(test::quarters(640, 480).save(file, format));
        EXPECT_TRUE(platform::PictureDecodes(file)) << format;
    }
}

} // namespace
} // namespace host
