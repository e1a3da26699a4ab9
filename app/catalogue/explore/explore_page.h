#pragma once

#include "catalogue/explore/wallpaper_grid.h"
#include "services/catalogue/collection_model.h"
#include "services/settings/app_localizations.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace app::frame {
class PageHeader;
class PageScrollBody;
} // namespace app::frame

namespace app::kit {
class TextLabel;
}

namespace app::catalogue {

class CategoryChip;
class CategoryWallpaperGrid;
class ExplorarPageController;
class ExploreSortTabs;
class MenuPill;
class SearchField;
class SearchTextController;
class WrapLayout;

// Page 1 of the shell: the online catalogue with its featured collections, category chips, sort tabs, media menu
// and the selected category's grid, or the search results while a search is on. All data lives in the explore
// controller; the page only keeps the search text and rebuilds from the controller's values, so the text and the
// scroll position survive page switches.
class ExplorePage : public QWidget {
    Q_OBJECT
public:
    static const services::LocalizedText kTitle;
    static const services::LocalizedText kSearchHint;
    static const services::LocalizedText kFeaturedHeading;
    static const services::LocalizedText kViewAllCategories;
    static const services::LocalizedText kTrendingBadge;
    static const services::LocalizedText kAllChip;
    static const services::LocalizedText kSortLatest;
    static const services::LocalizedText kSortPopularity;
    static const services::LocalizedText kTypeCaption;
    static const services::LocalizedText kAllMedia;
    static const services::LocalizedText kImage;
    static const services::LocalizedText kVideo;
    static const services::LocalizedText kNoResults;

    static constexpr int kLoadMoreDistance = 200;
    static constexpr int kMaxChips = 14;

    explicit ExplorePage(QWidget* parent = nullptr);

    [[nodiscard]] SearchField* searchField() const { return m_search; }
    [[nodiscard]] frame::PageScrollBody* body() const { return m_body; }
    [[nodiscard]] CategoryWallpaperGrid* categoryGrid() const { return m_categoryGrid.data(); }
    // The search results view while a search is on (null otherwise).
    [[nodiscard]] QWidget* searchContent() const { return m_searchContent; }
    [[nodiscard]] QList<CategoryChip*> chips() const { return m_chips; }
    // The category overflow pill (null with 14 categories or fewer) and the media-type pill.
    [[nodiscard]] MenuPill* overflowButton() const { return m_overflow; }
    [[nodiscard]] MenuPill* mediaButton() const { return m_media; }

signals:
    // The link under the featured heading and the featured tiles (explore_navigation.h opens their pages).
    void allCategoriesRequested();
    void collectionRequested(const services::CollectionModel& collection);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildContent();
    QWidget* buildBrowseContent();
    QWidget* buildSearchContent();
    void rebuildFeatured();
    void rebuildChips();
    // Moves the chips' and the overflow pill's selection without making them again (animated).
    void showSelectedCategory();
    void openOverflowMenu();
    void openMediaMenu();
    void rebuildMediaMenu();
    void rebuildCategoryGrid();
    void rebuildSearchResults();
    void retranslate();
    void checkLoadMore();
    void scheduleLoadMoreCheck();
    [[nodiscard]] int shownItemCount() const;

    ExplorarPageController& m_controller;
    // How many items were shown when short content last asked for more by itself (-1: not since shown).
    int m_autoLoadedAt = -1;
    SearchTextController* m_text = nullptr;
    frame::PageHeader* m_header = nullptr;
    SearchField* m_search = nullptr;
    frame::PageScrollBody* m_body = nullptr;

    // Browse content (null while searching).
    QPointer<QWidget> m_browse;
    kit::TextLabel* m_featuredHeading = nullptr;
    kit::TextLabel* m_viewAll = nullptr;
    QWidget* m_featured = nullptr;
    QWidget* m_chipRow = nullptr;
    WrapLayout* m_chipLayout = nullptr;
    QList<CategoryChip*> m_chips;
    MenuPill* m_overflow = nullptr;
    // The category names the chips were made for: a change of selection alone keeps them.
    QStringList m_chipNames;
    ExploreSortTabs* m_sortTabs = nullptr;
    MenuPill* m_media = nullptr;
    QVBoxLayout* m_gridSlot = nullptr;
    QPointer<CategoryWallpaperGrid> m_categoryGrid;

    // Search content (null while browsing).
    QPointer<QWidget> m_searchContent;
    QVBoxLayout* m_resultsSlot = nullptr;
};

} // namespace app::catalogue
