#include "host/platform/qt/qt_imaging.h"

#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <optional>
#include <vector>

#include <jpeglib.h>

#include "host/platform/qt/bicubic_resampler.h"
#include "host/platform/qt/bmp_writer.h"
#include "host/platform/qt/picture_check.h"
#include "host/platform/qt/regular_file.h"

namespace host::platform {

namespace {

class QtSourceImage final : public SourceImage {
public:
    QtSourceImage(QString file, QByteArray format, QSize size)
        : m_file(std::move(file)), m_format(std::move(format)), m_size(size)
    { }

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
    if (right <= left || bottom <= top) {
        return {};
    }
    return QRect(int(left), int(top), int(right - left), int(bottom - top));
}

// The DCT scaling (num/8) libjpeg is asked for: the smallest that still gives at least the drawn size, so that
// the picture is only ever shrunk further (or kept) by the bicubic pass; 8/8 when it is enlarged.
unsigned dctScaleNum(QSize source, QSize dest)
{
    for (unsigned num = 1; num < 8; ++num) {
        const auto scaled = [num](int length) { return (static_cast<std::int64_t>(length) * num + 7) / 8; };
        if (scaled(source.width()) >= dest.width() && scaled(source.height()) >= dest.height()) {
            return num;
        }
    }
    return 8;
}

struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

enum class Streamed { Drawn, Failed, Unsupported };

// One canvas the source is drawn into: where the whole source lands and the canvas pixels it covers.
struct Draw {
    DrawRect dest;
    QRect visible; // not empty
};

// Source rows [y, y + rows) of a decode, `first` pointing at pixel (x, y): each drawing takes the part it reads.
void FeedRows(std::vector<BicubicResampler>& resamplers, int x, int y, int rows, const std::uint8_t* first,
              qsizetype stride)
{
    for (auto& resampler : resamplers) {
        const QRect needed = resampler.sourceRect();
        const int top = std::max(y, needed.top());
        const int bottom = std::min(y + rows, needed.bottom() + 1);
        if (top < bottom) {
            resampler.addRows(top, bottom - top, first + stride * (top - y) + std::size_t(needed.left() - x) * 4,
                              stride);
        }
    }
}

// Decodes a JPEG once, at the DCT scale that fits the largest of its drawn sizes, and draws the visible parts
// with bicubic scaling, feeding the rows the drawings read to their resamplers in batches as they decode (rows
// above them are skipped, decoding stops after the last), so that the picture is never held whole.
// Unsupported (nothing drawn) for what libjpeg cannot turn into RGB (CMYK). Drawn: each resampler, in the order
// of the draws, holds its rows for its canvas.
Streamed drawJpeg(const QString& path, QSize sourceSize, const std::vector<Draw>& draws,
                  std::vector<BicubicResampler>& resamplers)
{
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!file) {
        return Streamed::Failed;
    }
    constexpr int kBatchRows = 64;
    resamplers.clear();
    resamplers.reserve(draws.size());
    unsigned scaleNum = 1;
    for (const auto& draw : draws) {
        scaleNum = std::max(scaleNum, dctScaleNum(sourceSize, QSize(draw.dest.width, draw.dest.height)));
    }
    std::vector<std::uint8_t> batch;
    std::vector<JSAMPROW> rows;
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
        info.mem->max_memory_to_use = long(kPictureAllocationLimitMb) << 20;
        jpeg_stdio_src(&info, file);
        jpeg_read_header(&info, TRUE);
        if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK ||
            QSize(int(info.image_width), int(info.image_height)) != sourceSize) {
            outcome = Streamed::Unsupported;
        } else {
            info.out_color_space = JCS_EXT_BGRX; // the bytes of a 0xffRRGGBB word
            info.scale_num = scaleNum;
            info.scale_denom = 8;
            jpeg_start_decompress(&info);
            const QSize decoded(int(info.output_width), int(info.output_height));
            int top = decoded.height(), bottom = -1;
            for (const auto& draw : draws) {
                resamplers.emplace_back(decoded, draw.dest, draw.visible);
                top = std::min(top, resamplers.back().sourceRect().top());
                bottom = std::max(bottom, resamplers.back().sourceRect().bottom());
            }
            const std::size_t stride = std::size_t(info.output_width) * 4;
            batch.resize(stride * kBatchRows);
            for (int r = 0; r < kBatchRows; ++r) {
                rows.push_back(batch.data() + stride * std::size_t(r));
            }
            if (top > 0) {
                jpeg_skip_scanlines(&info, JDIMENSION(top));
            }
            while (int(info.output_scanline) <= bottom) {
                const int y = int(info.output_scanline);
                const int want = std::min(kBatchRows, bottom + 1 - y);
                int got = 0;
                while (got < want) {
                    got += int(jpeg_read_scanlines(&info, rows.data() + got, JDIMENSION(want - got)));
                }
                FeedRows(resamplers, 0, y, got, batch.data(), qsizetype(stride));
            }
            outcome = std::all_of(resamplers.begin(), resamplers.end(),
                                  [](const BicubicResampler& r) { return r.complete(); })
                ? Streamed::Drawn
                : Streamed::Failed;
        }
    }
    jpeg_destroy_decompress(&info); // also ends a decompression stopped before its last row
    std::fclose(file);
    return outcome;
}

