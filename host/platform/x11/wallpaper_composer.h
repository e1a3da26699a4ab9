#pragma once

#include <QImage>
#include <QString>

#include <vector>

#include "host/platform/geometry.h"

namespace host::platform::x11 {

// How a picture fills its place, with Windows' meanings: span (one picture over the box around every
// monitor), fill (cover, cropped), fit (whole picture, black bars), stretch, centre (natural size) and tile.
enum class FitMode { Span, Fill, Fit, Stretch, Center, Tile };

// The fit of the whole-desktop picture from the registry's WallpaperStyle and TileWallpaper values
// (missing: "22" and "0").
FitMode FitFromStyle(const QString& style, const QString& tile);

struct MonitorPicture {
    Rect rect;        // the monitor in root coordinates
    QString file;     // empty: black
    FitMode fit = FitMode::Fill;
};

// The root's picture: black, each monitor's picture drawn into its rectangle by its fit. Span and tile
// pictures are laid over the box around every monitor (tile from its top-left corner) and seen through each
// monitor. Pictures that cannot be read, or are larger than the host opens, leave their monitor black.
QImage ComposeDesktop(Size root, const std::vector<MonitorPicture>& monitors);

} // namespace host::platform::x11
