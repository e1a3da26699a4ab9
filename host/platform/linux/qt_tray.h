#pragma once

#include <QObject>
#include <QSystemTrayIcon>

#include <map>
#include <memory>

#include "host/platform/tray.h"

namespace host::platform::linux_desktop {

class QtHostWindows;

// The notification area through QSystemTrayIcon: a double click, a right click (the context request) and a
// single left click reach the icon's window as its callback message; popup menus are QMenus run at a point.
// When the desktop has no notification area yet, the icon is kept and Qt shows it as soon as one appears. An
// icon asked for while its window is being shown is made once the window's first frame is on the screen.
class QtTray final : public TrayServices {
public:
    explicit QtTray(QtHostWindows& windows) : m_windows(windows) { }
    ~QtTray() override;

    bool addIcon(const TrayIconData& icon) override;
    bool deleteIcon(WindowId window, std::uint32_t id) override;
    bool iconShown(WindowId window, std::uint32_t id) override;
    Point cursorPos() override;
    std::uint32_t trackPopupMenu(const PopupMenu& menu, std::uint32_t flags, Point at, WindowId owner) override;

    static constexpr const char* kIconObjectName = "dusklaneTrayIcon";
    static constexpr const char* kMenuObjectName = "dusklaneTrayMenu";

private:
    using Key = std::pair<WindowId, std::uint32_t>;
    QSystemTrayIcon* makeIcon(const TrayIconData& data);

    QtHostWindows& m_windows;
    // Owned here; parented to the application object so that it can be found by name. Null while the icon waits
    // for its window's first frame.
    std::map<Key, QSystemTrayIcon*> m_icons;
    QObject m_context; // the icons still waiting for a frame go with the tray
};

} // namespace host::platform::linux_desktop
