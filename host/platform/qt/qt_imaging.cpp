#include "host/platform/qt/qt_imaging.h"

#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <optional>
#include <thread>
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

// Source rows [y, y + rows) of a decode, `first` pointing at pixel (x, y): each drawing takes the part it reads,
// on several threads (feed) or on this one alone, counting them in fed (band).
void FeedRows(std::vector<BicubicResampler>& resamplers, int x, int y, int rows, const std::uint8_t* first,
              qsizetype stride, int* fed = nullptr)
{
    for (std::size_t i = 0; i < resamplers.size(); ++i) {
        auto& resampler = resamplers[i];
        const QRect needed = resampler.sourceRect();
        const int top = std::max(y, needed.top());
        const int bottom = std::min(y + rows, needed.bottom() + 1);
        if (top < bottom) {
            const std::uint8_t* at = first + stride * (top - y) + std::size_t(needed.left() - x) * 4;
            if (fed) {
                resampler.resampleRows(top, bottom - top, at, stride);
                fed[i] += bottom - top;
            } else {
                resampler.addRows(top, bottom - top, at, stride);
            }
        }
    }
}

// Runs body(decompressor) on a decompressor of the file's bytes whose header has been read; false when libjpeg
// stops with an error. body must make nothing with a destructor: an error jumps out of it.
template <typename Body>
bool WithJpegDecoder(const QByteArray& bytes, const Body& body)
{
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = [](j_common_ptr decoder) {
        std::longjmp(reinterpret_cast<JpegErrors*>(decoder->err)->jump, 1);
    };
    errors.manager.output_message = [](j_common_ptr) {}; // warnings (a cut-off file) still give a picture
    volatile bool done = false;
    if (setjmp(errors.jump) == 0) {
        jpeg_create_decompress(&info);
        info.mem->max_memory_to_use = long(kPictureAllocationLimitMb) << 20;
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size());
        jpeg_read_header(&info, TRUE);
        done = body(info);
    }
    jpeg_destroy_decompress(&info); // also ends a decompression stopped before its last row
    return done;
}

void SetOutput(jpeg_decompress_struct& info, unsigned scaleNum)
{
    info.out_color_space = JCS_EXT_BGRX; // the bytes of a 0xffRRGGBB word
    info.scale_num = scaleNum;
    info.scale_denom = 8;
}

// Decodes rows [top, end) of the picture at its output scale (rows above are skipped: whole iMCU rows only
// entropy-decoded), in batches of the rows `rows` points at, `batch` holding them one stride apart.
template <typename Feed>
void DecodeRows(jpeg_decompress_struct& info, int top, int end, std::uint8_t* batch, std::size_t stride, JSAMPROW* rows,
                int batchRows, const Feed& feed)
{
    jpeg_start_decompress(&info);
    if (top > 0) {
        jpeg_skip_scanlines(&info, JDIMENSION(top));
    }
    while (int(info.output_scanline) < end) {
        const int y = int(info.output_scanline);
        const int want = std::min(batchRows, end - y);
        int got = 0;
        while (got < want) {
            got += int(jpeg_read_scanlines(&info, rows + got, JDIMENSION(want - got)));
        }
        feed(y, got, batch, qsizetype(stride));
    }
}

// Splits rows [top, end) into bands for decoders that each run on a thread of their own and each
// entropy-decode every row above their band (skipping them), then decode and draw their band: later bands are
// shorter, so that all end at about the same time. Edges fall on iMCU rows (multiples of `unit`), where a skip
// does no more than entropy decoding. Gives the edges, top first and end last.
std::vector<int> BandEdges(int top, int end, int bands, int unit)
{
    // Entropy decoding of a skipped row against the full work on a row of the band (measured on photographs).
    constexpr double kSkipCost = 0.35;
    // Band k ends at e = (T + its top) / (1 + kSkipCost) for a time T that makes the last end at `end`.
    const auto lastEnd = [&](double time) {
        double edge = top;
        for (int k = 0; k < bands; ++k) {
            edge = (time + edge) / (1.0 + kSkipCost);
        }
        return edge;
    };
    double low = 0.0, high = (1.0 + kSkipCost) * end;
    for (int i = 0; i < 60; ++i) {
        const double mid = (low + high) / 2;
        (lastEnd(mid) < end ? low : high) = mid;
    }
    std::vector<int> edges{top};
    double edge = top;
    for (int k = 0; k + 1 < bands; ++k) {
        edge = (high + edge) / (1.0 + kSkipCost);
        const int rounded = int(std::lround(edge / unit)) * unit;
        if (rounded > edges.back() && rounded < end) {
            edges.push_back(rounded);
        }
    }
    edges.push_back(end);
    return edges;
}

