#include "host/platform/qt/qt_imaging.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "host/platform/qt/bmp_writer.h"

namespace host::platform {

namespace {

// Qt refuses to decode pictures above an allocation limit (128 MiB by default); a 8K photo is above it.
constexpr int kAllocationLimitMb = 1024;

class QtSourceImage final : public SourceImage {
public:
    QtSourceImage(QString file, QByteArray format, QSize size) : m_file(std::move(file)), m_format(std::move(format)), m_size(size) {}

    Size size() const override { return {m_size.width(), m_size.height()}; }

    [[nodiscard]] const QString& file() const { return m_file; }
    [[nodiscard]] const QByteArray& format() const { return m_format; }

private:
    QString m_file;
    QByteArray m_format;
    QSize m_size;
};

QRect intersect64(const DrawRect& d, Size canvas)
{
    const std::int64_t left = std::max<std::int64_t>(d.x, 0);
    const std::int64_t top = std::max<std::int64_t>(d.y, 0);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t(d.x) + d.width, canvas.width);
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t(d.y) + d.height, canvas.height);
    if (right <= left || bottom <= top)
        return {};
    return QRect(int(left), int(top), int(right - left), int(bottom - top));
}

// One axis of an area-averaging shrink from `from` to `to` pixels (from >= to), the filter of QImage's smooth
// scaling: output pixel i averages a span of from/to source pixels that starts at i * step, with step = from/to
// on the 1/65536 grid that QImage uses, so that a strip gives the very pixels of scaling the whole picture.
// Exact in integer units of 1 / (65536 * to) source pixels.
struct BoxAxis {
    std::int64_t from, to;

    [[nodiscard]] std::int64_t unit() const { return to << 16; } // one source pixel
    [[nodiscard]] std::int64_t start(int out) const { return out * ((from << 16) / to) * to; }
    [[nodiscard]] std::int64_t end(int out) const { return start(out) + (from << 16); }
    [[nodiscard]] int firstSource(int out) const { return int(start(out) / unit()); }
    [[nodiscard]] int endSource(int out) const
    {
        return int(std::min((end(out) + unit() - 1) / unit(), from));
    }
    [[nodiscard]] float weight(int out, int source) const
    {
        const std::int64_t lo = std::max(start(out), source * unit());
        const std::int64_t hi = std::min(end(out), (source + 1) * unit());
        return hi > lo ? float(hi - lo) / float(from << 16) : 0.f;
    }
};

// QImage's smooth scaling rounds down; the slack absorbs float error on flat areas.
int channel(float v) { return std::min(255, int(v + 0.002f)); }

// The DCT scaling (num/8) that Qt's JPEG reader picks for a read scaled to `dest` and clipped to `clip`, so that
// the streamed result matches it: powers of two on clip-aligned pixels when the ratio is whole, else the
// smallest num/8 that does not go below the destination.
int qtDctScaleNum(QSize source, QSize dest, const QRect& clip)
{
    if (source.width() % dest.width() == 0 && source.height() % dest.height() == 0) {
        const int x = clip.x() * source.width() / dest.width();
        const int y = clip.y() * source.height() / dest.height();
        const int w = (clip.right() + 1) * source.width() / dest.width() - x;
        const int h = (clip.bottom() + 1) * source.height() / dest.height() - y;
        const int whole = std::min(w / clip.width(), h / clip.height());
        int denom = whole < 2 ? 1 : whole < 4 ? 2 : whole < 8 ? 4 : 8;
        while (denom > 1 && (x % denom || y % denom || w % denom || h % denom))
            denom /= 2;
        return 8 / denom;
    }
    const double f = std::min(double(source.width()) / dest.width(), double(source.height()) / dest.height());
    return std::clamp(qCeil(8 / f), 1, 8);
}

struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

enum class Streamed { Drawn, Failed, Unsupported };

