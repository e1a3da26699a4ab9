#pragma once

#include "services/catalogue/wallpaper_model.h"
#include "shell/page_stack.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace app::frame {

// What the shell hands to the mini window: the list to show (absent: the whole library) and its exit action.
struct MiniModeRequest {
    std::optional<std::vector<services::WallpaperModel>> playlist;
    std::function<void()> onExpand;
};

// How the shell makes what it shows: one factory per page index (0..8), the mini window, the mini-mode button and
// the playlist taken from the favourites page. Tests give counting factories; the module gives the real pages.
struct ShellPages {
    std::vector<PageStack::PageFactory> pages;
    std::function<QWidget*(MiniModeRequest)> miniMode;
    std::function<QWidget*(std::function<void()> onEnter)> miniModeButton;
    // The shown favourites that are installed, in their order.
    std::function<std::vector<services::WallpaperModel>()> installedVisibleFavorites;
};

// The real pages of the module.
[[nodiscard]] ShellPages defaultShellPages();

} // namespace app::frame