// Decodes a JPEG once, at the DCT scale that fits the largest of its drawn sizes, and draws the visible parts
// with bicubic scaling, feeding the rows the drawings read to their resamplers in batches as they decode (rows
// above them are skipped, decoding stops after the last), so that the decoded picture is never held whole. With more
// than one thread, a single-scan picture is cut into bands of rows, each decoded and fed by a decoder on a
// thread of its own. Unsupported (nothing drawn) for what libjpeg cannot turn into RGB (CMYK). Drawn: each
// resampler, in the order of the draws, holds its rows for its canvas.
Streamed drawJpeg(const QString& path, QSize sourceSize, const std::vector<Draw>& draws,
                  std::vector<BicubicResampler>& resamplers, int threads)
{
    constexpr int kBatchRows = 64;
    constexpr int kBandBatchRows = 16; // per thread: rows of the decoded width held at once
    constexpr int kMinBandRows = 64;
    // Read once for every decoder: the bands' decoders share the bytes rather than reading the file again.
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly) || source.size() > (qint64(kPictureAllocationLimitMb) << 20)) {
        return Streamed::Failed;
    }
    const QByteArray file = source.readAll();
    source.close();
    if (file.isEmpty()) {
        return Streamed::Failed;
    }
    resamplers.clear();
    resamplers.reserve(draws.size());
    unsigned scaleNum = 1;
    for (const auto& draw : draws) {
        scaleNum = std::max(scaleNum, dctScaleNum(sourceSize, QSize(draw.dest.width, draw.dest.height)));
    }
    std::vector<std::uint8_t> batch;
    std::vector<JSAMPROW> rows;
    std::vector<int> edges;
    Streamed outcome = Streamed::Failed;
    QSize decoded;
    const bool read = WithJpegDecoder(file, [&](jpeg_decompress_struct& info) {
        if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK ||
            QSize(int(info.image_width), int(info.image_height)) != sourceSize) {
            outcome = Streamed::Unsupported;
            return true;
        }
        SetOutput(info, scaleNum);
        jpeg_calc_output_dimensions(&info);
        decoded = QSize(int(info.output_width), int(info.output_height));
        int top = decoded.height(), end = 0;
        for (const auto& draw : draws) {
            resamplers.emplace_back(decoded, draw.dest, draw.visible);
            top = std::min(top, resamplers.back().sourceRect().top());
            end = std::max(end, resamplers.back().sourceRect().bottom() + 1);
        }
        // A picture of several scans is held whole by libjpeg before its first row: one decoder.
        const int bands = jpeg_has_multiple_scans(&info) ? 1 : std::min(threads, (end - top) / kMinBandRows);
        if (bands > 1) {
#if JPEG_LIB_VERSION >= 70
            const int unit = info.max_v_samp_factor * info.min_DCT_v_scaled_size;
#else
            const int unit = info.max_v_samp_factor * info.min_DCT_scaled_size;
#endif
            edges = BandEdges(top, end, bands, std::max(unit, 1));
            return true;
        }
        const std::size_t stride = std::size_t(info.output_width) * 4;
        batch.resize(stride * kBatchRows);
        for (int r = 0; r < kBatchRows; ++r) {
            rows.push_back(batch.data() + stride * std::size_t(r));
        }
        DecodeRows(info, top, end, batch.data(), stride, rows.data(), kBatchRows,
                   [&](int y, int got, const std::uint8_t* first, qsizetype lineBytes) {
                       FeedRows(resamplers, 0, y, got, first, lineBytes);
                   });
        return true;
    });
    if (!read) {
        return Streamed::Failed;
    }
    if (outcome == Streamed::Unsupported) {
        return outcome;
    }
    if (edges.size() > 2) {
        batch.clear();
        batch.shrink_to_fit();
        const std::size_t bands = edges.size() - 1;
        std::vector<int> fed(bands * resamplers.size(), 0);
        std::vector<char> bandRead(bands, 0);
        const auto decodeBand = [&](std::size_t band) {
            const std::size_t stride = std::size_t(decoded.width()) * 4;
            std::vector<std::uint8_t> lines(stride * kBandBatchRows);
            std::vector<JSAMPROW> lineRows;
            for (int r = 0; r < kBandBatchRows; ++r) {
                lineRows.push_back(lines.data() + stride * std::size_t(r));
            }
            int* bandFed = fed.data() + band * resamplers.size();
            bandRead[band] = WithJpegDecoder(file, [&](jpeg_decompress_struct& info) {
                SetOutput(info, scaleNum);
                DecodeRows(info, edges[band], edges[band + 1], lines.data(), stride, lineRows.data(), kBandBatchRows,
                           [&](int y, int got, const std::uint8_t* first, qsizetype lineBytes) {
                               FeedRows(resamplers, 0, y, got, first, lineBytes, bandFed);
                           });
                return true;
            });
        };
        std::vector<std::thread> workers;
        workers.reserve(bands - 1);
        for (std::size_t band = 1; band < bands; ++band) {
            workers.emplace_back(decodeBand, band);
        }
        decodeBand(0);
        for (auto& worker : workers) {
            worker.join();
        }
        if (!std::all_of(bandRead.begin(), bandRead.end(), [](char ok) { return ok != 0; })) {
            return Streamed::Failed;
        }
        for (std::size_t i = 0; i < resamplers.size(); ++i) {
            int rowsFed = 0;
            for (std::size_t band = 0; band < bands; ++band) {
                rowsFed += fed[band * resamplers.size() + i];
            }
            resamplers[i].markFed(rowsFed);
        }
    }
    return std::all_of(resamplers.begin(), resamplers.end(), [](const BicubicResampler& r) { return r.complete(); })
        ? Streamed::Drawn
        : Streamed::Failed;
}

