#include "host/shell/host_window.h"

#include "engine/api/plugins/plugin_names.h"
#include "host/host_context.h"
#include "host/platform/host_windows.h"
#include "host/platform/process_services.h"
#include "host/platform/shell_platform.h"
#include "host/shell/engine_view.h"
#include "host/shell/leave_desktop.h"
#include "host/shell/wallpaper_channel.h"
#include "host/shell/wallpaper_engines.h"

namespace host {

using namespace platform;

HostWindow::HostWindow(HostContext& context, ShellPlatform& shell, WallpaperEngines& engines, EngineViewFactory& views,
                       Win32WindowClassState& classState, engine::EngineProject project)
    : Win32Window(*shell.windows, context.platform.registry, classState), m_context(context), m_shell(shell),
      m_engines(engines), m_views(views), m_project(std::move(project))
{ }

HostWindow::~HostWindow()
{
    m_engines.video().StopResourceMonitor();
    RemoveTrayIcon();
    m_channel.reset();
    m_viewController.reset();
    if (m_trimThread.joinable()) {
        m_trimThread.join();
    }
}

bool HostWindow::OnCreate()
{
    if (!Win32Window::OnCreate()) {
        return false;
    }

    const Rect frame = ClientRectangle();
    m_viewController.reset();
    m_viewController = m_views.create(frame.width(), frame.height(), m_project);
    if (!m_viewController || !m_viewController->hasEngine() || !m_viewController->hasView()) {
        return false;
    }

    RegisterNativePlugins(*m_viewController);
    m_engines.video().StartResourceMonitor();
    m_channel = RegisterWallpaperChannel(m_viewController->messenger(), m_engines, *m_context.platform.registry,
                                         *m_shell.startup);
    EmbedContent(m_viewController->viewWindow());
    m_viewController->onNextFrame([this] { ShowAndAddTrayIcon(); });
    m_viewController->forceRedraw();
    return true;
}

void HostWindow::RegisterNativePlugins(EngineView& view)
{
    for (const auto name : engine::kNativePluginNames) {
        view.registerPlugin(name);
    }
}

void HostWindow::ShowAndAddTrayIcon()
{
    ShowNormal();
    if (m_trayAdded || !NativeHandle()) {
        return;
    }
    m_tray = {};
    m_tray.window = NativeHandle();
    m_tray.id = kTrayIconId;
    m_tray.flags = kNifMessage | kNifIcon | kNifTip;
    m_tray.callbackMessage = kTrayCallbackMessage;
    m_tray.iconResource = kAppIconResource;
    m_tray.tip = std::u16string(kTrayTip.substr(0, 127));
    m_trayAdded = m_shell.tray->addIcon(m_tray);
}

std::int64_t HostWindow::HandleMessage(WindowId window, std::uint32_t message, std::uint64_t wParam,
                                       std::int64_t lParam)
{
    if (message == kWmClose) {
        // Hidden, the window comes back through the tray icon; while no notification area shows the icon, a
        // hidden window could not be reached at all, so it is only minimised.
        const bool trayReachable = m_trayAdded && m_shell.tray->iconShown(m_tray.window, m_tray.id);
        windows().showWindow(window, trayReachable ? ShowCommand::Hide : ShowCommand::Minimize);
        // What the hidden pages let go of (decoded pictures) goes back to the system, not to the allocator.
        if (auto* process = m_context.platform.process) {
            process->releaseFreedMemory();
        }
        windows().setTimer(window, kTrayTrimTimer, kTrayTrimDelayMs);
        return 0;
    }
    if (message == kLeaveProgramMessage) {
        ExitFromTray();
        return 0;
    }
    if (message == kTrayCallbackMessage) {
        switch (static_cast<std::uint32_t>(lParam) & 0xFFFFu) {
        case kWmLButtonDblClk:
            BringToFront();
            break;
        case kWmRButtonUp:
            ShowTrayMenu();
            break;
        default:
            break;
        }
        return 0;
    }
    if (m_viewController) {
        if (const auto handled = m_viewController->handleTopLevelWindowMessage(message, wParam, lParam)) {
            return *handled;
        }
    }
    switch (message) {
    case kWmFontChange:
        if (m_viewController) {
            m_viewController->reloadSystemFonts();
        }
        break;
    case kWmDisplayChange:
        // Setting the timer again restarts it: a burst of changes gives one tick after the last of them.
        windows().setTimer(window, kDisplayChangeTimer, kDisplayChangeDelayMs);
        return 0;
    case kWmTimer:
        if (wParam == kDisplayChangeTimer) {
            windows().killTimer(window, kDisplayChangeTimer);
            // The module re-sends nothing when only a rectangle changed; the render windows follow by themselves.
            m_engines.video().FitRenderWindowsToMonitors();
            if (m_channel) {
                m_channel->invoke(engine::wallpaper_channel::method::kOnDisplayChanged, true);
            }
            return 0;
        }
        if (wParam == kTrayTrimTimer) {
            windows().killTimer(window, kTrayTrimTimer);
            if (!windows().isVisible(window) || windows().isIconic(window)) {
                TrimHiddenWorkingSet();
            }
            return 0;
        }
        break;
    default:
        break;
    }
    return Win32Window::HandleMessage(window, message, wParam, lParam);
}

void HostWindow::TrimHiddenWorkingSet()
{
    auto* process = m_context.platform.process;
    if (!process) {
        return;
    }
    // The pages the window's code and data took leave the resident set while nobody sees them; they are read
    // again when it shows. A trim walks every mapping: a thread of its own keeps that off the UI thread (without
    // one, none is done).
    if (m_trimThread.joinable()) {
        m_trimThread.join();
    }
    process->startThread([process] { process->trimWorkingSet(); }, m_trimThread);
}

void HostWindow::BringToFront()
{
    const WindowId window = NativeHandle();
    if (!window) {
        return;
    }
    windows().showWindow(window, ShowCommand::Show);
    windows().showWindow(window, ShowCommand::Restore);
    windows().setForegroundWindow(window);
}

void HostWindow::ShowTrayMenu()
{
    const WindowId window = NativeHandle();
    if (!window) {
        return;
    }
    PopupMenu menu;
    menu.items = {{kMenuOpenId, u"Abrir", false}, {0, {}, true}, {kMenuExitId, u"Sair", false}};
    menu.defaultItem = kMenuOpenId;
    windows().setForegroundWindow(window);
    const Point at = m_shell.tray->cursorPos();
    const std::uint32_t chosen =
        m_shell.tray->trackPopupMenu(menu, kTpmReturnCmd | kTpmNoNotify | kTpmRightButton, at, window);
    if (chosen == kMenuOpenId) {
        BringToFront();
    } else if (chosen == kMenuExitId) {
        ExitFromTray();
    }
}

void HostWindow::ExitFromTray()
{
    LeaveDesktop(m_engines);
    RemoveTrayIcon();
    windows().postQuitMessage(0);
}

void HostWindow::RemoveTrayIcon()
{
    if (!m_trayAdded) {
        return;
    }
    m_shell.tray->deleteIcon(m_tray.window, m_tray.id);
    m_trayAdded = false;
}

void HostWindow::OnWindowDestroy()
{
    RemoveTrayIcon();
    m_viewController.reset();
}

} // namespace host
