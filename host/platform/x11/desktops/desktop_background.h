#pragma once

#include <QString>

#include <vector>

#include "host/platform/geometry.h"
#include "host/platform/x11/wallpaper_composer.h"

namespace host::platform::x11 {

// What one monitor (or, on a desktop with one picture for all, the whole desktop) is to show.
struct BackgroundPicture {
    QString monitor; // the monitor's output name; empty for the whole desktop
    Rect rect;       // in root coordinates; the box around every monitor for the whole desktop
    QString file;    // empty: no picture
    FitMode fit = FitMode::Fill;
};

// A desktop that draws its own background over the root window, set the way that desktop documents. Made
// for the session it runs in; used on the platform thread.
class DesktopBackground {
public:
    virtual ~DesktopBackground() = default;

    // The desktop's name, for messages to the user.
    [[nodiscard]] virtual QString name() const = 0;
    // Whether it keeps one picture per monitor; otherwise it gets one picture for the whole desktop.
    [[nodiscard]] virtual bool perMonitor() const = 0;
    // Whether it lays one picture over every monitor by itself.
    [[nodiscard]] virtual bool spans() const = 0;
    // perMonitor(): one entry per monitor; otherwise one entry. False when the desktop did not take them.
    virtual bool show(const std::vector<BackgroundPicture>& pictures) = 0;
    // Whether its own desktop window covers every other program's, whatever the stacking: then no video or
    // per-monitor picture window of ours is ever seen there.
    [[nodiscard]] virtual bool coversOtherDesktopWindows() const { return false; }
};

} // namespace host::platform::x11
