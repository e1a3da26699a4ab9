#include "host/platform/x11/desktop_stacking.h"

// Qt before Xlib: Xlib's macros (Status, None, ...) break Qt's headers.
#include <QRegion>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <bit>
#include <string>

namespace host::platform::x11 {

namespace {

constexpr int kAlphaSamplesPerSide = 6;
constexpr unsigned kOpaqueAlpha = 0xF0;

QRect ToQRect(Rect r)
{
    return QRect(r.left, r.top, r.width(), r.height());
}

long long AreaOf(const QRegion& region)
{
    long long area = 0;
    for (const QRect& r : region) {
        area += static_cast<long long>(r.width()) * r.height();
    }
    return area;
}

// The window a program made inside a frame: the one with WM_STATE, as window managers mark their clients.
XWindow ClientOf(Display* display, XWindow top, Atom wmState, int depth = 0)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, top, wmState, 0, 0, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) == Success) {
        if (data) {
            XFree(data);
        }
        if (type != 0) {
            return top;
        }
    }
    if (depth >= 3) {
        return 0;
    }
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(display, top, &root, &parent, &children, &n)) {
        return 0;
    }
    XWindow found = 0;
    for (unsigned int i = n; i-- > 0 && !found;) {
        found = ClientOf(display, children[i], wmState, depth + 1);
    }
    if (children) {
        XFree(children);
    }
    return found;
}

} // namespace

DesktopStacking::DesktopStacking(X11Connection& connection, XWindow ours, std::vector<Rect> monitors)
    : m_connection(connection), m_monitors(std::move(monitors))
{
    Display* display = connection.display();
    const XWindow root = connection.root();

    // Our window's ancestor on the root: the frame a window manager put it in.
    for (XWindow at = ours; at && at != root;) {
        Window r = 0, parent = 0;
        Window* children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(display, at, &r, &parent, &children, &n)) {
            at = 0;
            break;
        }
        if (children) {
            XFree(children);
        }
        if (parent == root) {
            m_oursTop = at;
        }
        at = parent;
    }

    const std::string cm = "_NET_WM_CM_S" + std::to_string(connection.screen());
    m_composited = XGetSelectionOwner(display, connection.atom(cm.c_str())) != 0;

    Window r = 0, parent = 0;
    Window* children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(display, root, &r, &parent, &children, &n)) {
        return;
    }
    const Atom wmState = connection.atom("WM_STATE");
    const XWindow desktopType = connection.atom("_NET_WM_WINDOW_TYPE_DESKTOP");
    for (unsigned int i = 0; i < n; ++i) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.c_class != InputOutput) {
            continue;
        }
        Stacked s;
        s.top = children[i];
        s.viewable = attributes.map_state == IsViewable;
        s.depth = attributes.depth;
        s.rect = {attributes.x, attributes.y, attributes.x + attributes.width + 2 * attributes.border_width,
                  attributes.y + attributes.height + 2 * attributes.border_width};
        if (s.viewable && s.top != m_oursTop) {
            s.client = ClientOf(display, s.top, wmState);
            if (!s.client) {
                s.client = s.top;
            }
            const auto types = connection.atomList(s.client, "_NET_WM_WINDOW_TYPE");
            s.desktop = std::find(types.begin(), types.end(), desktopType) != types.end();
        } else {
            s.client = s.top;
        }
        m_stack.push_back(s);
    }
    if (children) {
        XFree(children);
    }
}

