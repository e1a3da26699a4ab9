#pragma once

#include "catalogue/cards/wallpaper_card_grid.h"
#include "kit/core/observable.h"
#include "services/catalogue/model_enums.h"
#include "services/catalogue/wallpaper_model.h"

#include <QWidget>

#include <vector>

namespace app::kit {
class TextLabel;
}

namespace app::catalogue {

class CategoryPageState;
class ExplorarPageController;
class SkeletonGrid;

// The explore page's grid of catalogue cards: the items that pass the media filter, or "No wallpapers in this
// category yet." when none does. A click on a card opens its details dialog. Follows the filter and the language.
class WallpaperGrid : public QWidget {
    Q_OBJECT
public:
    static const services::LocalizedText kEmptyText;

    WallpaperGrid(std::vector<services::WallpaperModel> items,
                  const kit::Observable<services::MediaTypeFilter>& mediaFilter, ExplorarPageController& controller,
                  QWidget* parent = nullptr);

    void setItems(std::vector<services::WallpaperModel> items);
    [[nodiscard]] const std::vector<services::WallpaperModel>& shownItems() const { return m_cards->items(); }
    [[nodiscard]] bool showsEmptyText() const;
    [[nodiscard]] WallpaperCardGrid* cards() const { return m_cards; }
    [[nodiscard]] kit::TextLabel* emptyLabel() const { return m_empty; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    std::vector<services::WallpaperModel> m_items;
    const kit::Observable<services::MediaTypeFilter>& m_filter;
    ExplorarPageController& m_controller;
    WallpaperCardGrid* m_cards = nullptr;
    kit::TextLabel* m_empty = nullptr;
};

// One explore category: the loading grid while its first page loads, "No wallpapers available right now." when it
// has nothing, else its WallpaperGrid, followed by a row of 8 skeleton cards while the next page loads.
class CategoryWallpaperGrid : public QWidget {
    Q_OBJECT
public:
    static const services::LocalizedText kEmptyText;

    enum class View { Loading, Empty, Grid };

    CategoryWallpaperGrid(const CategoryPageState& page, const kit::Observable<services::MediaTypeFilter>& mediaFilter,
                          ExplorarPageController& controller, QWidget* parent = nullptr);

    [[nodiscard]] View view() const { return m_view; }
    [[nodiscard]] bool showsLoadingMoreRow() const;
    [[nodiscard]] WallpaperGrid* grid() const { return m_grid; }

private:
    void rebuild();

    const CategoryPageState& m_page;
    View m_view = View::Loading;
    SkeletonGrid* m_loading = nullptr;
    QWidget* m_empty = nullptr;
    WallpaperGrid* m_grid = nullptr;
    QWidget* m_moreRow = nullptr;
};

} // namespace app::catalogue
