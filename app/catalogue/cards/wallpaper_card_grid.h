#pragma once

#include "catalogue/cards/wallpaper_card.h"
#include "kit/widgets/virtual_grid.h"
#include "services/catalogue/wallpaper_model.h"

#include <functional>
#include <vector>

namespace app::catalogue {

// The shared grid of wallpaper cards (cells at most 280 wide, 24 between columns, 16 between rows, width to height
// 1.2) on the kit's virtual grid: cards exist only for the rows near the view and are reused, and each card hears
// its visible fraction from the grid. The page gives the card configuration and what a click, a long press and a
// right click do with the card's wallpaper.
class WallpaperCardGrid : public kit::VirtualGrid {
    Q_OBJECT
public:
    using CardAction = std::function<void(const services::WallpaperModel& wallpaper, WallpaperCard& card)>;

    // With the hover lift on, the grid starts with this much room above its first row (the padding's top comes
    // after it): a page places such a grid this much closer to what is above it.
    static constexpr int kLiftRoom = WallpaperCard::kLiftPx;

    explicit WallpaperCardGrid(WallpaperCardOptions options, QMargins padding = {}, QWidget* parent = nullptr);

    void setItems(std::vector<services::WallpaperModel> items);
    [[nodiscard]] const std::vector<services::WallpaperModel>& items() const { return m_items; }

    void setOnTap(CardAction action) { m_onTap = std::move(action); }
    // Without one, a long press runs the tap action.
    void setOnLongPress(CardAction action);
    void setOnSecondaryTap(CardAction action);
    // Per wallpaper: whether its card shows the download veil (overrides the options' flag); refresh() re-asks.
    void setDownloadBadgeRule(std::function<bool(const services::WallpaperModel&)> rule);
    void setOverlay(WallpaperCard::OverlayFactory factory) { m_overlay = std::move(factory); }
    // Binds every shown card again (a rule's answer changed).
    void refresh() { rebindAll(); }

    [[nodiscard]] WallpaperCard* cardAt(int index) const;

private:
    QWidget* makeCard(QWidget* parent);
    void bindCard(QWidget* cell, int index);

    WallpaperCardOptions m_options;
    std::vector<services::WallpaperModel> m_items;
    CardAction m_onTap;
    CardAction m_onLongPress;
    CardAction m_onSecondaryTap;
    std::function<bool(const services::WallpaperModel&)> m_downloadRule;
    WallpaperCard::OverlayFactory m_overlay;
};

} // namespace app::catalogue
