/*
 * Builds the display list from Qt's current screens on each call, keeping no state between calls,
 * and turns Qt's device-independent sizes into pixels with each screen's own ratio.
 */
#include "host/platform/linux/qt_display_enumeration.h"

#include <QGuiApplication>
#include <QScreen>

namespace host::platform::linux_desktop {

std::vector<engine::DisplayEnumeration::Display> QtDisplayEnumeration::displays() const
{
    std::vector<Display> out;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect rect = screen->geometry();
        const qreal ratio = screen->devicePixelRatio();
        Display display;
        display.name = screen->name().toStdString();
        display.primary = screen == primary;
        display.left = qRound(rect.x() * ratio);
        display.top = qRound(rect.y() * ratio);
        // A screen 1280 units wide at a ratio of 1.5 gives 1920 pixels.
        display.width = qRound(rect.width() * ratio);
        display.height = qRound(rect.height() * ratio);
        display.scaleFactor = ratio;
        out.push_back(std::move(display));
    }
    return out;
}

} // namespace host::platform::linux_desktop
