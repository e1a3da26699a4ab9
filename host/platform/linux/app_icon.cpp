#include "host/platform/linux/app_icon.h"

#include <QImage>
#include <QPixmap>

namespace host::platform::linux_desktop {

QIcon AppIcon()
{
    const QImage source(QStringLiteral(":/dusklane/icon.png"));
    QIcon icon;
    if (source.isNull()) {
        return icon;
    }
    // Ready at the sizes trays and window managers ask for, each scaled once from the large picture.
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        icon.addPixmap(QPixmap::fromImage(source.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    return icon;
}

} // namespace host::platform::linux_desktop
