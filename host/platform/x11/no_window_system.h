/*
 * Answers the whole window interface with fixed results that mean failure or absence: false, 0,
 * nullopt or an empty container, whatever the arguments are. No call reaches a display or changes
 * anything, so calls need no order and cannot affect one another. The one piece of state is the
 * refusal text, taken in at construction and handed back unchanged, which lets a caller tell why
 * render windows are not to be had.
 */
#pragma once

#include <string>
#include <utility>

#include "host/platform/window_system.h"

namespace host::platform::x11 {

// The window tree of a session without an X server (Wayland alone): there is no shell to find and no window
// to make, so every render-window operation fails as it does on a desktop without one.
class NoWindowSystem final : public WindowSystem {
public:
    explicit NoWindowSystem(std::string refused) : m_refused(std::move(refused)) { }

    // The text comes back as the constructor got it; the class neither checks nor words it, so its
    // creator decides what the caller reads.
    std::string renderWindowsRefused() override { return m_refused; }
    bool registerClass(const WindowClass&) override { return false; }
    bool isClassRegistered(std::u16string_view) override { return false; }
    // 0 is the id that stands for no window, the same answer that the find, parent and desktop
    // lookups below give.
    WindowId createWindow(const CreateWindowParams&) override { return 0; }
    bool destroyWindow(WindowId) override { return false; }
    bool isWindow(WindowId) override { return false; }
    bool isVisible(WindowId) override { return false; }
    bool isIconic(WindowId) override { return false; }
    bool isZoomed(WindowId) override { return false; }
    std::optional<ShowCommand> placementShowCommand(WindowId) override { return std::nullopt; }
    std::u16string className(WindowId) override { return {}; }
    std::uint32_t style(WindowId) override { return 0; }
    std::uint32_t exStyle(WindowId) override { return 0; }
    WindowId parent(WindowId) override { return 0; }
    // nullopt rather than a zero rectangle, so that a missing window cannot be taken for one of no
    // size at the origin.
    std::optional<Rect> windowRect(WindowId) override { return std::nullopt; }
    std::optional<Rect> clientRect(WindowId) override { return std::nullopt; }
    std::optional<Point> screenToClient(WindowId, Point) override { return std::nullopt; }
    WindowId findWindow(std::u16string_view) override { return 0; }
    WindowId findWindowEx(WindowId, WindowId, std::u16string_view) override { return 0; }
    // The callback is not called even once, as for an empty desktop.
    void enumWindows(const std::function<bool(WindowId)>&) override { }
    std::vector<WindowId> children(WindowId) override { return {}; }
    WindowId foregroundWindow() override { return 0; }
    WindowId desktopWindow() override { return 0; }
    WindowId shellWindow() override { return 0; }
    bool showWindow(WindowId, ShowCommand) override { return false; }
    bool setWindowPos(WindowId, WindowId, Point, Size, std::uint32_t) override { return false; }
    WindowId setParent(WindowId, WindowId) override { return 0; }
    bool setWindowRegion(WindowId, const std::vector<Rect>&) override { return false; }
    std::vector<Rect> windowRegion(WindowId) override { return {}; }
    std::int64_t sendMessage(WindowId, std::uint32_t, std::uint64_t, std::int64_t) override { return 0; }
    // nullopt says that no reply came; sendMessage above has no such value and gives a plain 0.
    std::optional<std::int64_t> sendMessageTimeout(WindowId, std::uint32_t, std::uint64_t, std::int64_t,
                                                   std::uint32_t) override
    {
        return std::nullopt;
    }
    BitmapId loadBitmapFromFile(std::u16string_view, std::int32_t, std::int32_t) override { return 0; }
    // Nothing to free, since loadBitmapFromFile gives out no bitmap but 0.
    void deleteBitmap(BitmapId) override { }

private:
    std::string m_refused;
};

} // namespace host::platform::x11
