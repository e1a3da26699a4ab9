#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/platform/geometry.h"
#include "host/platform/window_id.h"

namespace host::platform {
class HostWindowSystem;
class Registry;
} // namespace host::platform

namespace host {

inline constexpr std::u16string_view kHostWindowClassName = u"HOST_WIN32_WINDOW";
inline constexpr int kAppIconResource = 101;
inline constexpr std::int32_t kMinimumTrackWidth = 900;
inline constexpr std::int32_t kMinimumTrackHeight = 600;
inline constexpr std::u16string_view kPersonalizeKey =
    u"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// What the host's windows of one process share: how many native windows live and whether their class is
// registered. One per process (the start-up owns it), never a global.
struct Win32WindowClassState {
    int liveObjects = 0;
    int liveWindows = 0;
    bool classRegistered = false;
};

// A DPI-aware top-level window with a virtual message handler. Platform thread only.
class Win32Window {
public:
    Win32Window(platform::HostWindowSystem& windows, platform::Registry* registry, Win32WindowClassState& state);
    virtual ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Creates the window (not visible) at origin and size in logical pixels, both scaled by the DPI of the
    // monitor nearest to the origin; false when the window or OnCreate fails.
    bool CreateTopLevel(std::u16string_view title, platform::Point origin, platform::Size size);
    void DestroyNativeWindow();

    [[nodiscard]] platform::Rect ClientRectangle();
    [[nodiscard]] platform::WindowId NativeHandle() const { return m_window; }
    void ShowNormal();
    void SetQuitOnDestroy(bool quitOnDestroy) { m_quitOnDestroy = quitOnDestroy; }
    // The child fills the client area and takes the keyboard focus.
    void EmbedContent(platform::WindowId child);

    // The class's window procedure.
    static std::int64_t StaticWindowProc(platform::HostWindowSystem& windows, platform::WindowId window,
                                         std::uint32_t message, std::uint64_t wParam, std::int64_t lParam);

protected:
    virtual std::int64_t HandleMessage(platform::WindowId window, std::uint32_t message, std::uint64_t wParam,
                                       std::int64_t lParam);
    virtual bool OnCreate() { return true; }
    virtual void OnWindowDestroy() { }

    // The title bar follows the "AppsUseLightTheme" setting: dark when it is 0, untouched when it is missing.
    void ApplyTitleBarTheme(platform::WindowId window);

    [[nodiscard]] platform::HostWindowSystem& windows() { return m_windows; }

private:
    void forgetNativeWindow();

    platform::HostWindowSystem& m_windows;
    platform::Registry* m_registry;
    Win32WindowClassState& m_state;
    platform::WindowId m_window = 0;
    platform::WindowId m_child = 0;
    bool m_quitOnDestroy = false;
    bool m_counted = false; // this object's native window is counted in m_state.liveWindows
};

} // namespace host
