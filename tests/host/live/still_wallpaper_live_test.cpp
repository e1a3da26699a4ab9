// Still pictures on the live desktop: what the screen and the root window's pixmap show at each monitor.
#include <QPainter>

#include <cmath>

#include "live_fixture.h"

namespace host::testing {
namespace {

using engine::Value;
using engine::ValueList;
using engine::ValueMap;

const QRect kMonitors[] = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}, {0, 1080, 1366, 768}};

// Four quadrants of clearly different colours: a sample tells which part of the picture lies there.
QImage Quadrants(QSize size, QColor a, QColor b, QColor c, QColor d)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    const int w = size.width() / 2, h = size.height() / 2;
    painter.fillRect(0, 0, w, h, a);
    painter.fillRect(w, 0, size.width() - w, h, b);
    painter.fillRect(0, h, w, size.height() - h, c);
    painter.fillRect(w, h, size.width() - w, size.height() - h, d);
    return image;
}

enum class Fit { Span, Fill, Fit, Center, Tile };

// Where the whole picture lies for a monitor (span: over the box around every monitor).
QRectF Placed(QSize picture, QRect target, Fit fit)
{
    const double w = picture.width(), h = picture.height();
    const double W = target.width(), H = target.height();
    double s = 1.0;
    if (fit == Fit::Fit)
        s = std::min(W / w, H / h);
    else if (fit == Fit::Fill || fit == Fit::Span)
        s = std::max(W / w, H / h);
    return {target.left() + (W - w * s) / 2, target.top() + (H - h * s) / 2, w * s, h * s};
}

// Samples a 5 x 5 grid of each monitor against the source picture placed by the fit; points where the source
// changes colour nearby (quadrant edges, tile seams) are left out.
void ExpectPicture(const QImage& shot, const QImage& source, const std::vector<QRect>& monitors, Fit fit,
                   const QRect& box)
{
    ASSERT_FALSE(shot.isNull());
    for (std::size_t m = 0; m < monitors.size(); ++m) {
        const QRect monitor = monitors[m];
        const QRectF placed = Placed(source.size(), fit == Fit::Span ? box : monitor, fit);
        const double scale = placed.width() / source.width();
        for (int i = 1; i <= 5; ++i) {
            for (int j = 1; j <= 5; ++j) {
                const QPoint p(monitor.left() + monitor.width() * i / 6, monitor.top() + monitor.height() * j / 6);
                QRgb expected = qRgb(0, 0, 0);
                double sx = 0, sy = 0;
                if (fit == Fit::Tile) {
                    sx = std::fmod(p.x() - box.left(), source.width());
                    sy = std::fmod(p.y() - box.top(), source.height());
                } else if (placed.contains(p)) {
                    sx = (p.x() - placed.left()) / scale;
                    sy = (p.y() - placed.top()) / scale;
                } else {
                    sx = -1;
                }
                if (sx >= 0) {
                    const int x = static_cast<int>(sx), y = static_cast<int>(sy);
                    const int margin = 4 + static_cast<int>(2 / std::min(scale, 1.0));
                    const QRect near(x - margin, y - margin, 2 * margin + 1, 2 * margin + 1);
                    if (!source.rect().contains(near) ||
                        source.pixel(near.topLeft()) != source.pixel(near.bottomRight()) ||
                        source.pixel(near.topRight()) != source.pixel(near.bottomLeft()) ||
                        source.pixel(near.topLeft()) != source.pixel(near.topRight()))
                        continue;
                    expected = source.pixel(x, y);
                } else {
                    // Black bars are only sure away from the picture's edge.
                    if (placed.adjusted(-4, -4, 4, 4).contains(p))
                        continue;
                }
                const QRgb seen = shot.pixel(p);
                EXPECT_TRUE(Near(seen, expected)) << "monitor " << m << " at " << p.x() << "," << p.y() << ": saw "
                                                  << std::hex << seen << " expected " << expected;
            }
        }
    }
}

std::vector<QRect> Monitors(int count)
{
    return {std::begin(kMonitors), std::begin(kMonitors) + count};
}

QRect Box(const std::vector<QRect>& monitors)
{
    QRect box;
    for (const auto& m : monitors)
        box = box.united(m);
    return box;
}

class StillWallpaperLive : public LiveDesktopTest, public ::testing::WithParamInterface<int> {};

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
    const Case cases[] = {{"Stretch", Fit::Span}, {"Fill", Fit::Fill}, {"Fit", Fit::Fit},
                          {"Tile", Fit::Tile},    {"Per-Monitor", Fit::Center}};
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
        ASSERT_EQ(live.module.call("setWallpaperForMonitor",
                                   ValueMap{{"path", files[m].toStdString()}, {"monitorIndex", m}}),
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
