#pragma once

#include "engine/api/wallpaper_mode_name.h"

#include <QLatin1String>
#include <QString>

// The shared mode names as the QStrings the workspace stores and sends. A stored mode stays the text it was
// given; these only name the known ones and tell which one a text is.
namespace app::workspace {

using engine::WallpaperMode;

[[nodiscard]] inline QString modeString(WallpaperMode mode)
{
    const std::string_view name = engine::modeName(mode);
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

// Exact, case-sensitive; Other for any text not in the table, the empty one included.
[[nodiscard]] inline WallpaperMode modeOf(const QString& text)
{
    for (const auto& [mode, name] : engine::kWallpaperModeNames) {
        if (text == QLatin1String(name.data(), static_cast<qsizetype>(name.size()))) {
            return mode;
        }
    }
    return WallpaperMode::Other;
}

} // namespace app::workspace
