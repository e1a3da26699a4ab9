/*
 * Decides from a file's extension whether My Wallpapers takes it, turns an import into the model a
 * wallpaper card shows, and passes accepted paths to the library one at a time.
 */
#include "catalogue/library/personal_imports.h"

#include "services/library/installed_controller.h"

#include <QFileInfo>

namespace app::catalogue {

const QStringList& acceptedImportExtensions()
{
    static const QStringList extensions{QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),
                                        QStringLiteral("webp"), QStringLiteral("mp4"),  QStringLiteral("avi"),
                                        QStringLiteral("mov"),  QStringLiteral("wmv")};
    return extensions;
}

bool isAcceptedImport(const QString& path)
{
    // Cutting the folders off first keeps their dots out of the test: "/a.b/clip" has no extension
    // and is refused, while "x.tar.PNG" gives "png" and is taken.
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) {
        return false;
    }
    return acceptedImportExtensions().contains(name.mid(dot + 1).toLower());
}

services::WallpaperModel personalCardModel(const services::PersonalWallpaperModel& import)
{
    services::WallpaperModel card;
    card.id = import.id;
    card.title = import.fileName;
    card.thumbnailUrl = import.filePath;
    card.type = import.isVideo ? services::WallpaperTypeEnum::video : services::WallpaperTypeEnum::imagem;
    return card;
}

QCoro::Task<> importPersonalFiles(std::vector<QString> paths)
{
    auto& library = services::InstalledController::instance();
    for (const QString& path : paths) {
        if (isAcceptedImport(path)) {
            // Each add is awaited before the next begins, which keeps the order of the paths.
            co_await library.addPersonalWallpaper(path);
        }
    }
}

} // namespace app::catalogue
