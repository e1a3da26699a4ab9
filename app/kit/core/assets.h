#pragma once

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

} // namespace app::kit