// Any other picture (and a JPEG libjpeg cannot give as RGB): the decoder gives the part the drawings read, at
// full size, once, and the bicubic pass draws each. A picture with alpha lies over the black canvas.
bool drawDecoded(const QString& path, const QByteArray& format, QSize sourceSize, const std::vector<Draw>& draws,
                 std::vector<BicubicResampler>& resamplers)
{
    // The reader decodes the whole picture even when asked for a part (PNG, GIF), so the whole counts.
    if (!WithinDecodeBudget(sourceSize)) {
        return false;
    }
    resamplers.clear();
    resamplers.reserve(draws.size());
    QRect needed;
    for (const auto& draw : draws) {
        resamplers.emplace_back(sourceSize, draw.dest, draw.visible);
        needed = needed.united(resamplers.back().sourceRect());
    }
    QImageReader reader(path, format);
    reader.setAutoTransform(false);
    if (needed != QRect(QPoint(0, 0), sourceSize)) {
        reader.setClipRect(needed);
    }
    QImage part = reader.read();
    if (part.isNull() || part.size() != needed.size()) {
        return false;
    }
    // Over black, a premultiplied pixel's colour is its colour on the canvas.
    part = part.convertToFormat(part.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (part.isNull()) {
        return false;
    }
    FeedRows(resamplers, needed.left(), needed.top(), part.height(), part.constBits(), part.bytesPerLine());
    return true;
}

} // namespace

QtImaging::QtImaging(FileSystem& files) : m_files(files)
{
    AllowLargePictures();
}

std::unique_ptr<SourceImage> QtImaging::load(std::u16string_view path)
{
    const auto local = QString::fromStdString(m_files.localPath(path));
    if (local.isEmpty()) {
        return nullptr;
    }
    const auto device = OpenRegularFile(local);
    if (!device) {
        return nullptr;
    }
    QImageReader reader(device.get());
    reader.setAutoTransform(false); // drawn as stored, as GDI+ does
    // A picture too large to draw is refused on its header, before anything is decoded.
    const auto size = PictureSize(reader);
    if (!size) {
        return nullptr;
    }
    // A JPEG is decoded at the scale it is drawn at, row by row; any other picture whole.
    if (reader.format() != "jpeg" && !WithinDecodeBudget(*size)) {
        return nullptr;
    }
    return std::make_unique<QtSourceImage>(local, reader.format(), *size);
}

bool QtImaging::renderToBmp(const SourceImage& source, Size canvasSize, DrawRect dest, std::u16string_view bmpPath)
{
    return renderToBmps(source, {BmpTarget{canvasSize, dest, std::u16string(bmpPath)}}).front();
}

std::vector<bool> QtImaging::renderToBmps(const SourceImage& source, const std::vector<BmpTarget>& targets)
{
    std::vector<bool> written(targets.size(), false);
    const auto* src = dynamic_cast<const QtSourceImage*>(&source);
    if (!src) {
        return written;
    }
    // The file is opened again to draw it: it may have been replaced by something that blocks since load().
    if (!IsRegularFile(src->file())) {
        return written;
    }
    const QSize srcSize(source.size().width, source.size().height);
    std::vector<QString> files(targets.size());
    std::vector<Draw> draws;
    std::vector<int> drawOf(targets.size(), -1); // the draw of each target that shows some of the picture
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const auto& [canvasSize, dest, bmpPath] = targets[i];
        files[i] = QString::fromStdString(m_files.localPath(bmpPath));
        if (files[i].isEmpty() || canvasSize.width <= 0 || canvasSize.height <= 0) {
            continue;
        }
        const QRect visible = (dest.width > 0 && dest.height > 0) ? intersect64(dest, canvasSize) : QRect();
        if (!visible.isEmpty()) {
            // Monitors of one size showing the picture alike share their drawing.
            const auto same = std::find_if(draws.begin(), draws.end(),
                                           [&](const Draw& d) { return d.dest == dest && d.visible == visible; });
            drawOf[i] = int(same - draws.begin());
            if (same == draws.end()) {
                draws.push_back({dest, visible});
            }
        }
    }
    std::vector<BicubicResampler> resamplers;
    bool pictureDrawn = true;
    if (!draws.empty()) {
        const Streamed streamed =
            src->format() == "jpeg" ? drawJpeg(src->file(), srcSize, draws, resamplers) : Streamed::Unsupported;
        pictureDrawn = streamed == Streamed::Drawn ||
            (streamed == Streamed::Unsupported && drawDecoded(src->file(), src->format(), srcSize, draws, resamplers));
    }
    // One canvas at a time (the resamplers hold only rows of the drawn widths), kept for the next target that
    // shows the same.
    QImage canvas;
    int canvasDraw = -2;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const Size canvasSize = targets[i].canvas;
        if (files[i].isEmpty() || canvasSize.width <= 0 || canvasSize.height <= 0 ||
            (drawOf[i] >= 0 && !pictureDrawn)) {
            continue;
        }
        if (canvas.isNull() || canvasDraw != drawOf[i] || canvas.size() != QSize(canvasSize.width, canvasSize.height)) {
            canvas = QImage();
            canvas = QImage(canvasSize.width, canvasSize.height, QImage::Format_RGB32);
            if (canvas.isNull()) {
                continue;
            }
            canvas.fill(0xFF000000u);
            if (drawOf[i] >= 0) {
                resamplers[std::size_t(drawOf[i])].finish(canvas);
            }
            canvasDraw = drawOf[i];
        }
        written[i] = writeBmp32(canvas, files[i]);
    }
    return written;
}

} // namespace host::platform
