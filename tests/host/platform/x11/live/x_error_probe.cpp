// Raw Xlib, kept apart from Qt's headers.
#include <X11/Xlib.h>

#include <dlfcn.h>

namespace host::testing {

// As a library closing its video output does: Xlib's default handler back, then a request that fails.
bool RaiseXErrorAfterResettingTheHandler(const char* displayName)
{
    // Looked up as a shared library's call is bound, not as this program's own call.
    using SetErrorHandler = XErrorHandler (*)(XErrorHandler);
    const auto setHandler = reinterpret_cast<SetErrorHandler>(dlsym(RTLD_DEFAULT, "XSetErrorHandler"));
    Display* raw = setHandler ? XOpenDisplay(displayName) : nullptr;
    if (!raw)
        return false;
    setHandler(nullptr);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // No client owns this id: the server answers BadWindow.
    XGetWindowProperty(raw, 0x1fffffe, XInternAtom(raw, "WM_NAME", False), 0, 16, False, AnyPropertyType, &type,
                       &format, &count, &after, &data);
    XSync(raw, False);
    if (data)
        XFree(data);
    XCloseDisplay(raw);
    return true;
}

} // namespace host::testing
