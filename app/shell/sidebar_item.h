#pragma once

#include <QString>

namespace app::frame {

// One entry of the sidebar: the page it selects, its glyph (a Material Icons character), its label and whether
// it shows the badge dot (the Update item only).
struct SidebarItem {
    int index = 0;
    QString icon;
    QString label;
    bool badge = false;
};

} // namespace app::frame
