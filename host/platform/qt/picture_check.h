#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class QImageReader;

namespace host::platform {

// The most a picture reader may allocate for one picture (Qt's limit, which is 128 MiB by default: too little
// for an 8K photo), and the largest picture the host opens: as many 32-bit pixels as fit in it.
inline constexpr int kPictureAllocationLimitMb = 1024;
inline constexpr std::int64_t kMaxPicturePixels = (std::int64_t(kPictureAllocationLimitMb) << 20) / 4;

// The most one picture may take once decoded, as 32-bit pixels at the size it is decoded at. The pixel limit
// alone lets a small, highly compressed file (a flat 16000 x 16000 PNG of a few hundred KB) hold the thread that
// decodes it for seconds and take more than a gigabyte. A JPEG counts at the scale it is decoded at, which
// follows the size it is drawn at.
inline constexpr std::int64_t kPictureDecodeBudgetBytes = std::int64_t(256) << 20;

// Raises the readers' allocation limit to kPictureAllocationLimitMb (never lowers it).
void AllowLargePictures();

[[nodiscard]] bool WithinPictureLimit(QSize size);
[[nodiscard]] bool WithinDecodeBudget(QSize decoded);

// The size a picture of `size` in `format` (a reader's format name) is decoded at when it is drawn at most
// `drawn` large: for a JPEG the smallest DCT scale (1/8, 1/4, 1/2) that still covers `drawn`, else the whole
// size. An empty `drawn` asks for the whole size.
[[nodiscard]] QSize DecodedSize(QSize size, const QByteArray& format, QSize drawn);

// The picture's size: the one its header declares, read without decoding (a size above the limit gives nothing
// without a decode), or, for a format whose header tells none, the size of a decode. Nothing when no reader
// knows the file or it does not decode. The reader has then been used up when it had to decode.
[[nodiscard]] std::optional<QSize> PictureSize(QImageReader& reader);

// A picture decoded for drawing, turned as its metadata says.
struct DecodedPicture {
    QImage image; // 32-bit RGB at DecodedSize (turned); null when it cannot be shown
    QSize size;   // the picture's own size (turned), which it is placed by
};

// Decodes the file for drawing at most drawnAtMost(its size) large (both as shown): nothing (a null image) when
// no reader knows it, its size is above the limit or its decode above the budget (both refused on the header,
// before anything is decoded), or it does not decode.
[[nodiscard]] DecodedPicture DecodePicture(const QString& file, const std::function<QSize(QSize)>& drawnAtMost);

// Whether the file is a picture that can be shown: a declared size within the limit and the budget (checked
// first, so that a picture too large is refused without decoding it), then a successful decode at the smallest
// scale its format allows.
[[nodiscard]] bool PictureDecodes(const QString& file);

} // namespace host::platform