// Shrinks a JPEG into the visible part of its destination on the canvas while it decodes, row by row, so that
// neither the picture nor a scaled copy of it is held whole: libjpeg scales by num/8 as it decodes, and each
// row is then box-filtered into at most two output rows. Unsupported (nothing drawn) for what libjpeg cannot
// turn into RGB (CMYK) and for sizes the scaling does not fit.
Streamed drawShrunkJpeg(const QString& path, QSize sourceSize, QRect dest, QRect visible, QImage& canvas)
{
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!file)
        return Streamed::Failed;
    const QRect part = visible.translated(-dest.topLeft()); // in destination pixels
    std::vector<std::uint8_t> row;
    std::vector<float> line, current, next, tapWeight;
    std::vector<int> tapFirst, tapCount;
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = [](j_common_ptr decoder) {
        std::longjmp(reinterpret_cast<JpegErrors*>(decoder->err)->jump, 1);
    };
    errors.manager.output_message = [](j_common_ptr) {}; // warnings (a cut-off file) still give a picture
    volatile Streamed outcome = Streamed::Failed;
    // Nothing with a destructor is made from here on: a decoding error jumps back to this point.
    if (setjmp(errors.jump) == 0) {
        jpeg_create_decompress(&info);
        info.mem->max_memory_to_use = long(kAllocationLimitMb) << 20;
        jpeg_stdio_src(&info, file);
        jpeg_read_header(&info, TRUE);
        info.out_color_space = JCS_EXT_BGRX;
        info.scale_num = unsigned(qtDctScaleNum(sourceSize, dest.size(), part));
        info.scale_denom = 8;
        jpeg_calc_output_dimensions(&info);
        const BoxAxis ax{info.output_width, dest.width()}, ay{info.output_height, dest.height()};
        if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK
            || QSize(int(info.image_width), int(info.image_height)) != sourceSize || ax.from < ax.to
            || ay.from < ay.to) {
            outcome = Streamed::Unsupported;
        } else {
            jpeg_start_decompress(&info);
            for (int i = part.left(); i <= part.right(); ++i) {
                tapFirst.push_back(ax.firstSource(i));
                tapCount.push_back(ax.endSource(i) - ax.firstSource(i));
                for (int j = ax.firstSource(i); j < ax.endSource(i); ++j)
                    tapWeight.push_back(ax.weight(i, j));
            }
            row.resize(std::size_t(info.output_width) * 4);
            line.resize(std::size_t(part.width()) * 3);
            current.assign(line.size(), 0.f);
            next.assign(line.size(), 0.f);
            const int firstRow = ay.firstSource(part.top());
            int out = part.top();
            while (out <= part.bottom() && info.output_scanline < info.output_height) {
                const int k = int(info.output_scanline);
                JSAMPROW rows[] = {row.data()};
                jpeg_read_scanlines(&info, rows, 1);
                if (k < firstRow)
                    continue;
                const float* w = tapWeight.data();
                for (int c = 0; c < part.width(); ++c) {
                    float b = 0, g = 0, r = 0;
                    const std::uint8_t* p = row.data() + std::size_t(tapFirst[std::size_t(c)]) * 4;
                    for (int t = 0; t < tapCount[std::size_t(c)]; ++t, p += 4, ++w) {
                        b += *w * p[0];
                        g += *w * p[1];
                        r += *w * p[2];
                    }
                    float* l = &line[std::size_t(c) * 3];
                    l[0] = b, l[1] = g, l[2] = r;
                }
                // A source row reaches at most this output row and the next one.
                const float toCurrent = ay.weight(out, k), toNext = ay.weight(out + 1, k);
                for (std::size_t n = 0; n < line.size(); ++n) {
                    current[n] += toCurrent * line[n];
                    next[n] += toNext * line[n];
                }
                if (ay.endSource(out) == k + 1) {
                    auto* target = reinterpret_cast<QRgb*>(canvas.scanLine(dest.y() + out)) + visible.left();
                    for (int c = 0; c < part.width(); ++c) {
                        const float* v = &current[std::size_t(c) * 3];
                        target[c] = qRgb(channel(v[2]), channel(v[1]), channel(v[0]));
                    }
                    current.swap(next);
                    std::fill(next.begin(), next.end(), 0.f);
                    ++out;
                }
            }
            outcome = out > part.bottom() ? Streamed::Drawn : Streamed::Failed;
        }
    }
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return outcome;
}

} // namespace

QtImaging::QtImaging(FileSystem& files) : m_files(files)
{
    if (QImageReader::allocationLimit() != 0 && QImageReader::allocationLimit() < kAllocationLimitMb)
        QImageReader::setAllocationLimit(kAllocationLimitMb);
}

std::unique_ptr<SourceImage> QtImaging::load(std::u16string_view path)
{
    const auto local = QString::fromStdString(m_files.localPath(path));
    if (local.isEmpty())
        return nullptr;
    QImageReader reader(local);
    reader.setAutoTransform(false); // drawn as stored, as GDI+ does
    if (!reader.canRead())
        return nullptr;
    const QByteArray format = reader.format();
    QSize size = reader.size();
    if (!size.isValid()) {
        // The decoder tells no size up front: decode once to learn it.
        const QImage probe = reader.read();
        if (probe.isNull())
            return nullptr;
        size = probe.size();
    }
    if (size.width() <= 0 || size.height() <= 0)
        return nullptr;
    return std::make_unique<QtSourceImage>(local, format, size);
}

