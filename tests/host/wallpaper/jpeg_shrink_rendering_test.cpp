// JPEG pictures are shrunk row by row while they decode; the bitmap must be the one that decoding the
// picture at its drawn size gives, with no seam, drift or shifted row, and black where nothing is drawn.
#include <gtest/gtest.h>

#include <QFile>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <cstdlib>

#include "host/platform/qt/qt_imaging.h"
#include "host/platform/sim/sim_files.h"

namespace host {
namespace {

using platform::DrawRect;
using platform::Size;

// Gradients, one-pixel lines and noise: any misplaced source row or column shows.
QImage busyPicture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    unsigned noise = 12345;
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            noise = noise * 1103515245u + 12345u;
            const int n = int((noise >> 16) % 32);
            const bool stripe = x % 37 == 0 || y % 29 == 0;
            line[x] = stripe ? qRgb(255, 255, 255)
                             : qRgb((x * 200 / w + n) & 0xFF, (y * 200 / h + n) & 0xFF, ((x + y) * 100 / (w + h) + n));
        }
    }
    return image;
}

// What the decoder gives for the visible part when asked for the drawn size, on a black canvas.
QImage reference(const QString& file, Size canvas, DrawRect d)
{
    const QRect dest(d.x, d.y, d.width, d.height);
    const QRect visible = dest.intersected(QRect(0, 0, canvas.width, canvas.height));
    QImageReader reader(file);
    reader.setScaledSize(dest.size());
    reader.setScaledClipRect(visible.translated(-dest.topLeft()));
    const QImage part = reader.read().convertToFormat(QImage::Format_RGB32);
    QImage result(canvas.width, canvas.height, QImage::Format_RGB32);
    result.fill(0xFF000000u);
    for (int y = 0; y < part.height(); ++y)
        std::copy_n(reinterpret_cast<const QRgb*>(part.constScanLine(y)), part.width(),
                    reinterpret_cast<QRgb*>(result.scanLine(visible.top() + y)) + visible.left());
    return result;
}

TEST(JpegShrinking, MatchesTheDecodersScaledReadEverywhere)
{
    platform::sim::SimFiles files;
    files.writeImage(u"C:\\Pictures\\odd.jpg", busyPicture(1203, 805), "JPEG");
    files.writeImage(u"C:\\Pictures\\even.jpg", busyPicture(1200, 800), "JPEG");
    files.createFolder(u"C:\\Temp");
    struct Case {
        const char16_t* picture;
        Size canvas;
        DrawRect dest;
    };
    const Case cases[] = {
        {u"C:\\Pictures\\odd.jpg", {640, 360}, {0, -30, 640, 428}},      // filled, cropped top and bottom
        {u"C:\\Pictures\\odd.jpg", {800, 600}, {50, 40, 700, 468}},      // fitted, black borders
        {u"C:\\Pictures\\odd.jpg", {300, 200}, {-250, -150, 900, 602}},  // only a corner lands
        {u"C:\\Pictures\\odd.jpg", {100, 80}, {3, 5, 120, 80}},          // shrunk more than eight times
        {u"C:\\Pictures\\even.jpg", {420, 420}, {-7, 3, 400, 400}},      // whole ratios, stretched
        {u"C:\\Pictures\\even.jpg", {1200, 800}, {0, 0, 1200, 800}},     // drawn as it is
    };
    platform::QtImaging imaging(files);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dest.x << "," << c.dest.y << " " << c.dest.width << "x" << c.dest.height);
        const auto source = imaging.load(c.picture);
        ASSERT_TRUE(source);
        ASSERT_TRUE(imaging.renderToBmp(*source, c.canvas, c.dest, u"C:\\Temp\\out.bmp"));
        const QImage got = files.readImage(u"C:\\Temp\\out.bmp").convertToFormat(QImage::Format_RGB32);
        const QImage want = reference(QString::fromStdString(files.localPath(c.picture)), c.canvas, c.dest);
        ASSERT_EQ(got.size(), want.size());
        int worst = 0, borderFaults = 0;
        for (int y = 0; y < got.height(); ++y) {
            for (int x = 0; x < got.width(); ++x) {
                const QRgb a = got.pixel(x, y), b = want.pixel(x, y);
                const bool inside = x >= c.dest.x && x < c.dest.x + c.dest.width && y >= c.dest.y
                                    && y < c.dest.y + c.dest.height;
                if (!inside && a != 0xFF000000u)
                    ++borderFaults;
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
            }
        }
        EXPECT_EQ(borderFaults, 0);
        EXPECT_LE(worst, 1);
    }
}

TEST(JpegShrinking, APictureThatFailsMidwayIsNotDrawn)
{
    // A progressive picture whose second scan names a colour component the frame does not have: the header
    // reads well, the decoding stops with an error.
    platform::sim::SimFiles files;
    const QString path = QString::fromStdString(files.localPath(u"C:\\Pictures\\broken.jpg"));
    files.writeFile(u"C:\\Pictures\\broken.jpg", "");
    QImageWriter writer(path, "jpeg");
    writer.setProgressiveScanWrite(true);
    ASSERT_TRUE(writer.write(busyPicture(400, 300)));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const auto second = bytes.indexOf("\xFF\xDA", bytes.indexOf("\xFF\xDA") + 2);
    ASSERT_GT(second, 0);
    bytes[second + 5] = char(99); // the first component selector of that scan
    file.seek(0);
    file.write(bytes);
    file.close();

    platform::QtImaging imaging(files);
    const auto source = imaging.load(u"C:\\Pictures\\broken.jpg");
    ASSERT_TRUE(source);
    files.createFolder(u"C:\\Temp");
    EXPECT_FALSE(imaging.renderToBmp(*source, {200, 150}, {0, 0, 200, 150}, u"C:\\Temp\\broken.bmp"));
    EXPECT_FALSE(files.fileExists(u"C:\\Temp\\broken.bmp"));
}

} // namespace
} // namespace host
