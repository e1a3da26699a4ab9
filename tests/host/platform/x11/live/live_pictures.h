/*
 * Checks whether a screenshot shows a picture laid out in a given way by working out which source
 * pixel belongs at each sampled screen point. Placed gives the rectangle that the whole scaled
 * picture covers, and PictureMismatches maps its sample points back through that rectangle. It
 * returns text instead of failing, so callers can poll it, while ExpectPicture turns the same
 * lines into test failures. Positions are screen pixels in the layout of kMonitors, from which
 * Monitors and Box take their values.
 */
#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "live_fixture.h"

namespace host::testing {

// The three monitors of the test display.
inline const QRect kMonitors[] = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}, {0, 1080, 1366, 768}};

// Four quadrants of clearly different colours: a sample tells which part of the picture lies there.
inline QImage Quadrants(QSize size, QColor a, QColor b, QColor c, QColor d)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    // For odd sizes the right and lower quadrants take the extra pixel: a width of 5 splits into 2
    // and 3.
    const int w = size.width() / 2, h = size.height() / 2;
    painter.fillRect(0, 0, w, h, a);
    painter.fillRect(w, 0, size.width() - w, h, b);
    painter.fillRect(0, h, w, size.height() - h, c);
    painter.fillRect(w, h, size.width() - w, size.height() - h, d);
    return image;
}

enum class Fit { Span, Fill, Fit, Center, Tile, Stretch };

// Where the whole picture lies for a monitor (span: over the box around every monitor).
inline QRectF Placed(QSize picture, QRect target, Fit fit)
{
    if (fit == Fit::Stretch)
        return QRectF(target);
    const double w = picture.width(), h = picture.height();
    const double W = target.width(), H = target.height();
    // Center and Tile keep this natural size.
    double s = 1.0;
    if (fit == Fit::Fit)
        s = std::min(W / w, H / h);
    else if (fit == Fit::Fill || fit == Fit::Span)
        s = std::max(W / w, H / h);
    // Centres the result, which may reach past the target: 800 x 400 on 1920 x 1080 gives 2160 x
    // 1080 at x -120 for Fill (scale 2.7), and 1920 x 960 at y 60 for Fit (scale 2.4).
    return {target.left() + (W - w * s) / 2, target.top() + (H - h * s) / 2, w * s, h * s};
}

// Samples a 5 x 5 grid of each monitor against the source picture placed by the fit; points where the source
// changes colour nearby (quadrant edges, tile seams) are left out. One line per point that differs.
inline std::vector<std::string> PictureMismatches(const QImage& shot, const QImage& source,
                                                  const std::vector<QRect>& monitors, Fit fit, const QRect& box)
{
    // Without this a missing screenshot would read as black everywhere and match the black bars.
    if (shot.isNull())
        return {"no picture"};
    std::vector<std::string> mismatches;
    for (std::size_t m = 0; m < monitors.size(); ++m) {
        const QRect monitor = monitors[m];
        const QRectF placed = Placed(source.size(), fit == Fit::Span ? box : monitor, fit);
        const double scaleX = placed.width() / source.width(), scaleY = placed.height() / source.height();
        const double scale = std::min(scaleX, scaleY);
        for (int i = 1; i <= 5; ++i) {
            for (int j = 1; j <= 5; ++j) {
                const QPoint p(monitor.left() + monitor.width() * i / 6, monitor.top() + monitor.height() * j / 6);
                QRgb expected = qRgb(0, 0, 0);
                double sx = 0, sy = 0;
                if (fit == Fit::Tile) {
                    // Tiles start at the box's corner, not at each monitor's: with an
                    // 800-pixel-wide source, x 2133 falls on column 533 of the third tile.
                    // Monitors must lie inside the box, as a negative result would be taken for a
                    // bar.
                    sx = std::fmod(p.x() - box.left(), source.width());
                    sy = std::fmod(p.y() - box.top(), source.height());
                } else if (placed.contains(p)) {
                    sx = (p.x() - placed.left()) / scaleX;
                    sy = (p.y() - placed.top()) / scaleY;
                } else {
                    // Marks a point beside the picture, where the expected colour stays black.
                    sx = -1;
                }
                if (sx >= 0) {
                    const int x = static_cast<int>(sx), y = static_cast<int>(sy);
                    // A shrunk picture blends more source pixels into each screen pixel, so the
                    // margin grows: 6 at scale 1 or above, 8 at scale 0.5.
                    const int margin = 4 + static_cast<int>(2 / std::min(scale, 1.0));
                    const QRect near(x - margin, y - margin, 2 * margin + 1, 2 * margin + 1);
                    // Only the square's corners are compared, which suits sources with large flat
                    // areas. A source smaller than the square would have every point inside it
                    // left out.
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
                const QRgb seen = shot.valid(p) ? shot.pixel(p) : 0;
                if (!Near(seen, expected)) {
                    std::ostringstream line;
                    line << "monitor " << m << " at " << p.x() << "," << p.y() << ": saw " << std::hex << seen
                         << " expected " << expected;
                    mismatches.push_back(line.str());
                }
            }
        }
    }
    return mismatches;
}

inline void ExpectPicture(const QImage& shot, const QImage& source, const std::vector<QRect>& monitors, Fit fit,
                          const QRect& box)
{
    // Returns from this function only; the calling test goes on.
    ASSERT_FALSE(shot.isNull());
    for (const auto& line : PictureMismatches(shot, source, monitors, fit, box))
        ADD_FAILURE() << line;
}

// The count must be 0 to 3, the length of kMonitors.
inline std::vector<QRect> Monitors(int count)
{
    return {std::begin(kMonitors), std::begin(kMonitors) + count};
}

// United with a null rectangle, the first monitor comes out unchanged. All three give 3200 x 1848
// at the origin, including areas that no monitor covers.
inline QRect Box(const std::vector<QRect>& monitors)
{
    QRect box;
    for (const auto& m : monitors)
        box = box.united(m);
    return box;
}

} // namespace host::testing
