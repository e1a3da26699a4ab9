#pragma once

#include "services/catalogue/wallpaper_model.h"
#include "services/library/personal_wallpaper_model.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <vector>

namespace app::catalogue {

// The file types My Wallpapers takes, without the dot: jpg, jpeg, png, webp, mp4, avi, mov, wmv.
[[nodiscard]] const QStringList& acceptedImportExtensions();
// The text after the last "." of the file name, in lower case, is one of them.
[[nodiscard]] bool isAcceptedImport(const QString& path);
// The card of an import: its id, the file name as title, the file path as thumbnail, video or image.
[[nodiscard]] services::WallpaperModel personalCardModel(const services::PersonalWallpaperModel& import);
// Adds the accepted files one after the other, in order; the others are skipped. It only needs the library, so it
// runs on when the page that started it goes.
QCoro::Task<> importPersonalFiles(std::vector<QString> paths);

} // namespace app::catalogue
