#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/platform/geometry.h"
#include "host/platform/window_id.h"

namespace host::platform {

inline constexpr std::uint32_t kNifMessage = 0x1u;
inline constexpr std::uint32_t kNifIcon = 0x2u;
inline constexpr std::uint32_t kNifTip = 0x4u;

inline constexpr std::uint32_t kTpmRightButton = 0x0002u;
inline constexpr std::uint32_t kTpmNoNotify = 0x0080u;
inline constexpr std::uint32_t kTpmReturnCmd = 0x0100u;

// One icon in the notification area (NOTIFYICONDATAW, the fields the host uses).
struct TrayIconData {
    WindowId window = 0;
    std::uint32_t id = 0;
    std::uint32_t flags = 0;
    std::uint32_t callbackMessage = 0; // posted to window, lParam's low word = the mouse message
    int iconResource = 0;
    std::u16string tip; // at most 127 characters and a terminator
};

// A popup menu (CreatePopupMenu, InsertMenuW, SetMenuDefaultItem).
struct PopupMenuItem {
    std::uint32_t id = 0; // 0 for a separator
    std::u16string text;
    bool separator = false;
};
struct PopupMenu {
    std::vector<PopupMenuItem> items;
    std::uint32_t defaultItem = 0;
};

// The notification area and popup menus. Platform thread only.
class TrayServices {
public:
    virtual ~TrayServices() = default;

    virtual bool addIcon(const TrayIconData& icon) = 0;             // Shell_NotifyIconW(NIM_ADD)
    virtual bool deleteIcon(WindowId window, std::uint32_t id) = 0; // Shell_NotifyIconW(NIM_DELETE)
    // The icon is added and a notification area shows it now (false while the desktop has none; an added icon
    // appears once one does).
    [[nodiscard]] virtual bool iconShown(WindowId window, std::uint32_t id) = 0;
    [[nodiscard]] virtual Point cursorPos() = 0; // GetCursorPos
    // TrackPopupMenu: shows the menu at a point and, with kTpmReturnCmd, gives the chosen item's id (0: none).
    virtual std::uint32_t trackPopupMenu(const PopupMenu& menu, std::uint32_t flags, Point at, WindowId owner) = 0;
};

} // namespace host::platform
