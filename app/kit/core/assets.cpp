#include "kit/core/assets.h"

#include <QDir>
#include <QImage>
#include <QImageReader>

namespace app::kit {

namespace {
QString& folderSlot()
{
    static QString folder;
    return folder;
}
} // namespace

void setAssetsFolder(const QString& folder)
{
    folderSlot() = folder;
}

QString assetsFolder()
{
    return folderSlot();
}

QString assetPath(const QString& name)
{
    QString relative = name;
    if (relative.startsWith(QLatin1String("assets/"))) {
        relative = relative.mid(7);
    }
    if (folderSlot().isEmpty()) {
        return {};
    }
    return QDir(folderSlot()).filePath(relative);
}

QPixmap appIconPixmap()
{
    const QString path = appIconPath();
    // Not through Qt's pixmap cache, which would keep the 512-pixel picture (a MiB) for the whole run: each user
    // holds it as long as it needs it.
    return path.isEmpty() ? QPixmap() : QPixmap::fromImage(readAppIconImage(path));
}

QString appIconPath()
{
    return assetPath(QStringLiteral("icon.png"));
}

QImage readAppIconImage(const QString& path)
{
    if (path.isEmpty()) {
        return {};
    }
    // Our own PNG: Qt's built-in reader takes it, without loading every image plugin to ask them first.
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

} // namespace app::kit
