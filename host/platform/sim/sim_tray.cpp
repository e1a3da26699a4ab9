/*
 * Keeps tray icons in a map keyed by window and id, and answers popup menus from a queue of
 * scripted choices. A click on an icon becomes a callback message posted through the simulated
 * windows.
 */
#include "host/platform/sim/sim_tray.h"

#include "host/platform/sim/sim_host_windows.h"

namespace host::platform::sim {

bool SimTray::addIcon(const TrayIconData& icon)
{
    if (m_addFails || !m_windows.isWindow(icon.window)) {
        return false;
    }
    // emplace leaves an existing entry alone, so a second add of the same window and id returns
    // false and the first icon's data stays.
    return m_icons.emplace(std::pair{icon.window, icon.id}, icon).second;
}

bool SimTray::deleteIcon(WindowId window, std::uint32_t id)
{
    ++m_deletions;
    return m_icons.erase({window, id}) > 0;
}

std::uint32_t SimTray::trackPopupMenu(const PopupMenu& menu, std::uint32_t flags, Point at, WindowId owner)
{
    m_shown.push_back({menu, flags, at, owner, m_windows.foreground()});
    if (m_choices.empty()) {
        return 0;
    }
    const std::uint32_t choice = m_choices.front();
    m_choices.pop_front();
    // A choice counts if the menu offers it: id 7 returns 7 with kTpmReturnCmd and 1 without, and
    // an id the menu lacks returns 0.
    for (const auto& item : menu.items) {
        if (!item.separator && item.id == choice) {
            return (flags & kTpmReturnCmd) ? choice : 1;
        }
    }
    return 0;
}

bool SimTray::click(WindowId window, std::uint32_t id, std::uint32_t mouseMessage)
{
    const auto it = m_icons.find({window, id});
    if (it == m_icons.end() || !(it->second.flags & kNifMessage)) {
        return false;
    }
    return m_windows.postMessage({window, it->second.callbackMessage, id, static_cast<std::int64_t>(mouseMessage)});
}

std::vector<TrayIconData> SimTray::icons() const
{
    std::vector<TrayIconData> icons;
    for (const auto& [key, icon] : m_icons) {
        icons.push_back(icon);
    }
    return icons;
}

} // namespace host::platform::sim