// Fills the canvas outside `inside` (a rectangle within it).
void FillAround(QImage& canvas, const QRect& inside, std::uint32_t colour)
{
    std::uint8_t* bits = canvas.bits();
    const qsizetype stride = canvas.bytesPerLine();
    for (int y = 0; y < canvas.height(); ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(bits + stride * y);
        if (y < inside.top() || y > inside.bottom()) {
            std::fill(line, line + canvas.width(), colour);
        } else {
            std::fill(line, line + inside.left(), colour);
            std::fill(line + inside.right() + 1, line + canvas.width(), colour);
        }
    }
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

QtImaging::QtImaging(FileSystem& files, int decodeThreads)
    : m_files(files), m_threads(decodeThreads > 0 ? decodeThreads : WorkerThreads())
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
        const Streamed streamed = src->format() == "jpeg" ? drawJpeg(src->file(), srcSize, draws, resamplers, m_threads)
                                                          : Streamed::Unsupported;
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
            if (drawOf[i] >= 0) {
                // Black around the picture only: the pixels it covers are written once, by the drawing.
                FillAround(canvas, draws[std::size_t(drawOf[i])].visible, 0xFF000000u);
                resamplers[std::size_t(drawOf[i])].finish(canvas);
            } else {
                canvas.fill(0xFF000000u);
            }
            canvasDraw = drawOf[i];
        }
        written[i] = writeBmp32(canvas, files[i]);
    }
    return written;
}

} // namespace host::platform
