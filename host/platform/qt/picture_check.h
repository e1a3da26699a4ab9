#pragma once

#include <QSize>
#include <QString>

#include <cstdint>
#include <optional>

class QImageReader;

namespace host::platform {

// The most a picture reader may allocate for one picture (Qt's limit, which is 128 MiB by default: too little
// for an 8K photo), and the largest picture the host opens: as many 32-bit pixels as fit in it.
inline constexpr int kPictureAllocationLimitMb = 1024;
inline constexpr std::int64_t kMaxPicturePixels = (std::int64_t(kPictureAllocationLimitMb) << 20) / 4;

// Raises the readers' allocation limit to kPictureAllocationLimitMb (never lowers it).
void AllowLargePictures();

[[nodiscard]] bool WithinPictureLimit(QSize size);

// The picture's size: the one its header declares, read without decoding (a size above the limit gives nothing
// without a decode), or, for a format whose header tells none, the size of a decode. Nothing when no reader
// knows the file or it does not decode. The reader has then been used up when it had to decode.
[[nodiscard]] std::optional<QSize> PictureSize(QImageReader& reader);

// Whether the file is a picture that can be shown: a declared size within the limit (checked first, so that a
// picture too large is refused without decoding it), then a successful decode.
[[nodiscard]] bool PictureDecodes(const QString& file);

} // namespace host::platform
