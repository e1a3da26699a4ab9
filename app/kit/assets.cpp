#include "kit/assets.h"

#include <QDir>
#include <QImage>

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
    const QString path = assetPath(QStringLiteral("icon.png"));
    // Not through Qt's pixmap cache, which would keep the 512-pixel picture (a MiB) for the whole run: each user
    // holds it as long as it needs it.
    return path.isEmpty() ? QPixmap() : QPixmap::fromImage(QImage(path));
}

} // namespace app::kit
