#pragma once

#include "catalogue/explore/explore_page_states.h"
#include "kit/core/observable.h"
#include "kit/core/singleton.h"
#include "services/catalogue/collection_model.h"
#include "services/catalogue/model_enums.h"
#include "services/catalogue/tag_model.h"
#include "services/catalogue/wallpaper_model.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace app::catalogue {

// What the explore page shows of the online catalogue: the categories ("All", then up to 500 tags), the
// collections of the featured block, the media types on offer, the selected category, sort and media filter, one
// paging state per category (40 wallpapers a page) and a free-text search with its own paging.
//
// A request overtaken by a sort or filter change, a refresh or a newer search is dropped when it lands, so the
// newest query always wins. Loading flags are cleared whatever a request ends with. Lives for the whole run, not
// reset when the user changes. UI thread only.
class ExplorarPageController : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 40;
    static constexpr int kTagPageSize = 100;
    static constexpr int kMaxTags = 500;
    static constexpr std::chrono::milliseconds kSearchDebounce{400};

    static ExplorarPageController& instance();

    [[nodiscard]] const kit::Observable<int>& selectedCategory() const { return m_selectedCategory; }
    [[nodiscard]] const kit::Observable<bool>& searchActive() const { return m_searchActive; }
    [[nodiscard]] const kit::Observable<services::MediaTypeFilter>& mediaFilter() const { return m_mediaFilter; }
    [[nodiscard]] const kit::Observable<services::ExploreSort>& sort() const { return m_sort; }
    // In the order all, image, video; the page hides its media menu while it holds only all.
    [[nodiscard]] const kit::Observable<std::vector<services::MediaTypeFilter>>& availableTypes() const
    {
        return m_availableTypes;
    }
    // Entry 0 is always "All" (no tag).
    [[nodiscard]] const kit::Observable<std::vector<std::optional<services::TagModel>>>& categories() const
    {
        return m_categories;
    }
    [[nodiscard]] const kit::Observable<std::vector<services::CollectionModel>>& collections() const
    {
        return m_collections;
    }
    // The first load (or a refresh) is running.
    [[nodiscard]] const kit::Observable<bool>& loading() const { return m_loading; }
    [[nodiscard]] const ExploreSearchState& searchState() const { return *m_search; }
    [[nodiscard]] bool loaded() const { return m_loaded; }

    // Media types, categories, collections and the All page; once, until it fails or finds nothing.
    QCoro::Task<> load();
    // Drops the wallpaper cache and every page, then loads again without answers from the response cache; the
    // selected category's first page is fetched again too.
    QCoro::Task<> refresh();
    // Loads again only when the first load produced nothing.
    QCoro::Task<> ensureLoaded();
    // The first page of a category (when it has none yet), or with `append` the next one.
    QCoro::Task<> loadCategoryPage(int index, bool append = false);
    QCoro::Task<> selectCategory(int index);
    // Both clear every page and start the selected one (a filter change re-runs a showing search instead).
    void setSort(services::ExploreSort sort);
    void setMediaFilter(services::MediaTypeFilter filter);
    // A search for non-blank text (sent as typed), or the end of search mode.
    QCoro::Task<> search(QString text);
    QCoro::Task<> loadMoreSearch();
    // The next page of whatever is showing.
    QCoro::Task<> loadMore();
    [[nodiscard]] bool canLoadMore() const;
    // The paging state of a category id (no id: All); every id in categories() has one.
    [[nodiscard]] const CategoryPageState& pageStateFor(const std::optional<QString>& categoryId) const;
    [[nodiscard]] std::vector<services::WallpaperModel>
    filterByMediaType(const std::vector<services::WallpaperModel>& wallpapers) const;

    // The explore page's search field: non-blank text is searched once it has stood for kSearchDebounce on the
    // kit's clock (each change restarts the wait); blank text ends the search at once and makes sure the
    // catalogue is loaded.
    QCoro::Task<> searchTextChanged(QString text);

private:
    friend ExplorarPageController& app::kit::singleton<ExplorarPageController>();
    ExplorarPageController();

    QCoro::Task<> loadMediaTypes();
    QCoro::Task<> loadCategories();
    QCoro::Task<> loadCollections();
    // loadCategoryPage that raises what went wrong (the first load needs to know).
    QCoro::Task<> fetchCategoryPage(int index, bool append);
    CategoryPageState& pageState(const std::optional<QString>& categoryId);
    [[nodiscard]] int clampedIndex(int index) const;
    void resetAllPages();
    // Fetches the selected category's first page when it shows none and none is on its way.
    void startSelectedPageIfEmpty();

    kit::Observable<int> m_selectedCategory{0};
    kit::Observable<bool> m_searchActive{false};
    kit::Observable<services::MediaTypeFilter> m_mediaFilter{services::MediaTypeFilter::all};
    kit::Observable<services::ExploreSort> m_sort{services::ExploreSort::newest};
    kit::Observable<std::vector<services::MediaTypeFilter>> m_availableTypes{{services::MediaTypeFilter::all}};
    kit::Observable<std::vector<std::optional<services::TagModel>>> m_categories{{std::nullopt}};
    kit::Observable<std::vector<services::CollectionModel>> m_collections;
    kit::Observable<bool> m_loading{true};
    std::map<std::optional<QString>, std::unique_ptr<CategoryPageState>> m_pages;
    std::unique_ptr<ExploreSearchState> m_search;
    bool m_loaded = false;
    // While a refresh loads, answers come from the server, not from the response cache.
    bool m_bypassCache = false;
    quint64 m_debounceGeneration = 0;
};

} // namespace app::catalogue
