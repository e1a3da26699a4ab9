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
    return test::flatPng(30000, 30000);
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

// What a decode would take decides, not the pixel count alone: a picture decoded whole counts whole, a JPEG at
// the DCT scale that still covers the size it is drawn at.
TEST(UnreadablePictures, TheDecodeBudgetCountsWhatTheDecodeTakes)
{
    struct Case {
        QSize size;
        const char* format;
        QSize drawn;
        QSize decoded;
        bool withinBudget;
    };
    const Case cases[] = {
        {{16000, 16000}, "png", {3840, 2160}, {16000, 16000}, false}, // the bomb
        {{16000, 16000}, "jpeg", {3840, 2160}, {4000, 4000}, true},
        {{16000, 16000}, "jpeg", {1920, 1080}, {2000, 2000}, true},
        {{16000, 16000}, "jpeg", {}, {16000, 16000}, false},      // drawn nowhere: whole
        {{6001, 4001}, "jpeg", {3000, 2000}, {3001, 2001}, true}, // rounded up, as libjpeg does
        {{6000, 4000}, "jpeg", {6400, 3600}, {6000, 4000}, true}, // enlarged: whole
        {{7680, 4320}, "png", {3840, 2160}, {7680, 4320}, true},  // an 8K picture
        {{8192, 8192}, "png", {1920, 1080}, {8192, 8192}, true},  // exactly the budget
        {{8193, 8192}, "png", {1920, 1080}, {8193, 8192}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format + std::string(" ") + std::to_string(c.size.width()));
        const QSize decoded = platform::DecodedSize(c.size, c.format, c.drawn);
        EXPECT_EQ(decoded, c.decoded);
        EXPECT_EQ(platform::WithinDecodeBudget(decoded), c.withinBudget);
        EXPECT_TRUE(platform::WithinPictureLimit(c.size));
    }
}

} // namespace
} // namespace host
