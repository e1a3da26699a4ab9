/*
 * Loads a picture by recording only its path, format and size, and draws it onto a black 32-bit
 * canvas that is written out as a BMP. load() keeps no pixels, so renderToBmp() opens and decodes
 * the file again on each call, and the file must still be there then. The destination rectangle is
 * first cut to the canvas. What is left decides the path: nothing visible gives plain black, a
 * drawing no larger than the source is scaled in the reader, and any other is scaled by QPainter.
 */
#include "host/platform/qt_imaging.h"

#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "host/platform/bmp_writer.h"

namespace host::platform {

namespace {

// Qt refuses to decode pictures above an allocation limit (128 MiB by default); a 8K photo is above it.
constexpr int kAllocationLimitMb = 1024;

// Holds what renderToBmp() needs to reopen the picture. The size is in stored orientation, before
// any EXIF rotation.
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

// Works in 64 bits because x + width can pass the int range. A 300x200 rectangle at (-100, 50) on
// a 150x150 canvas gives left 0, top 50, right min(200, 150) = 150 and bottom min(250, 150) = 150,
// so the result is 150x100 at (0, 50).
QRect intersect64(const DrawRect& d, Size canvas)
{
    const std::int64_t left = std::max<std::int64_t>(d.x, 0);
    const std::int64_t top = std::max<std::int64_t>(d.y, 0);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t(d.x) + d.width, canvas.width);
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t(d.y) + d.height, canvas.height);
    if (right <= left || bottom <= top)
        return {};
    // The edges now lie between 0 and the canvas size, so the casts to int lose nothing.
    return QRect(int(left), int(top), int(right - left), int(bottom - top));
}

} // namespace

QtImaging::QtImaging(FileSystem& files) : m_files(files)
{
    // The limit holds for the whole process and 0 means none, so it is only ever raised here.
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
        // Only the size is kept from this decode.
        size = probe.size();
    }
    if (size.width() <= 0 || size.height() <= 0)
        return nullptr;
    return std::make_unique<QtSourceImage>(local, format, size);
}

bool QtImaging::renderToBmp(const SourceImage& source, Size canvasSize, DrawRect dest, std::u16string_view bmpPath)
{
    // A source made by another Imaging backend fails the cast and is refused.
    const auto* src = dynamic_cast<const QtSourceImage*>(&source);
    const auto out = QString::fromStdString(m_files.localPath(bmpPath));
    if (!src || out.isEmpty() || canvasSize.width <= 0 || canvasSize.height <= 0)
        return false;

    const QSize srcSize(source.size().width, source.size().height);
    const QRect visible = (dest.width > 0 && dest.height > 0) ? intersect64(dest, canvasSize) : QRect();
    const QRect whole(0, 0, canvasSize.width, canvasSize.height);

    QImage canvas;
    // Opaque black, which shows wherever the picture does not reach or is transparent. False when
    // the canvas cannot be allocated.
    const auto blankCanvas = [&] {
        canvas = QImage(canvasSize.width, canvasSize.height, QImage::Format_RGB32);
        if (!canvas.isNull())
            canvas.fill(0xFF000000u);
        return !canvas.isNull();
    };

    // A picture wholly off the canvas, or a destination without area, is no error: a black BMP is
    // still written.
    if (visible.isEmpty()) {
        if (!blankCanvas())
            return false;
    } else if (dest.width <= srcSize.width() && dest.height <= srcSize.height()) {
        // Shrinking: let the decoder produce the visible part at its final size (JPEG scales while decoding).
        QImageReader reader(src->file(), src->format());
        // Has to match load(): with rotation applied, the width and height compared above could be
        // swapped.
        reader.setAutoTransform(false);
        reader.setScaledSize(QSize(dest.width, dest.height));
        // The clip counts from the corner of the scaled picture, not of the canvas: with dest.x =
        // -100 and visible.left() = 0 it starts at column 100.
        reader.setScaledClipRect(visible.translated(-dest.x, -dest.y));
        QImage part = reader.read();
        if (part.isNull())
            return false;
        // Pictures with alpha become premultiplied for blending over the black. The others become
        // RGB32, which lets them serve as the canvas directly.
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
        // Drawn pixels per source pixel. load() refuses empty sizes, so neither division is by
        // zero. One factor may be below 1, since a single enlarged side is enough to get here.
        const double sy = double(dest.height) / srcSize.height();
        constexpr int kMargin = 2;
        // With sx = 4, dest.x = -100, a source 100 wide and a canvas 200 wide, x0 = 100 / 4 - 2 =
        // 23 and x1 = 300 / 4 + 2 = 77. QRect::right() is the last column inside, hence the + 1
        // for x1 and y1.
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
            // Puts the part where it would lie in the full drawing: in the example above it starts
            // at -100 + 23 * 4 = -8 and is 54 * 4 = 216 wide, so the margin falls outside the
            // canvas.
            const QRectF target(dest.x + x0 * sx, dest.y + y0 * sy, clip.width() * sx, clip.height() * sy);
            painter.drawImage(target, part, QRectF(0, 0, part.width(), part.height()));
        }
    }
    // On each path the canvas is RGB32 at the canvas size by now, and the painters have ended with
    // their blocks.
    return writeBmp32(canvas, out);
}

} // namespace host::platform