int DesktopStacking::oursIndex() const
{
    for (std::size_t i = 0; i < m_stack.size(); ++i) {
        if (m_oursTop && m_stack[i].top == m_oursTop) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool DesktopStacking::oursViewable() const
{
    const int index = oursIndex();
    return index >= 0 && m_stack[static_cast<std::size_t>(index)].viewable;
}

std::vector<Rect> DesktopStacking::shape(const Stacked& window) const
{
    std::vector<Rect> rects;
    int count = 0, ordering = 0;
    XRectangle* shaped = XShapeGetRectangles(m_connection.display(), window.top, ShapeBounding, &count, &ordering);
    if (!shaped) {
        return {window.rect}; // no shape extension: the whole window
    }
    for (int i = 0; i < count; ++i) {
        const int left = window.rect.left + shaped[i].x;
        const int top = window.rect.top + shaped[i].y;
        rects.push_back({left, top, left + shaped[i].width, top + shaped[i].height});
    }
    XFree(shaped);
    return rects;
}

bool DesktopStacking::hides(const Stacked& window, Rect area) const
{
    QRegion over;
    for (const Rect& r : shape(window)) {
        over += ToQRect(r);
    }
    over &= ToQRect(area);
    if (over.isEmpty()) {
        return false;
    }
    // Without a compositing manager every pixel is drawn as it is, alpha or not.
    if (window.depth != 32 || !m_composited) {
        return true;
    }
    // A window with an alpha channel under a compositing manager: its pixels say (Nemo's are clear, Plasma's
    // are not). A pixel that cannot be read counts as opaque: a wrong "seen" is what must not happen.
    Display* display = m_connection.display();
    int clientX = 0, clientY = 0;
    Window child = 0;
    if (!XTranslateCoordinates(display, window.client, m_connection.root(), 0, 0, &clientX, &clientY, &child)) {
        return true;
    }
    const QRect box = over.boundingRect();
    int opaque = 0, samples = 0;
    for (int sy = 0; sy < kAlphaSamplesPerSide; ++sy) {
        for (int sx = 0; sx < kAlphaSamplesPerSide; ++sx) {
            const int x = box.left() + (2 * sx + 1) * box.width() / (2 * kAlphaSamplesPerSide);
            const int y = box.top() + (2 * sy + 1) * box.height() / (2 * kAlphaSamplesPerSide);
            if (!over.contains(QPoint(x, y))) {
                continue;
            }
            ++samples;
            XImage* pixel = XGetImage(display, window.client, x - clientX, y - clientY, 1, 1, AllPlanes, ZPixmap);
            if (!pixel) {
                ++opaque;
                continue;
            }
            const unsigned long alphaMask = 0xFFFFFFFFul & ~(pixel->red_mask | pixel->green_mask | pixel->blue_mask);
            const unsigned long value = XGetPixel(pixel, 0, 0);
            XDestroyImage(pixel);
            const unsigned long alpha = alphaMask ? (value & alphaMask) >> std::countr_zero(alphaMask) : 0xFF;
            if (alpha >= kOpaqueAlpha) {
                ++opaque;
            }
        }
    }
    return samples > 0 && opaque * 2 > samples;
}

XWindow DesktopStacking::topBackground() const
{
    for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it) {
        if (!it->viewable || !it->desktop || it->top == m_oursTop) {
            continue;
        }
        for (const Rect& monitor : m_monitors) {
            const long long area = static_cast<long long>(monitor.width()) * monitor.height();
            if (area <= 0 || !hides(*it, monitor)) {
                continue;
            }
            QRegion over;
            for (const Rect& r : shape(*it)) {
                over += ToQRect(r);
            }
            if (AreaOf(over & ToQRect(monitor)) * 2 >= area) {
                return it->client;
            }
        }
    }
    return 0;
}

bool DesktopStacking::oursJustAbove(XWindow client) const
{
    const int index = oursIndex();
    if (index <= 0) {
        return false;
    }
    // Windows that are not mapped (a window manager's helpers) may lie between.
    for (int i = index - 1; i >= 0; --i) {
        const auto& s = m_stack[static_cast<std::size_t>(i)];
        if (s.client == client || s.top == client) {
            return true;
        }
        if (s.viewable) {
            return false;
        }
    }
    return false;
}

double DesktopStacking::hiddenShare(Rect area) const
{
    const long long total = static_cast<long long>(area.width()) * area.height();
    const int index = oursIndex();
    if (total <= 0 || index < 0) {
        return 0.0;
    }
    QRegion hidden;
    for (std::size_t i = static_cast<std::size_t>(index) + 1; i < m_stack.size(); ++i) {
        const auto& s = m_stack[i];
        if (!s.viewable || !s.desktop || !hides(s, area)) {
            continue;
        }
        for (const Rect& r : shape(s)) {
            hidden += ToQRect(r);
        }
    }
    hidden &= ToQRect(area);
    return static_cast<double>(AreaOf(hidden)) / static_cast<double>(total);
}

} // namespace host::platform::x11
