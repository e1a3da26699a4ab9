#include "host/platform/x11/x11_displays.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <climits>

#include "host/platform/x11/x11_connection.h"

namespace host::platform::x11 {

namespace {

Rect Intersect(Rect a, Rect b)
{
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.right <= r.left || r.bottom <= r.top) {
        return {};
    }
    return r;
}

long long Area(Rect r)
{
    return static_cast<long long>(r.width()) * r.height();
}

long long DistanceSquared(Rect r, Point p)
{
    const long long dx = p.x < r.left ? r.left - p.x : (p.x >= r.right ? p.x - r.right + 1 : 0);
    const long long dy = p.y < r.top ? r.top - p.y : (p.y >= r.bottom ? p.y - r.bottom + 1 : 0);
    return dx * dx + dy * dy;
}

std::u16string Utf16(const char* text)
{
    std::u16string out;
    for (const char* c = text; c && *c; ++c) {
        out.push_back(static_cast<unsigned char>(*c)); // output names are ASCII
    }
    return out;
}

} // namespace

std::vector<X11Displays::Monitor> X11Displays::monitors()
{
    std::vector<Monitor> result;
    auto guard = m_connection.lock();
    Display* display = m_connection.display();
    int count = 0;
    XRRMonitorInfo* infos = XRRGetMonitors(display, m_connection.root(), True, &count);
    std::optional<Rect> workArea;
    if (auto work = m_connection.cardinals(m_connection.root(), "_NET_WORKAREA", XA_CARDINAL);
        work && work->size() >= 4) {
        const auto& w = *work; // the first desktop's box; one box for the whole root
        workArea = Rect{static_cast<int>(w[0]), static_cast<int>(w[1]), static_cast<int>(w[0] + w[2]),
                        static_cast<int>(w[1] + w[3])};
    }
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, m_connection.root());
    for (int i = 0; infos && i < count; ++i) {
        const XRRMonitorInfo& m = infos[i];
        Monitor monitor;
        monitor.id = m.noutput > 0 ? m.outputs[0] : m.name;
        char* name = nullptr;
        if (m.noutput > 0 && resources) {
            if (XRROutputInfo* output = XRRGetOutputInfo(display, resources, m.outputs[0])) {
                monitor.info.deviceName = Utf16(output->name);
                XRRFreeOutputInfo(output);
            }
        }
        if (monitor.info.deviceName.empty() && (name = XGetAtomName(display, m.name))) {
            monitor.info.deviceName = Utf16(name);
            XFree(name);
        }
        monitor.info.rect = {m.x, m.y, m.x + m.width, m.y + m.height};
        monitor.info.work = monitor.info.rect;
        if (workArea) {
            const Rect cut = Intersect(monitor.info.rect, *workArea);
            if (Area(cut) > 0) {
                monitor.info.work = cut;
            }
        }
        monitor.info.primary = m.primary;
        result.push_back(std::move(monitor));
    }
    if (resources) {
        XRRFreeScreenResources(resources);
    }
    if (infos) {
        XRRFreeMonitors(infos);
    }
    // RandR's order (its outputs' order, as Windows numbers its displays), the primary first.
    std::stable_sort(result.begin(), result.end(),
                     [](const Monitor& a, const Monitor& b) { return a.info.primary && !b.info.primary; });
    if (!result.empty() && !result.front().info.primary) {
        result.front().info.primary = true; // no primary set: the first one is, as on Windows
    }
    return result;
}

Rect X11Displays::virtualScreen()
{
    Rect box;
    bool first = true;
    for (const auto& m : monitors()) {
        const Rect r = m.info.rect;
        box = first ? r
                    : Rect{std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
                           std::max(box.bottom, r.bottom)};
        first = false;
    }
    return box;
}

std::vector<MonitorId> X11Displays::enumerate()
{
    std::vector<MonitorId> ids;
    for (const auto& m : monitors()) {
        ids.push_back(m.id);
    }
    return ids;
}

std::optional<MonitorInfo> X11Displays::info(MonitorId monitor)
{
    for (auto& m : monitors()) {
        if (m.id == monitor) {
            return m.info;
        }
    }
    return std::nullopt;
}

MonitorId X11Displays::monitorForRect(const std::vector<Monitor>& monitors, Rect rect, Fallback fallback)
{
    MonitorId best = 0;
    long long bestArea = 0;
    for (const auto& m : monitors) {
        const long long area = Area(Intersect(m.info.rect, rect));
        if (area > bestArea) {
            bestArea = area;
            best = m.id;
        }
    }
    if (best || fallback == Fallback::Null) {
        return best;
    }
    const Point centre{rect.left + rect.width() / 2, rect.top + rect.height() / 2};
    long long bestDistance = LLONG_MAX;
    for (const auto& m : monitors) {
        const long long d = DistanceSquared(m.info.rect, centre);
        if (d < bestDistance) {
            bestDistance = d;
            best = m.id;
        }
    }
    return best;
}

MonitorId X11Displays::fromPoint(Point point, Fallback fallback)
{
    return monitorForRect(monitors(), {point.x, point.y, point.x + 1, point.y + 1}, fallback);
}

MonitorId X11Displays::fromWindow(WindowId window, Fallback fallback)
{
    const auto rect = window ? m_connection.rootRect(window) : std::nullopt;
    if (!rect) {
        return fallback == Fallback::Nearest ? monitorForRect(monitors(), {0, 0, 1, 1}, fallback) : 0;
    }
    return monitorForRect(monitors(), *rect, fallback);
}

Size X11Displays::virtualScreenSize()
{
    const Rect box = virtualScreen();
    return {box.width(), box.height()};
}

Size X11Displays::primaryScreenSize()
{
    for (const auto& m : monitors()) {
        if (m.info.primary) {
            return {m.info.rect.width(), m.info.rect.height()};
        }
    }
    return m_connection.rootSize();
}

} // namespace host::platform::x11
