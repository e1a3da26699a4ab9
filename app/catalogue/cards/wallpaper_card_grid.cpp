/*
 * Feeds the shared virtual grid with wallpaper cards: the base class asks for cells through
 * makeCard() and fills them through bindCard(), which reads the record at the cell's index from
 * m_items. The visible share that the grid reports for a cell goes straight on to its card. Clicks
 * come back through the card to the page's actions, together with the record the card holds at
 * that moment. A new item list or a new badge rule binds the cards again, while the overlay
 * factory is read only when a card is made.
 */
#include "catalogue/cards/wallpaper_card_grid.h"

namespace app::catalogue {

namespace {
// Lifting cards reach above their rows by the lift, so at rest a card's picture is at its row's top.
kit::GridGeometry wallpaperGeometry(QMargins padding, bool hoverLift)
{
    kit::GridGeometry geometry;
    geometry.padding = padding;
    if (hoverLift) {
        // With a top padding of 10 and a lift of 8 the rows start at 18, and the overhang lets
        // each cell reach those 8 pixels back up.
        geometry.padding.setTop(padding.top() + WallpaperCardGrid::kLiftRoom);
        geometry.cellOverhangTop = WallpaperCardGrid::kLiftRoom;
    }
    return geometry;
}
} // namespace

WallpaperCardGrid::WallpaperCardGrid(WallpaperCardOptions options, QMargins padding, QWidget* parent)
    : kit::VirtualGrid(
          wallpaperGeometry(padding, options.hoverLift), [this](QWidget* p) { return makeCard(p); },
          [this](QWidget* cell, int index) { bindCard(cell, index); }, parent),
      m_options(std::move(options))
{
    setObjectName(QStringLiteral("WallpaperCardGrid"));
    connect(this, &kit::VirtualGrid::cellVisibilityChanged, this, [](QWidget* cell, int, double fraction) {
        static_cast<WallpaperCard*>(cell)->setVisibleFraction(fraction);
    });
}

void WallpaperCardGrid::setItems(std::vector<services::WallpaperModel> items)
{
    // The items must be in place before the count changes, because bindCard() reads them. The
    // rebind covers indexes that stay in range but now mean another record.
    m_items = std::move(items);
    setCount(static_cast<int>(m_items.size()));
    rebindAll();
}

void WallpaperCardGrid::setOnLongPress(CardAction action)
{
    m_onLongPress = std::move(action);
}

void WallpaperCardGrid::setOnSecondaryTap(CardAction action)
{
    m_onSecondaryTap = std::move(action);
}

void WallpaperCardGrid::setDownloadBadgeRule(std::function<bool(const services::WallpaperModel&)> rule)
{
    m_downloadRule = std::move(rule);
    rebindAll();
}

WallpaperCard* WallpaperCardGrid::cardAt(int index) const
{
    return static_cast<WallpaperCard*>(cellWidget(index));
}

QWidget* WallpaperCardGrid::makeCard(QWidget* parent)
{
    auto* card = new WallpaperCard(m_options, parent);
    // The actions are looked up at run time, so a card made before setOnTap still follows the page.
    card->setOnTap([this](WallpaperCard& c) {
        if (m_onTap) {
            m_onTap(c.wallpaper(), c);
        }
    });
    card->setOnLongPress([this](WallpaperCard& c) {
        if (m_onLongPress) {
            m_onLongPress(c.wallpaper(), c);
        } else if (m_onTap) {
            m_onTap(c.wallpaper(), c);
        }
    });
    card->setOnSecondaryTap([this](WallpaperCard& c) {
        if (m_onSecondaryTap) {
            m_onSecondaryTap(c.wallpaper(), c);
        }
    });
    if (m_overlay) {
        card->setOverlay(m_overlay);
    }
    return card;
}

void WallpaperCardGrid::bindCard(QWidget* cell, int index)
{
    if (index < 0 || index >= static_cast<int>(m_items.size())) {
        return;
    }
    auto* card = static_cast<WallpaperCard*>(cell);
    const auto& wallpaper = m_items[static_cast<std::size_t>(index)];
    // A rule, once set, decides alone; the options' flag counts only without one.
    card->setShowDownloadBadge(m_downloadRule ? m_downloadRule(wallpaper) : m_options.showDownloadBadge);
    card->setWallpaper(wallpaper);
}

} // namespace app::catalogue
