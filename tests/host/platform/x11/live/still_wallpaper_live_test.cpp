// Still pictures on the live desktop: what the screen and the root window's pixmap show at each monitor.
#include "live_fixture.h"
#include "live_pictures.h"

namespace host::testing {
namespace {

using engine::Value;
using engine::ValueList;
using engine::ValueMap;

class StillWallpaperLive : public LiveDesktopTest, public ::testing::WithParamInterface<int> { };

// The whole-desktop picture in every mode the module sends, on two and on three monitors of different sizes:
// the screen and a fresh client's read of the root pixmap show it at the right places, also after the
// program has gone.
TEST_P(StillWallpaperLive, WholeDesktopPictureInEachModeShowsAtTheMonitorRectangles)
{
    const int count = GetParam();
    if (count == 2) {
        ASSERT_TRUE(display->twoMonitors());
    }
    const auto monitors = Monitors(count);
    const QImage source = Quadrants({800, 400}, Qt::red, Qt::green, Qt::blue, Qt::yellow);
    const QString file = folder.path() + "/quadrants.png";
    ASSERT_TRUE(source.save(file));

    struct Case {
        const char* mode;
        Fit fit;
    };
    const Case cases[] = {{"Stretch", Fit::Span},
                          {"Fill", Fit::Fill},
                          {"Fit", Fit::Fit},
                          {"Tile", Fit::Tile},
                          {"Per-Monitor", Fit::Center}};
    auto& live = start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_EQ(live.module.call("setWallpaperMode", ValueMap{{"mode", c.mode}}), Ok());
        ASSERT_EQ(live.module.call("setWallpaper", ValueMap{{"path", file.toStdString()}, {"mode", c.mode}}), Ok());
        ExpectPicture(display->screenshot(), source, monitors, c.fit, Box(monitors));
        EXPECT_EQ(live.module.call("getCurrentWallpaper"), Ok(Value(file.toStdString())));
    }
    const QImage before = display->screenshot();
    stop();

    const auto pixmap = display->rootPixmap();
    ASSERT_TRUE(pixmap.has_value());
    ExpectPicture(*pixmap, source, monitors, Fit::Center, Box(monitors));
    for (const auto& m : monitors)
        EXPECT_EQ(pixmap->pixel(m.center()), before.pixel(m.center()));
}

// One picture per monitor: each monitor shows its own, filled; the others keep theirs; after a restart the
// program reads back what each monitor shows, and draws it again when the root lost its picture meanwhile
// (a new X session, another program's wipe).
TEST_P(StillWallpaperLive, OnePicturePerMonitorShowsOnItsMonitorAndIsReadBackAfterARestart)
{
    const int count = GetParam();
    if (count == 2) {
        ASSERT_TRUE(display->twoMonitors());
    }
    const auto monitors = Monitors(count);
    const QColor colours[][4] = {{Qt::red, Qt::green, Qt::blue, Qt::yellow},
                                 {Qt::cyan, Qt::magenta, Qt::white, Qt::darkGreen},
                                 {Qt::darkBlue, Qt::darkRed, Qt::gray, Qt::darkYellow}};
    std::vector<QImage> sources;
    std::vector<QString> files;
    for (int m = 0; m < count; ++m) {
        sources.push_back(Quadrants({600 + 100 * m, 500}, colours[m][0], colours[m][1], colours[m][2], colours[m][3]));
        files.push_back(folder.path() + QStringLiteral("/monitor%1.png").arg(m));
        ASSERT_TRUE(sources.back().save(files.back()));
    }
    auto& live = start();
    for (int m = 0; m < count; ++m) {
        ASSERT_EQ(
            live.module.call("setWallpaperForMonitor", ValueMap{{"path", files[m].toStdString()}, {"monitorIndex", m}}),
            Ok());
    }
    const QImage shot = display->screenshot();
    for (int m = 0; m < count; ++m) {
        SCOPED_TRACE(m);
        ExpectPicture(shot, sources[m], {monitors[m]}, Fit::Fill, monitors[m]);
    }
    stop();

    const auto pixmap = display->rootPixmap();
    ASSERT_TRUE(pixmap.has_value());
    for (int m = 0; m < count; ++m)
        ExpectPicture(*pixmap, sources[m], {monitors[m]}, Fit::Fill, monitors[m]);

    const QRgb wiped = qRgb(0x80, 0x20, 0x90);
    ASSERT_TRUE(display->wipeRoot(wiped));
    ASSERT_FALSE(display->rootPixmap().has_value());
    ASSERT_TRUE(Near(display->screenshot().pixel(monitors[1].center()), wiped));

    auto& again = start();
    // A point inside each picture's first quadrant once filled.
    const auto drawn = [&] {
        const QImage shot = display->screenshot();
        for (int m = 0; m < count; ++m) {
            const QRect r = monitors[m];
            if (!Near(shot.pixel(r.left() + r.width() / 4, r.top() + r.height() / 4), colours[m][0].rgb()))
                return false;
        }
        return true;
    };
    ASSERT_TRUE(Eventually(drawn, std::chrono::seconds(30))) << "the pictures were not drawn again";
    const QImage redrawn = display->screenshot();
    for (int m = 0; m < count; ++m) {
        SCOPED_TRACE(m);
        ExpectPicture(redrawn, sources[m], {monitors[m]}, Fit::Fill, monitors[m]);
    }
    const auto reply = again.module.call("getRealNativeWallpapers");
    ASSERT_TRUE(reply.isSuccess());
    const auto* map = reply.result.getIf<ValueMap>();
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->size(), static_cast<std::size_t>(count));
    for (int m = 0; m < count; ++m) {
        const auto* path = map->find(Value(m));
        ASSERT_NE(path, nullptr);
        EXPECT_EQ(*path, Value(files[m].toStdString()));
    }
}

INSTANTIATE_TEST_SUITE_P(Monitors, StillWallpaperLive, ::testing::Values(2, 3),
                         [](const auto& info) { return std::to_string(info.param) + "Monitors"; });

} // namespace
} // namespace host::testing
