#include "kit/core/assets.h"

#include <QDir>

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
    return path.isEmpty() ? QPixmap() : QPixmap(path);
}

} // namespace app::kit
