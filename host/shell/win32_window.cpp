#include "host/shell/win32_window.h"

#include "host/platform/host_windows.h"
#include "host/platform/registry.h"

namespace host {

using namespace platform;

Win32Window::Win32Window(HostWindowSystem& windows, Registry* registry, Win32WindowClassState& state)
    : m_windows(windows), m_registry(registry), m_state(state)
{
    ++m_state.liveObjects;
}

Win32Window::~Win32Window()
{
    --m_state.liveObjects;
    // Messages of a window whose object is being destroyed go to the default procedure.
    if (m_window) {
        m_windows.setWindowUserData(m_window, 0);
    }
    DestroyNativeWindow();
}

bool Win32Window::CreateTopLevel(std::u16string_view title, Point origin, Size size)
{
    DestroyNativeWindow();

    if (!m_state.classRegistered) {
        HostWindowClass windowClass;
        windowClass.name = std::u16string(kHostWindowClassName);
        windowClass.style = kCsHRedraw | kCsVRedraw;
        windowClass.arrowCursor = true;
        windowClass.iconResource = kAppIconResource;
        HostWindowSystem* windows = &m_windows;
        windowClass.proc = [windows](WindowId window, std::uint32_t message, std::uint64_t wParam,
                                     std::int64_t lParam) {
            return StaticWindowProc(*windows, window, message, wParam, lParam);
        };
        m_windows.registerClass(windowClass);
        m_state.classRegistered = true;
    }

    const double scale = static_cast<double>(m_windows.dpiNearestTo(origin)) / 96.0;
    const auto scaled = [scale](std::int32_t value) { return static_cast<std::int32_t>(value * scale); };
    const WindowId window =
        m_windows.createWindow(kHostWindowClassName, title, kWsOverlappedWindow, {scaled(origin.x), scaled(origin.y)},
                               {scaled(size.width), scaled(size.height)}, reinterpret_cast<std::intptr_t>(this));
    if (!window) {
        m_window = 0;
        return false;
    }
    m_window = window;
    if (!m_counted) {
        m_counted = true;
        ++m_state.liveWindows;
    }
    ApplyTitleBarTheme(m_window);
    return OnCreate();
}

void Win32Window::DestroyNativeWindow()
{
    OnWindowDestroy();
    if (m_window) {
        const WindowId window = m_window;
        m_window = 0;
        m_windows.destroyWindow(window);
    }
    forgetNativeWindow();
}

void Win32Window::forgetNativeWindow()
{
    if (m_counted) {
        m_counted = false;
        --m_state.liveWindows;
    }
    // A window in the middle of its destruction still holds the class; the outer call unregisters it then.
    if (m_state.liveWindows == 0 && m_state.classRegistered && m_windows.unregisterClass(kHostWindowClassName)) {
        m_state.classRegistered = false;
    }
}

Rect Win32Window::ClientRectangle()
{
    return m_window ? m_windows.clientRect(m_window).value_or(Rect{}) : Rect{};
}

void Win32Window::ShowNormal()
{
    if (m_window) {
        m_windows.showWindow(m_window, ShowCommand::ShowNormal);
    }
}

void Win32Window::EmbedContent(WindowId child)
{
    m_child = child;
    m_windows.setParent(child, m_window);
    m_windows.moveWindow(child, ClientRectangle(), true);
    m_windows.setFocus(child);
}

std::int64_t Win32Window::StaticWindowProc(HostWindowSystem& windows, WindowId window, std::uint32_t message,
                                           std::uint64_t wParam, std::int64_t lParam)
{
    if (message == kWmNcCreate) {
        auto* self = reinterpret_cast<Win32Window*>(static_cast<std::intptr_t>(lParam));
        windows.setWindowUserData(window, lParam);
        windows.enableNonClientDpiScaling(window);
        if (self) {
            self->m_window = window;
        }
        return windows.defWindowProc(window, message, wParam, lParam);
    }
    if (auto* self = reinterpret_cast<Win32Window*>(static_cast<std::intptr_t>(windows.windowUserData(window)))) {
        return self->HandleMessage(window, message, wParam, lParam);
    }
    return windows.defWindowProc(window, message, wParam, lParam);
}

std::int64_t Win32Window::HandleMessage(WindowId window, std::uint32_t message, std::uint64_t wParam,
                                        std::int64_t lParam)
{
    switch (message) {
    case kWmDestroy:
        m_window = 0;
        DestroyNativeWindow();
        if (m_quitOnDestroy) {
            m_windows.postQuitMessage(0);
        }
        return 0;
    case kWmSize:
        if (m_child) {
            m_windows.moveWindow(m_child, ClientRectangle(), true);
        }
        return 0;
    case kWmActivate:
        if (m_child) {
            m_windows.setFocus(m_child);
        }
        return 0;
    case kWmGetMinMaxInfo:
        if (auto* info = reinterpret_cast<MinMaxInfo*>(static_cast<std::intptr_t>(lParam))) {
            info->minTrackSize = {kMinimumTrackWidth, kMinimumTrackHeight};
        }
        return 0;
    case kWmDpiChanged:
        if (const auto* suggested = reinterpret_cast<const Rect*>(static_cast<std::intptr_t>(lParam))) {
            m_windows.setWindowRect(window, *suggested, kSwpNoZOrder | kSwpNoActivate);
        }
        return 0;
    case kWmDwmColorizationColorChanged:
        ApplyTitleBarTheme(window);
        return 0;
    default:
        return m_windows.defWindowProc(window, message, wParam, lParam);
    }
}

void Win32Window::ApplyTitleBarTheme(WindowId window)
{
    if (!m_registry) {
        return;
    }
    auto key = m_registry->openCurrentUser(kPersonalizeKey, Registry::Access::Read);
    if (!key) {
        return;
    }
    const auto lightTheme = key->getDword(u"AppsUseLightTheme");
    if (!lightTheme) {
        return;
    }
    m_windows.setDarkTitleBar(window, *lightTheme == 0);
}

} // namespace host
