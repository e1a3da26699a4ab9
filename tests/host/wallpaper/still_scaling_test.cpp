// Still pictures are drawn with bicubic scaling; JPEG pictures are first shrunk by the decoder and fed to the
// scaling in row batches as they decode.
#include <gtest/gtest.h>

#include <QFile>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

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

double Cubic(double x)
{
    constexpr double a = -0.5;
    x = std::abs(x);
    return x < 1 ? ((a + 2) * x - (a + 3)) * x * x + 1 : x < 2 ? ((a * x - 5 * a) * x + 8 * a) * x - 4 * a : 0.0;
}

// Weights of one output pixel along one axis: the Keys cubic, widened by the shrink factor, edge pixels
// repeated past the picture.
std::vector<std::pair<int, double>> Taps(int from, int to, int out)
{
    const double ratio = double(from) / to, widen = std::max(1.0, ratio);
    const double centre = (out + 0.5) * ratio - 0.5;
    std::vector<std::pair<int, double>> taps;
    double sum = 0;
    for (int j = int(std::floor(centre - 2 * widen)); j <= int(std::ceil(centre + 2 * widen)); ++j) {
        const double w = Cubic((j - centre) / widen);
        taps.emplace_back(std::clamp(j, 0, from - 1), w);
        sum += w;
    }
    for (auto& t : taps)
        t.second /= sum;
    return taps;
}

// The picture drawn into the destination with bicubic scaling, worked out in double precision, on black.
QImage BicubicReference(const QImage& picture, Size canvas, DrawRect d)
{
    QImage result(canvas.width, canvas.height, QImage::Format_RGB32);
    result.fill(0xFF000000u);
    const QRect visible = QRect(d.x, d.y, d.width, d.height).intersected(QRect(0, 0, canvas.width, canvas.height));
    std::vector<std::vector<std::pair<int, double>>> columnTaps;
    for (int x = visible.left(); x <= visible.right(); ++x)
        columnTaps.push_back(Taps(picture.width(), d.width, x - d.x));
    for (int y = visible.top(); y <= visible.bottom(); ++y) {
        const auto rows = Taps(picture.height(), d.height, y - d.y);
        for (int x = visible.left(); x <= visible.right(); ++x) {
            const auto& columns = columnTaps[std::size_t(x - visible.left())];
            double r = 0, g = 0, b = 0;
            for (const auto& [sy, wy] : rows) {
                const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(sy));
                for (const auto& [sx, wx] : columns) {
                    const QRgb p = line[sx];
                    r += wx * wy * qRed(p);
                    g += wx * wy * qGreen(p);
                    b += wx * wy * qBlue(p);
                }
            }
            const auto c = [](double v) { return std::clamp(int(std::lround(v)), 0, 255); };
            result.setPixel(x, y, qRgb(c(r), c(g), c(b)));
        }
    }
    return result;
}

