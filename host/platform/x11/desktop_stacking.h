#pragma once

#include <vector>

#include "host/platform/geometry.h"
#include "host/platform/x11/x11_connection.h"

namespace host::platform::x11 {

// The windows on the root as the server stacks them at the moment of reading, and which of them are other
// programs' desktop windows that hide what lies below: xfdesktop's and Caja's backdrops, Nemo's windows where
// no compositing manager makes them see-through. What decides whether our desktop window, and the render
// windows in it, are seen. Hold the connection's lock while using it.
class DesktopStacking {
public:
    // `ours`: our desktop window (or a window inside it); `monitors`: the monitors' rectangles.
    DesktopStacking(X11Connection& connection, XWindow ours, std::vector<Rect> monitors);

    // Whether our desktop window is on the root and mapped there.
    [[nodiscard]] bool oursViewable() const;
    // The topmost background of another program: a viewable desktop-type window whose pixels hide what lies
    // below it over at least half of a monitor. Its client window, 0 when there is none.
    [[nodiscard]] XWindow topBackground() const;
    // Whether our desktop window lies above that window, and no other of the root's windows lies between.
    [[nodiscard]] bool oursJustAbove(XWindow client) const;
    // The share (0 to 1) of `area` (root coordinates) that other programs' desktop windows above ours hide.
    [[nodiscard]] double hiddenShare(Rect area) const;

private:
    struct Stacked {
        XWindow top = 0;    // the root's child: a window manager's frame, or the window itself
        XWindow client = 0; // the program's window inside it
        Rect rect;
        int depth = 0;
        bool viewable = false;
        bool desktop = false;
    };

    [[nodiscard]] int oursIndex() const;
    [[nodiscard]] bool hides(const Stacked& window, Rect area) const;
    [[nodiscard]] std::vector<Rect> shape(const Stacked& window) const;

    X11Connection& m_connection;
    std::vector<Rect> m_monitors;
    std::vector<Stacked> m_stack; // bottom first
    XWindow m_oursTop = 0;
    bool m_composited = false;
};

} // namespace host::platform::x11
