#include "host/platform/qt/picture_check.h"

#include <QImage>
#include <QImageReader>

#include "host/platform/qt/regular_file.h"

namespace host::platform {

void AllowLargePictures()
{
    if (QImageReader::allocationLimit() != 0 && QImageReader::allocationLimit() < kPictureAllocationLimitMb)
        QImageReader::setAllocationLimit(kPictureAllocationLimitMb);
}

bool WithinPictureLimit(QSize size)
{
    return size.width() > 0 && size.height() > 0 && std::int64_t(size.width()) * size.height() <= kMaxPicturePixels;
}

std::optional<QSize> PictureSize(QImageReader& reader)
{
    if (!reader.canRead())
        return std::nullopt;
    QSize size = reader.size();
    if (!size.isValid())
        size = reader.read().size(); // null when it does not decode
    if (!WithinPictureLimit(size))
        return std::nullopt;
    return size;
}

bool PictureDecodes(const QString& file)
{
    const auto device = OpenRegularFile(file);
    if (!device)
        return false;
    QImageReader reader(device.get());
    if (!reader.canRead())
        return false;
    const QSize declared = reader.size();
    if (declared.isValid() && !WithinPictureLimit(declared))
        return false;
    const QImage picture = reader.read();
    return !picture.isNull() && WithinPictureLimit(picture.size());
}

} // namespace host::platform