// The JPEG as libjpeg gives it at num/8: the smallest scale that still covers the drawn size (picture sizes
// here are multiples of 8, so the scaled read has exactly that size and no further smoothing).
QImage DecodedAtDctScale(const QString& file, QSize picture, DrawRect d)
{
    int num = 1;
    while (num < 8 && (picture.width() * num / 8 < d.width || picture.height() * num / 8 < d.height))
        ++num;
    QImageReader reader(file);
    reader.setQuality(100);
    reader.setScaledSize(picture * num / 8);
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

int WorstDifference(const QImage& got, const QImage& want, DrawRect d, int& borderFaults, double& mean)
{
    int worst = 0;
    borderFaults = 0;
    double total = 0;
    for (int y = 0; y < got.height(); ++y) {
        for (int x = 0; x < got.width(); ++x) {
            const QRgb a = got.pixel(x, y), b = want.pixel(x, y);
            const bool inside = x >= d.x && x < d.x + d.width && y >= d.y && y < d.y + d.height;
            if (!inside && a != 0xFF000000u)
                ++borderFaults;
            const int differences[] = {std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                       std::abs(qBlue(a) - qBlue(b))};
            for (const int difference : differences) {
                worst = std::max(worst, difference);
                total += difference;
            }
        }
    }
    mean = total / (3.0 * got.width() * got.height());
    return worst;
}

// Whatever the picture's format, size and placement, the bitmap is the bicubic drawing of it (JPEG pictures
// first shrunk by the decoder's DCT scaling, never below the drawn size), with no seam, drift or shifted row
// between the row batches, and black where nothing is drawn.
TEST(BicubicRendering, MatchesTheBicubicDrawingEverywhere)
{
    platform::sim::SimFiles files;
    const QImage odd = busyPicture(1203, 805), even = busyPicture(1200, 800);
    files.writeImage(u"C:\\Pictures\\odd.png", odd, "PNG");
    files.writeImage(u"C:\\Pictures\\even.jpg", even, "JPEG");
    files.createFolder(u"C:\\Temp");
    struct Case {
        const char16_t* picture;
        Size canvas;
        DrawRect dest;
    };
    const Case cases[] = {
        {u"C:\\Pictures\\odd.png", {640, 360}, {0, -30, 640, 428}},         // filled, cropped top and bottom
        {u"C:\\Pictures\\odd.png", {800, 600}, {50, 40, 700, 468}},         // fitted, black borders
        {u"C:\\Pictures\\odd.png", {300, 200}, {-250, -150, 900, 602}},     // only a corner lands
        {u"C:\\Pictures\\odd.png", {100, 80}, {3, 5, 120, 80}},             // shrunk more than eight times
        {u"C:\\Pictures\\odd.png", {900, 700}, {-600, -500, 2406, 1610}},   // enlarged twice
        {u"C:\\Pictures\\even.jpg", {420, 420}, {-7, 3, 400, 400}},         // DCT 4/8 first, stretched
        {u"C:\\Pictures\\even.jpg", {640, 360}, {0, -33, 640, 427}},        // DCT 5/8 first
        {u"C:\\Pictures\\even.jpg", {100, 80}, {3, 5, 120, 80}},            // DCT 1/8 first
        {u"C:\\Pictures\\even.jpg", {1200, 800}, {0, 0, 1200, 800}},        // drawn as it is
        {u"C:\\Pictures\\even.jpg", {1000, 700}, {-700, -300, 3000, 2000}}, // enlarged, a middle part
    };
    platform::QtImaging imaging(files);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dest.x << "," << c.dest.y << " " << c.dest.width << "x" << c.dest.height);
        const auto source = imaging.load(c.picture);
        ASSERT_TRUE(source);
        ASSERT_TRUE(imaging.renderToBmp(*source, c.canvas, c.dest, u"C:\\Temp\\out.bmp"));
        const QImage got = files.readImage(u"C:\\Temp\\out.bmp").convertToFormat(QImage::Format_RGB32);
        const QString file = QString::fromStdString(files.localPath(c.picture));
        const QImage picture = file.endsWith(".jpg") ? DecodedAtDctScale(file, even.size(), c.dest)
                                                     : QImage(file).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(picture.isNull());
        const QImage want = BicubicReference(picture, c.canvas, c.dest);
        ASSERT_EQ(got.size(), want.size());
        int borderFaults = 0;
        double mean = 0;
        // The rows pass keeps 8-bit values: a fringe cut off at white before the columns pass may end a few
        // levels away from the exact drawing. A misplaced row or column is far more than that.
        EXPECT_LE(WorstDifference(got, want, c.dest, borderFaults, mean), 8);
        EXPECT_LT(mean, 0.5);
        EXPECT_EQ(borderFaults, 0);
    }
}

// What tells bicubic from bilinear or area averaging: a step between two greys gets a darker and a lighter
// fringe (the cubic's negative lobes), enlarged and shrunk alike; flat areas stay exactly flat.
TEST(BicubicRendering, AStepGetsTheCubicsFringes)
{
    platform::sim::SimFiles files;
    QImage step(40, 4, QImage::Format_RGB32);
    for (int x = 0; x < step.width(); ++x)
        for (int y = 0; y < step.height(); ++y)
            step.setPixel(x, y, x < 20 ? qRgb(64, 64, 64) : qRgb(192, 192, 192));
    files.writeImage(u"C:\\Pictures\\step.png", step, "PNG");
    files.createFolder(u"C:\\Temp");
    platform::QtImaging imaging(files);
    const auto source = imaging.load(u"C:\\Pictures\\step.png");
    ASSERT_TRUE(source);
    for (const int width : {160, 16}) {
        SCOPED_TRACE(width);
        ASSERT_TRUE(imaging.renderToBmp(*source, {width, 4}, {0, 0, width, 4}, u"C:\\Temp\\step.bmp"));
        const QImage got = files.readImage(u"C:\\Temp\\step.bmp").convertToFormat(QImage::Format_RGB32);
        int low = 255, high = 0;
        for (int x = 0; x < width; ++x) {
            low = std::min(low, qGreen(got.pixel(x, 1)));
            high = std::max(high, qGreen(got.pixel(x, 1)));
        }
        EXPECT_LT(low, 64);
        EXPECT_GT(high, 192);
        EXPECT_EQ(got.pixel(0, 0), qRgb(64, 64, 64));
        EXPECT_EQ(got.pixel(width - 1, 3), qRgb(192, 192, 192));
    }
}

