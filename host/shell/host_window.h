#pragma once

#include <cstdint>
#include <memory>
#include <thread>

#include "engine/engine_project.h"
#include "host/platform/tray.h"
#include "host/shell/win32_window.h"

namespace host {

struct HostContext;
class EngineView;
class EngineViewFactory;
class WallpaperChannel;
class WallpaperEngines;

namespace platform {
struct ShellPlatform;
}

inline constexpr std::uint32_t kTrayCallbackMessage = 0x8001u; // WM_APP + 1
// Posted to the main window when the session ends the program (a termination signal): it leaves as "Sair" does.
inline constexpr std::uint32_t kLeaveProgramMessage = 0x8002u; // WM_APP + 2
inline constexpr std::uint32_t kTrayIconId = 1;
inline constexpr std::uint32_t kMenuOpenId = 1001;
inline constexpr std::uint32_t kMenuExitId = 1002;
inline constexpr std::uint64_t kDisplayChangeTimer = 9001;
inline constexpr std::uint32_t kDisplayChangeDelayMs = 500;
// After the window went to the tray: once what the hide set off has run, the process's working set is trimmed.
inline constexpr std::uint64_t kTrayTrimTimer = 9002;
inline constexpr std::uint32_t kTrayTrimDelayMs = 2000;
inline constexpr std::u16string_view kTrayTip = u"Dusklane";

// The main window: hosts the UI engine's view as its whole client area, hides to the notification area when
// closed, offers "Abrir" and "Sair" there, and turns display changes into one "onDisplayChanged" call.
class HostWindow : public Win32Window {
public:
    HostWindow(HostContext& context, platform::ShellPlatform& shell, WallpaperEngines& engines,
               EngineViewFactory& views, Win32WindowClassState& classState, engine::EngineProject project);
    ~HostWindow() override;

    // Shows the window and adds the tray icon; run once, after the UI engine has drawn its first frame.
    void ShowAndAddTrayIcon();

    [[nodiscard]] bool trayAdded() const { return m_trayAdded; }
    [[nodiscard]] WallpaperChannel* channel() const { return m_channel.get(); }
    [[nodiscard]] EngineView* viewController() const { return m_viewController.get(); }

protected:
    std::int64_t HandleMessage(platform::WindowId window, std::uint32_t message, std::uint64_t wParam,
                               std::int64_t lParam) override;
    bool OnCreate() override;
    void OnWindowDestroy() override;

private:
    void RegisterNativePlugins(EngineView& view);
    void ShowTrayMenu();
    void ExitFromTray();
    void BringToFront();
    void RemoveTrayIcon();
    void TrimHiddenWorkingSet();

    HostContext& m_context;
    platform::ShellPlatform& m_shell;
    WallpaperEngines& m_engines;
    EngineViewFactory& m_views;
    engine::EngineProject m_project;
    std::unique_ptr<EngineView> m_viewController;
    std::unique_ptr<WallpaperChannel> m_channel;
    platform::TrayIconData m_tray;
    bool m_trayAdded = false;
    std::thread m_trimThread; // the last trim, off the UI thread
};

} // namespace host
