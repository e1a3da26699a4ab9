#include "host/platform/linux/window_translucency.h"

#include <QGuiApplication>

#include <X11/Xlib.h>

#include <string>

namespace host::platform::linux_desktop {

bool CompositingManagerRunning(Display* display)
{
    if (!display) {
        return false;
    }
    const std::string name = "_NET_WM_CM_S" + std::to_string(XDefaultScreen(display));
    const Atom selection = XInternAtom(display, name.c_str(), False);
    return selection != None && XGetSelectionOwner(display, selection) != None;
}

bool DesktopShowsTranslucentWindows()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->display()) {
        return true;
    }
    return CompositingManagerRunning(x11->display());
}

} // namespace host::platform::linux_desktop
