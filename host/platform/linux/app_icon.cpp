#include "host/platform/linux/app_icon.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace host::platform::linux_desktop {

QIcon AppIcon()
{
    QIcon icon;
    for (const int size : {16, 22, 32, 48, 64, 128}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x12, 0x12, 0x12));
        painter.drawRoundedRect(QRectF(0, 0, size, size), size * 0.2, size * 0.2);
        QFont font = painter.font();
        font.setBold(true);
        font.setPixelSize(static_cast<int>(size * 0.62));
        painter.setFont(font);
        painter.setPen(QColor(0xE5, 0xE5, 0xE5));
        painter.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, QStringLiteral("D"));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace host::platform::linux_desktop
