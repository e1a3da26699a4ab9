#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>

namespace app::kit {

// The module's asset folder (data/assets), given by the entry point; empty in tests unless a test sets it.
void setAssetsFolder(const QString& folder);
[[nodiscard]] QString assetsFolder();
// The absolute path of an asset named as the pages name it ("assets/icon.png" or "icon.png").
[[nodiscard]] QString assetPath(const QString& name);
// The application icon "assets/icon.png" (null when the folder has none).
[[nodiscard]] QPixmap appIconPixmap();
// The same picture decoded from `path` (appIconPath(), taken on the UI thread): it touches no pixmap, so it runs
// on a worker thread. Null when the file is missing or unreadable.
[[nodiscard]] QString appIconPath();
[[nodiscard]] QImage readAppIconImage(const QString& path);

} // namespace app::kit
