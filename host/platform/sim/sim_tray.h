#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <vector>

#include "host/platform/tray.h"

namespace host::platform::sim {

class SimHostWindows;

// The notification area and popup menus of the simulated desktop. A popup menu returns the next choice a test
// scripted (0, nothing chosen, when none is left) and is recorded. Platform thread only.
class SimTray final : public TrayServices {
public:
    explicit SimTray(SimHostWindows& windows) : m_windows(windows) { }

    bool addIcon(const TrayIconData& icon) override;
    bool deleteIcon(WindowId window, std::uint32_t id) override;
    bool iconShown(WindowId window, std::uint32_t id) override
    {
        return m_areaPresent && m_icons.count({window, id}) > 0;
    }
    Point cursorPos() override { return m_cursor; }
    std::uint32_t trackPopupMenu(const PopupMenu& menu, std::uint32_t flags, Point at, WindowId owner) override;

    // ---- test API ----
    void setAddFails(bool fails) { m_addFails = fails; }
    // Whether the desktop has a notification area (icons are kept either way and shown once it has one).
    void setAreaPresent(bool present) { m_areaPresent = present; }
    void setCursorPos(Point point) { m_cursor = point; }
    void chooseInNextMenu(std::uint32_t id) { m_choices.push_back(id); }
    // A mouse message on an icon: its callback message is posted to its window (lParam's low word).
    bool click(WindowId window, std::uint32_t id, std::uint32_t mouseMessage);

    [[nodiscard]] std::vector<TrayIconData> icons() const;
    [[nodiscard]] int deletions() const { return m_deletions; }
    struct ShownMenu {
        PopupMenu menu;
        std::uint32_t flags = 0;
        Point at;
        WindowId owner = 0;
        WindowId foregroundWhenShown = 0;
    };
    [[nodiscard]] const std::vector<ShownMenu>& shownMenus() const { return m_shown; }

private:
    SimHostWindows& m_windows;
    std::map<std::pair<WindowId, std::uint32_t>, TrayIconData> m_icons;
    std::deque<std::uint32_t> m_choices;
    std::vector<ShownMenu> m_shown;
    Point m_cursor{1800, 1060};
    bool m_addFails = false;
    bool m_areaPresent = true;
    int m_deletions = 0;
};

} // namespace host::platform::sim
