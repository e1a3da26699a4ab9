#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/platform/geometry.h"

struct _XDisplay;

namespace host::platform::x11 {

using XWindow = unsigned long; // an X resource id (Window, Pixmap, Atom)

// XInitThreads, for a process that uses Xlib from several threads; call before anything else uses Xlib.
void PrepareXlibThreads();

// One connection to the X server of $DISPLAY (or the given name), with the few property reads and writes the
// backend needs. Every call takes the connection's lock, so the object may be used from any thread; an X
// error (a window that went away meanwhile) never ends the process, it only makes that call give nothing.
class X11Connection {
public:
    // Null when there is no X server to talk to.
    static std::unique_ptr<X11Connection> open(const char* displayName = nullptr);
    // Makes X errors harmless for every connection of the process (done by open()).
    static void installErrorHandler();
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    // The raw connection for calls not wrapped here; hold lock() around them.
    [[nodiscard]] _XDisplay* display() const { return m_display; }
    // Also puts our error handler back: libraries sharing the process (libmpv's video output) set their own
    // and reset it to Xlib's, which ends the process on the first error.
    [[nodiscard]] std::unique_lock<std::recursive_mutex> lock() const;

    [[nodiscard]] XWindow root() const { return m_root; }
    [[nodiscard]] int screen() const { return m_screen; }
    [[nodiscard]] int depth() const;
    [[nodiscard]] Size rootSize() const;
    [[nodiscard]] XWindow atom(const char* name) const;

    // Properties; nothing when missing or of another format.
    [[nodiscard]] std::optional<std::vector<unsigned long>> cardinals(XWindow window, const char* property,
                                                                      unsigned long type) const; // 32-bit items
    [[nodiscard]] std::optional<XWindow> windowProperty(XWindow window, const char* property) const;
    [[nodiscard]] std::vector<XWindow> windowList(XWindow window, const char* property) const;
    [[nodiscard]] std::vector<XWindow> atomList(XWindow window, const char* property) const;
    [[nodiscard]] std::optional<std::string> wmClass(XWindow window) const; // the class part of WM_CLASS
    void setAtoms(XWindow window, const char* property, const std::vector<const char*>& atoms) const;

    // The window's outer rectangle on the root (frame extents included) and whether it is viewable.
    [[nodiscard]] std::optional<Rect> rootRect(XWindow window) const;
    [[nodiscard]] bool isViewable(XWindow window) const;

    void flush() const;
    void sync() const;

private:
    explicit X11Connection(_XDisplay* display);

    _XDisplay* m_display;
    mutable std::recursive_mutex m_mutex;
    XWindow m_root = 0;
    int m_screen = 0;
};

} // namespace host::platform::x11