bool QtImaging::renderToBmp(const SourceImage& source, Size canvasSize, DrawRect dest, std::u16string_view bmpPath)
{
    const auto* src = dynamic_cast<const QtSourceImage*>(&source);
    const auto out = QString::fromStdString(m_files.localPath(bmpPath));
    if (!src || out.isEmpty() || canvasSize.width <= 0 || canvasSize.height <= 0)
        return false;

    const QSize srcSize(source.size().width, source.size().height);
    const QRect visible = (dest.width > 0 && dest.height > 0) ? intersect64(dest, canvasSize) : QRect();
    const QRect whole(0, 0, canvasSize.width, canvasSize.height);

    QImage canvas;
    const auto blankCanvas = [&] {
        canvas = QImage(canvasSize.width, canvasSize.height, QImage::Format_RGB32);
        if (!canvas.isNull())
            canvas.fill(0xFF000000u);
        return !canvas.isNull();
    };

    // JPEG pictures are shrunk as they decode, a few rows at a time; the canvas is then the only large buffer.
    const bool shrinking = dest.width <= srcSize.width() && dest.height <= srcSize.height();
    const auto streamJpeg = [&] {
        if (!blankCanvas())
            return Streamed::Failed;
        const auto drawn = drawShrunkJpeg(src->file(), srcSize, QRect(dest.x, dest.y, dest.width, dest.height),
                                          visible, canvas);
        if (drawn == Streamed::Unsupported)
            canvas = QImage(); // the general path below makes its own
        return drawn;
    };

    if (visible.isEmpty()) {
        if (!blankCanvas())
            return false;
    } else if (const Streamed streamed = shrinking && src->format() == "jpeg" ? streamJpeg() : Streamed::Unsupported;
               streamed != Streamed::Unsupported) {
        if (streamed == Streamed::Failed)
            return false;
    } else if (shrinking) {
        // Shrinking anything else: let the decoder produce the visible part at its final size.
        QImageReader reader(src->file(), src->format());
        reader.setAutoTransform(false);
        reader.setScaledSize(QSize(dest.width, dest.height));
        reader.setScaledClipRect(visible.translated(-dest.x, -dest.y));
        QImage part = reader.read();
        if (part.isNull())
            return false;
        if (part.format() != QImage::Format_RGB32)
            part = part.convertToFormat(part.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        if (visible == whole && part.format() == QImage::Format_RGB32 && part.size() == visible.size()) {
            canvas = std::move(part); // the part is the whole canvas: no second full-size copy
        } else {
            if (!blankCanvas())
                return false;
            QPainter painter(&canvas);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter.drawImage(QRect(visible.topLeft(), visible.size()), part);
        }
    } else {
        // Enlarging: decode only the source rows and columns that reach the canvas (with a margin for the
        // filter) and scale that part smoothly into place.
        const double sx = double(dest.width) / srcSize.width();
        const double sy = double(dest.height) / srcSize.height();
        constexpr int kMargin = 2;
        const int x0 = std::clamp(int(std::floor((visible.left() - double(dest.x)) / sx)) - kMargin, 0, srcSize.width());
        const int y0 = std::clamp(int(std::floor((visible.top() - double(dest.y)) / sy)) - kMargin, 0, srcSize.height());
        const int x1 = std::clamp(int(std::ceil((visible.right() + 1 - double(dest.x)) / sx)) + kMargin, 0, srcSize.width());
        const int y1 = std::clamp(int(std::ceil((visible.bottom() + 1 - double(dest.y)) / sy)) + kMargin, 0, srcSize.height());
        if (x1 <= x0 || y1 <= y0) {
            if (!blankCanvas())
                return false;
        } else {
            const QRect clip(x0, y0, x1 - x0, y1 - y0);
            QImageReader reader(src->file(), src->format());
            reader.setAutoTransform(false);
            if (clip != QRect(QPoint(0, 0), srcSize))
                reader.setClipRect(clip);
            const QImage part = reader.read();
            if (part.isNull() || !blankCanvas())
                return false;
            QPainter painter(&canvas);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            painter.setClipRect(whole);
            const QRectF target(dest.x + x0 * sx, dest.y + y0 * sy, clip.width() * sx, clip.height() * sy);
            painter.drawImage(target, part, QRectF(0, 0, part.width(), part.height()));
        }
    }
    return writeBmp32(canvas, out);
}

} // namespace host::platform
