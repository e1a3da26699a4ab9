#include "host/platform/qt/picture_check.h"

#include <QImageIOHandler>
#include <QImageReader>

#include "host/platform/qt/regular_file.h"

namespace host::platform {

void AllowLargePictures()
{
    if (QImageReader::allocationLimit() != 0 && QImageReader::allocationLimit() < kPictureAllocationLimitMb) {
        QImageReader::setAllocationLimit(kPictureAllocationLimitMb);
    }
}

bool WithinPictureLimit(QSize size)
{
    return size.width() > 0 && size.height() > 0 && std::int64_t(size.width()) * size.height() <= kMaxPicturePixels;
}

bool WithinDecodeBudget(QSize decoded)
{
    return decoded.width() > 0 && decoded.height() > 0 &&
        std::int64_t(decoded.width()) * decoded.height() * 4 <= kPictureDecodeBudgetBytes;
}

QSize DecodedSize(QSize size, const QByteArray& format, QSize drawn)
{
    if (format != "jpeg" || drawn.isEmpty()) {
        return size;
    }
    for (int denominator = 8; denominator > 1; denominator /= 2) {
        const QSize scaled((size.width() + denominator - 1) / denominator,
                           (size.height() + denominator - 1) / denominator);
        if (scaled.width() >= drawn.width() && scaled.height() >= drawn.height()) {
            return scaled;
        }
    }
    return size;
}

std::optional<QSize> PictureSize(QImageReader& reader)
{
    if (!reader.canRead()) {
        return std::nullopt;
    }
    QSize size = reader.size();
    if (!size.isValid()) {
        size = reader.read().size(); // null when it does not decode
    }
    if (!WithinPictureLimit(size)) {
        return std::nullopt;
    }
    return size;
}

DecodedPicture DecodePicture(const QString& file, const std::function<QSize(QSize)>& drawnAtMost)
{
    const auto device = OpenRegularFile(file);
    if (!device) {
        return {};
    }
    QImageReader reader(device.get());
    reader.setAutoTransform(true);
    if (!reader.canRead()) {
        return {};
    }
    const QSize declared = reader.size();
    if (declared.isValid() && !WithinPictureLimit(declared)) {
        return {};
    }
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    QSize decodeAt = declared;
    if (declared.isValid()) {
        // The header's size is as stored; the drawn one as shown.
        const QSize shown = turned ? declared.transposed() : declared;
        const QSize drawn = drawnAtMost(shown);
        decodeAt = DecodedSize(declared, reader.format(), turned ? drawn.transposed() : drawn);
        if (!WithinDecodeBudget(decodeAt)) {
            return {};
        }
        if (decodeAt != declared) {
            reader.setScaledSize(decodeAt);
            reader.setQuality(100); // the full inverse DCT and smooth upsampling, as a whole decode has
        }
    }
    QImage image = reader.read();
    if (image.isNull() || !WithinPictureLimit(image.size())) {
        return {};
    }
    // A format that declares no size is known only now: its decode is checked against the budget before it is
    // widened to 32 bits.
    if (!declared.isValid() && !WithinDecodeBudget(image.size())) {
        return {};
    }
    DecodedPicture picture;
    picture.size = declared.isValid() ? (turned ? declared.transposed() : declared) : image.size();
    picture.image = image.convertToFormat(QImage::Format_RGB32);
    return picture;
}

bool PictureDecodes(const QString& file)
{
    return !DecodePicture(file, [](QSize) { return QSize(1, 1); }).image.isNull();
}

} // namespace host::platform