// A large JPEG is cut into bands of rows decoded on threads of their own: whatever the number of bands, the
// bitmap is the one a single decoder gives, with nothing lost or repeated at the band edges (heights that are no
// multiple of the 16-row MCU, parts that start mid-MCU, every DCT scale, a file cut off midway).
TEST(JpegShrinking, BandsOfRowsGiveTheSingleDecodersPicture)
{
    platform::sim::SimFiles files;
    files.createFolder(u"C:\\Temp");
    struct Picture {
        const char16_t* path;
        QSize size;
        bool cutOff;
    };
    const Picture pictures[] = {{u"C:\\Pictures\\tall.jpg", {900, 1203}, false},
                                {u"C:\\Pictures\\wide.jpg", {1601, 997}, false},
                                {u"C:\\Pictures\\cut.jpg", {800, 1000}, true}};
    for (const auto& picture : pictures) {
        const QString path = QString::fromStdString(files.localPath(picture.path));
        ASSERT_TRUE(files.writeImage(picture.path, busyPicture(picture.size.width(), picture.size.height()), "JPEG"));
        if (picture.cutOff) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.resize(file.size() * 3 / 5));
        }
    }
    struct Case {
        const char16_t* picture;
        Size canvas;
        DrawRect dest;
    };
    const Case cases[] = {
        {u"C:\\Pictures\\tall.jpg", {900, 1203}, {0, 0, 900, 1203}},        // 8/8, whole
        {u"C:\\Pictures\\tall.jpg", {640, 500}, {-3, -317, 660, 882}},      // 6/8, a middle part from mid-MCU
        {u"C:\\Pictures\\tall.jpg", {700, 900}, {-400, -1201, 1800, 2406}}, // enlarged, the bottom half
        {u"C:\\Pictures\\wide.jpg", {1280, 720}, {0, -39, 1280, 797}},      // 7/8, cropped top and bottom
        {u"C:\\Pictures\\wide.jpg", {500, 600}, {0, 11, 500, 311}},         // 3/8, fitted with borders
        {u"C:\\Pictures\\cut.jpg", {800, 1000}, {0, 0, 800, 1000}},         // grey below where the data ends
        {u"C:\\Pictures\\cut.jpg", {600, 600}, {0, -150, 600, 750}},        // 6/8 across where it ends
    };
    platform::QtImaging single(files, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << QString::fromStdU16String(c.picture).toStdString() << " " << c.dest.x << ","
                                        << c.dest.y << " " << c.dest.width << "x" << c.dest.height);
        const auto source = single.load(c.picture);
        ASSERT_TRUE(source);
        ASSERT_TRUE(single.renderToBmp(*source, c.canvas, c.dest, u"C:\\Temp\\single.bmp"));
        const QImage want = files.readImage(u"C:\\Temp\\single.bmp");
        ASSERT_FALSE(want.isNull());
        for (const int threads : {2, 3, 5, 8}) {
            SCOPED_TRACE(threads);
            platform::QtImaging banded(files, threads);
            ASSERT_TRUE(banded.renderToBmp(*source, c.canvas, c.dest, u"C:\\Temp\\banded.bmp"));
            EXPECT_TRUE(files.readImage(u"C:\\Temp\\banded.bmp") == want);
        }
    }
}

TEST(JpegShrinking, APictureThatFailsMidwayIsNotDrawn)
{
    // The header reads well, the decoding stops with an error: on one decoder (progressive) and on the
    // decoders of the bands (single scan), whatever the number of threads.
    struct Case {
        const char* name;
        bool progressive;
        int scan;   // which scan header is spoilt
        int offset; // from its marker
        char value;
    };
    const Case cases[] = {
        {"a second scan names a colour component the frame does not have", true, 1, 5, char(99)},
        {"the only scan asks for Huffman tables never defined", false, 0, 6, char(0x33)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::sim::SimFiles files;
        const QString path = QString::fromStdString(files.localPath(u"C:\\Pictures\\broken.jpg"));
        files.writeFile(u"C:\\Pictures\\broken.jpg", "");
        QImageWriter writer(path, "jpeg");
        writer.setProgressiveScanWrite(c.progressive);
        ASSERT_TRUE(writer.write(busyPicture(400, 300)));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        qsizetype scan = bytes.indexOf("\xFF\xDA");
        for (int n = 0; n < c.scan; ++n) {
            scan = bytes.indexOf("\xFF\xDA", scan + 2);
        }
        ASSERT_GT(scan, 0);
        bytes[scan + c.offset] = c.value;
        file.seek(0);
        file.write(bytes);
        file.close();

        files.createFolder(u"C:\\Temp");
        for (const int threads : {1, 4}) {
            SCOPED_TRACE(threads);
            platform::QtImaging imaging(files, threads);
            const auto source = imaging.load(u"C:\\Pictures\\broken.jpg");
            ASSERT_TRUE(source);
            EXPECT_FALSE(imaging.renderToBmp(*source, {400, 300}, {0, 0, 400, 300}, u"C:\\Temp\\broken.bmp"));
            EXPECT_FALSE(files.fileExists(u"C:\\Temp\\broken.bmp"));
        }
    }
}

} // namespace
} // namespace host
