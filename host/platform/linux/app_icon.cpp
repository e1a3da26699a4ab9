#include "host/platform/linux/app_icon.h"

#include <QImageReader>
#include <QPixmap>

namespace host::platform::linux_desktop {

std::vector<QImage> AppIconImages()
{
    // A PNG of our own: Qt's built-in reader takes it, without loading every image plugin to ask them first.
    QImageReader reader(QStringLiteral(":/dusklane/icon.png"), "png");
    reader.setAutoDetectImageFormat(false);
    const QImage source = reader.read();
    std::vector<QImage> images;
    if (source.isNull()) {
        return images;
    }
    // Ready at the sizes trays and window managers ask for, each scaled once from the large picture.
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        images.push_back(source.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    return images;
}

QIcon IconFromImages(const std::vector<QImage>& images)
{
    QIcon icon;
    for (const QImage& image : images) {
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

QIcon AppIcon()
{
    return IconFromImages(AppIconImages());
}

} // namespace host::platform::linux_desktop
