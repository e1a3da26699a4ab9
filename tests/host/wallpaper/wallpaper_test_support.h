#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <string>

#include "host/host_context.h"
#include "host/platform/sim/sim_desktop.h"
#include "host/wallpaper/static_wallpaper_engine.h"
#include "host/wide_text.h"

namespace host::test {

inline const QRgb kTopLeft = qRgb(220, 40, 40);
inline const QRgb kTopRight = qRgb(40, 200, 40);
inline const QRgb kBottomLeft = qRgb(40, 60, 220);
inline const QRgb kBottomRight = qRgb(230, 220, 40);

// A picture in four coloured quarters, so that both where it lands and which way round can be checked.
inline QImage quarters(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, w / 2, h / 2, QColor(kTopLeft));
    p.fillRect(w / 2, 0, w - w / 2, h / 2, QColor(kTopRight));
    p.fillRect(0, h / 2, w / 2, h - h / 2, QColor(kBottomLeft));
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, QColor(kBottomRight));
    return image;
}

// Equal within what a lossy format changes.
inline bool near(QRgb a, QRgb b, int tolerance = 12)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
        std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

inline bool isBlack(QRgb c)
{
    return qRed(c) < 8 && qGreen(c) < 8 && qBlue(c) < 8;
}

// A sim desktop with the engine over it.
struct EngineFixture {
    platform::sim::SimDesktop sim;
    HostContext context{sim.platform()};
    StaticWallpaperEngine engine{context};

    std::string temp(const std::string& name) const { return "C:\\Users\\u\\AppData\\Local\\Temp\\" + name; }
    std::u16string wtemp(const std::string& name) const { return Utf8ToWide(temp(name)); }
    std::vector<std::string> log() { return sim.debug().lines(); }
};

} // namespace host::test
