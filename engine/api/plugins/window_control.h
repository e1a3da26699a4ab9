#pragma once

#include "engine/api/plugins/plugin_facility.h"
#include "engine/api/plugins/plugin_names.h"

namespace engine {

// Control of the main window from the module: caption buttons and dragging, size and position, size limits,
// resizable and maximisable flags, always on top. Sizes and positions are logical pixels.
class WindowControl : public PluginFacility {
public:
    static constexpr std::string_view kRegistrationName = kWindowControlPlugin;

    struct Rect {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };

    virtual void minimize() = 0;
    virtual void maximize() = 0;
    virtual void unmaximize() = 0;
    [[nodiscard]] virtual bool isMaximized() const = 0;
    virtual void close() = 0;
    virtual void show() = 0;
    virtual void focus() = 0;
    // Starts moving the window with the mouse (the caption strip's drag area).
    virtual void startDragging() = 0;
    [[nodiscard]] virtual Rect bounds() const = 0;
    virtual void setBounds(const Rect& bounds) = 0;
    virtual void setMinimumSize(int width, int height) = 0;
    virtual void setMaximumSize(int width, int height) = 0;
    virtual void setResizable(bool resizable) = 0;
    virtual void setMaximizable(bool maximizable) = 0;
    virtual void setAlwaysOnTop(bool onTop) = 0;
    [[nodiscard]] virtual bool isAlwaysOnTop() const = 0;
};

} // namespace engine
