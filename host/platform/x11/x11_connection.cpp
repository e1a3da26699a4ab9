#include "host/platform/x11/x11_connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <dlfcn.h>

namespace host::platform::x11 {

namespace {

// Requests on windows of other clients race with those clients: a window can go at any moment. Xlib's default
// handler would end the process; ours only drops the error, and the caller sees the empty reply.
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

std::once_flag g_handlerOnce;

using SetErrorHandler = XErrorHandler (*)(XErrorHandler);

SetErrorHandler RealSetErrorHandler()
{
    static const auto real = reinterpret_cast<SetErrorHandler>(dlsym(RTLD_NEXT, "XSetErrorHandler"));
    return real;
}

} // namespace
} // namespace host::platform::x11

// Xlib's error handler belongs to the whole process. libmpv's video output sets its own and, when a player
// closes, puts Xlib's default back, which exits on the first error; an error then racing in on another thread
// ends the program. The program exports this definition (see CMake), so every caller, libmpv included, lands
// here and the harmless handler stays in place.
extern "C" XErrorHandler XSetErrorHandler(XErrorHandler)
{
    const auto real = host::platform::x11::RealSetErrorHandler();
    return real ? real(&host::platform::x11::IgnoreXError) : nullptr;
}

namespace host::platform::x11 {

void PrepareXlibThreads()
{
    XInitThreads();
}

void X11Connection::installErrorHandler()
{
    std::call_once(g_handlerOnce, [] { XSetErrorHandler(&IgnoreXError); });
}

std::unique_ptr<X11Connection> X11Connection::open(const char* displayName)
{
    installErrorHandler();
    Display* display = XOpenDisplay(displayName);
    if (!display) {
        return nullptr;
    }
    return std::unique_ptr<X11Connection>(new X11Connection(display));
}

X11Connection::X11Connection(Display* display) : m_display(display)
{
    XSetErrorHandler(&IgnoreXError);
    m_screen = DefaultScreen(display);
    m_root = RootWindow(display, m_screen);
}

std::unique_lock<std::recursive_mutex> X11Connection::lock() const
{
    std::unique_lock guard(m_mutex);
    if (XSetErrorHandler(&IgnoreXError) != &IgnoreXError) {
        XSetErrorHandler(&IgnoreXError);
    }
    return guard;
}

X11Connection::~X11Connection()
{
    XCloseDisplay(m_display);
}

int X11Connection::depth() const
{
    auto guard = lock();
    return DefaultDepth(m_display, m_screen);
}

Size X11Connection::rootSize() const
{
    auto guard = lock();
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(m_display, m_root, &attributes)) {
        return {DisplayWidth(m_display, m_screen), DisplayHeight(m_display, m_screen)};
    }
    return {attributes.width, attributes.height};
}

XWindow X11Connection::atom(const char* name) const
{
    auto guard = lock();
    return XInternAtom(m_display, name, False);
}

std::optional<std::vector<unsigned long>> X11Connection::cardinals(XWindow window, const char* property,
                                                                   unsigned long type) const
{
    auto guard = lock();
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(m_display, window, atom(property), 0, 1 << 16, False, type, &actualType, &format, &count,
                           &after, &data) != Success) {
        return std::nullopt;
    }
    std::optional<std::vector<unsigned long>> values;
    if (data && format == 32 && actualType == type) {
        // Xlib hands 32-bit items as longs.
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        values.emplace(items, items + count);
    }
    if (data) {
        XFree(data);
    }
    return values;
}

std::optional<XWindow> X11Connection::windowProperty(XWindow window, const char* property) const
{
    for (const unsigned long type : {XA_WINDOW, XA_PIXMAP}) {
        if (auto values = cardinals(window, property, type); values && !values->empty()) {
            return values->front();
        }
    }
    return std::nullopt;
}

std::vector<XWindow> X11Connection::windowList(XWindow window, const char* property) const
{
    auto values = cardinals(window, property, XA_WINDOW);
    return values ? std::vector<XWindow>(values->begin(), values->end()) : std::vector<XWindow>{};
}

std::vector<XWindow> X11Connection::atomList(XWindow window, const char* property) const
{
    auto values = cardinals(window, property, XA_ATOM);
    return values ? std::vector<XWindow>(values->begin(), values->end()) : std::vector<XWindow>{};
}

std::optional<std::string> X11Connection::wmClass(XWindow window) const
{
    auto guard = lock();
    XClassHint hint{};
    if (!XGetClassHint(m_display, window, &hint)) {
        return std::nullopt;
    }
    std::optional<std::string> result;
    if (hint.res_class) {
        result = hint.res_class;
    }
    if (hint.res_name) {
        XFree(hint.res_name);
    }
    if (hint.res_class) {
        XFree(hint.res_class);
    }
    return result;
}

void X11Connection::setAtoms(XWindow window, const char* property, const std::vector<const char*>& atoms) const
{
    auto guard = lock();
    std::vector<Atom> values;
    for (const char* name : atoms) {
        values.push_back(atom(name));
    }
    XChangeProperty(m_display, window, atom(property), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values.data()), static_cast<int>(values.size()));
}

std::optional<Rect> X11Connection::rootRect(XWindow window) const
{
    auto guard = lock();
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(m_display, window, &attributes)) {
        return std::nullopt;
    }
    int x = 0, y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(m_display, window, m_root, 0, 0, &x, &y, &child)) {
        return std::nullopt;
    }
    Rect rect{x, y, x + attributes.width, y + attributes.height};
    // The window manager's frame belongs to the window as the user sees it.
    if (auto extents = cardinals(window, "_NET_FRAME_EXTENTS", XA_CARDINAL); extents && extents->size() == 4) {
        rect.left -= static_cast<int>((*extents)[0]);
        rect.right += static_cast<int>((*extents)[1]);
        rect.top -= static_cast<int>((*extents)[2]);
        rect.bottom += static_cast<int>((*extents)[3]);
    }
    return rect;
}

bool X11Connection::isViewable(XWindow window) const
{
    auto guard = lock();
    XWindowAttributes attributes{};
    return XGetWindowAttributes(m_display, window, &attributes) && attributes.map_state == IsViewable;
}

void X11Connection::flush() const
{
    auto guard = lock();
    XFlush(m_display);
}

void X11Connection::sync() const
{
    auto guard = lock();
    XSync(m_display, False);
}

} // namespace host::platform::x11
