#pragma once

#include "engine/api/plugins/plugin_facility.h"
#include "engine/api/plugins/plugin_names.h"

#include <cstdint>
#include <functional>

namespace engine {

// Control of the main window (the top-level window that holds the module's view): its frame, caption actions and
// dragging, state, size and position, size limits, resizable and maximisable flags, always on top. Sizes and
// positions are logical pixels; a position is the window's outer top-left corner on the virtual desktop.
//
// Every action returns false when it was not done: no window (the view is gone or not yet in a window), or the
// window system cannot do it here. Queries on a missing window answer false / an empty rectangle.
class WindowControl : public PluginFacility {
public:
    static constexpr std::string_view kRegistrationName = kWindowControlPlugin;

    struct Rect {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };

    // Runs `ready` once, on a later turn of the event loop, when the view sits in its top-level window and the
    // window can be styled (it may still be hidden). Never runs when the view goes first.
    virtual void waitUntilReadyToShow(std::function<void()> ready) = 0;

    // No title bar and no frame: the module draws its own caption strip.
    virtual bool setFrameless(bool frameless) = 0;
    // The window's background behind the view, 0xAARRGGBB; an alpha below 255 asks for a translucent window.
    virtual bool setBackgroundColor(std::uint32_t argb) = 0;
    // Only "shown in the taskbar" (false) is offered: skipping the taskbar answers false.
    virtual bool setSkipTaskbar(bool skip) = 0;

    virtual bool show() = 0;  // shows the window and makes it the active one
    virtual bool focus() = 0; // gives the view the keyboard focus in the active window
    virtual bool minimize() = 0;
    virtual bool restore() = 0; // out of the minimised state
    virtual bool maximize() = 0;
    virtual bool unmaximize() = 0;
    virtual bool setFullScreen(bool fullScreen) = 0;
    // Asks the host to close the window, as the caption's close button does; the host decides what closing means
    // (it hides the window and keeps running in the tray).
    virtual bool close() = 0;
    // Starts moving the window with the mouse while a button is held (the caption strip's drag area). Skipped,
    // false, while the window is full screen.
    virtual bool startDragging() = 0;
    // Places the window in the middle of the available area of its screen.
    virtual bool center() = 0;

    [[nodiscard]] virtual bool isVisible() const = 0;
    [[nodiscard]] virtual bool isMinimized() const = 0;
    [[nodiscard]] virtual bool isMaximized() const = 0;
    [[nodiscard]] virtual bool isFullScreen() const = 0;

    [[nodiscard]] virtual Rect bounds() const = 0;
    virtual bool setSize(int width, int height) = 0; // kept within the size limits
    virtual bool setPosition(int x, int y) = 0;
    virtual bool setMinimumSize(int width, int height) = 0;
    virtual bool setMaximumSize(int width, int height) = 0;
    // A window that is not resizable keeps its current size; the limits apply again once it is resizable.
    virtual bool setResizable(bool resizable) = 0;
    [[nodiscard]] virtual bool isResizable() const = 0;
    // Whether the window manager offers to maximise the window (its maximise button and double click); maximize()
    // still works.
    virtual bool setMaximizable(bool maximizable) = 0;
    virtual bool setAlwaysOnTop(bool onTop) = 0;
    [[nodiscard]] virtual bool isAlwaysOnTop() const = 0;
};

} // namespace engine
