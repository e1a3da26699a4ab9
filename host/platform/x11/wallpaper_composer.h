#pragma once

#include <QImage>
#include <QString>

#include <map>
#include <vector>

#include "host/platform/geometry.h"
#include "host/platform/qt/picture_check.h"

namespace host::platform::x11 {

// How a picture fills its place, with Windows' meanings: span (one picture over the box around every
// monitor), fill (cover, cropped), fit (whole picture, black bars), stretch, centre (natural size) and tile.
enum class FitMode { Span, Fill, Fit, Stretch, Center, Tile };

// The fit of the whole-desktop picture from the registry's WallpaperStyle and TileWallpaper values
// (missing: "22" and "0").
FitMode FitFromStyle(const QString& style, const QString& tile);

struct MonitorPicture {
    Rect rect;    // the monitor in root coordinates
    QString file; // empty: black
    FitMode fit = FitMode::Fill;
};

// Pictures decoded for drawing, by file, kept while their holder keeps them: the check of a new picture and the
// compositions that follow share one decode. Each is decoded for the largest place it takes on the layout it was
// first asked for (a JPEG at the DCT scale that still covers it), and again when the file changed since or a later
// layout draws it larger.
class DecodedPictures {
public:
    // Null image: the picture cannot be shown.
    const DecodedPicture& get(const QString& file, const std::vector<MonitorPicture>& monitors);
    void clear() { m_pictures.clear(); }
    [[nodiscard]] std::size_t decodes() const { return m_decodes; }

private:
    struct Kept {
        DecodedPicture picture;
        qint64 bytes = -1, modified = -1; // the file as it was decoded: a rewritten file is decoded again
    };
    std::map<QString, Kept> m_pictures;
    std::size_t m_decodes = 0;
};

// The root's picture: black, each monitor's picture drawn into its rectangle by its fit. Span and tile
// pictures are laid over the box around every monitor (tile from its top-left corner) and seen through each
// monitor. Pictures that cannot be read, or are larger than the host opens, leave their monitor black.
QImage ComposeDesktop(Size root, const std::vector<MonitorPicture>& monitors, DecodedPictures& pictures);
QImage ComposeDesktop(Size root, const std::vector<MonitorPicture>& monitors);

} // namespace host::platform::x11
