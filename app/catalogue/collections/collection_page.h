#pragma once

#include "kit/core/observable.h"
#include "services/catalogue/collection_model.h"
#include "services/catalogue/tag_model.h"
#include "services/catalogue/wallpaper_model.h"
#include "services/settings/app_localizations.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

namespace app::frame {
class PageHeader;
class PageScrollBody;
} // namespace app::frame

namespace app::catalogue {

class EmptyStateView;
class PageBackButton;
class SearchField;
class SkeletonGrid;
class WallpaperCardGrid;

// What a collection page lists, in this declared order.
enum class CollectionMode { byTag, byCollection, byMostDownloaded };

// The inputs of a collection page: its title, what it lists and how much.
struct CollectionPageInputs {
    QString title;
    CollectionMode mode = CollectionMode::byCollection;
    std::optional<services::TagModel> tag; // byTag
    std::optional<QString> collectionId;   // byCollection
    int limit = 0;                         // byMostDownloaded: 10

    // The page a click on a collection opens: the most downloaded (10, no paging), a tag page for a collection
    // with a tag slug (the slug as the tag's id, its title as the name), else the collection's own wallpapers.
    [[nodiscard]] static CollectionPageInputs forCollection(const services::CollectionModel& collection);
};

// A sub-page over the explore page: the wallpapers of one collection, of one tag (40 at a time, the next page
// when the view comes within 300 px of the end) or the most downloaded, with a local filter on the titles. It
// loads once when made; a load that ends after the page was closed changes nothing.
class CollectionPage : public QWidget {
    Q_OBJECT
public:
    static const services::LocalizedText kSearchHint;
    static const services::LocalizedText kEmptyTitle;
    static const services::LocalizedText kEmptySubtitle;

    static constexpr int kLoadMoreDistance = 300;
    static constexpr int kSearchWidth = 260;
    static constexpr int kMostDownloadedLimit = 10;

    enum class View { Loading, Empty, Grid };

    explicit CollectionPage(CollectionPageInputs inputs, QWidget* parent = nullptr);

    [[nodiscard]] const CollectionPageInputs& inputs() const { return m_inputs; }
    [[nodiscard]] const kit::Observable<bool>& initialLoading() const { return m_initialLoading; }
    [[nodiscard]] const kit::Observable<bool>& loadingMore() const { return m_loadingMore; }
    [[nodiscard]] const kit::Observable<std::vector<services::WallpaperModel>>& visibleItems() const
    {
        return m_visibleItems;
    }
    [[nodiscard]] const std::vector<services::WallpaperModel>& allItems() const { return m_allItems; }
    [[nodiscard]] const QString& query() const { return m_query; }
    [[nodiscard]] int offset() const { return m_offset; }
    [[nodiscard]] bool hasMore() const { return m_hasMore; }

    [[nodiscard]] View view() const { return m_view; }
    [[nodiscard]] bool showsLoadingMoreRow() const;
    [[nodiscard]] frame::PageHeader* header() const { return m_header; }
    [[nodiscard]] PageBackButton* backButton() const { return m_back; }
    [[nodiscard]] SearchField* searchField() const { return m_search; }
    [[nodiscard]] frame::PageScrollBody* body() const { return m_body; }
    [[nodiscard]] WallpaperCardGrid* grid() const { return m_grid; }
    [[nodiscard]] EmptyStateView* emptyView() const { return m_empty; }

    // The search field's handler: shows the loaded wallpapers whose title holds the text (any case).
    void filter(const QString& text);
    // The next tag page, when there is one and nothing else is loading or filtering.
    QCoro::Task<> loadMore();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<> load();
    void publishVisible();
    void updateView();
    void retranslate();
    void checkLoadMore();
    // Content shorter than the view never scrolls: after layout the load-more rule runs once by itself.
    void scheduleShortContentCheck();

    CollectionPageInputs m_inputs;
    kit::Observable<bool> m_initialLoading{true};
    kit::Observable<bool> m_loadingMore{false};
    kit::Observable<std::vector<services::WallpaperModel>> m_visibleItems;
    std::vector<services::WallpaperModel> m_allItems;
    QString m_query;
    int m_offset = 0;
    bool m_hasMore = true;
    bool m_checkPending = false;

    View m_view = View::Loading;
    frame::PageHeader* m_header = nullptr;
    PageBackButton* m_back = nullptr;
    SearchField* m_search = nullptr;
    frame::PageScrollBody* m_body = nullptr;
    SkeletonGrid* m_loading = nullptr;
    QWidget* m_emptyHolder = nullptr;
    EmptyStateView* m_empty = nullptr;
    WallpaperCardGrid* m_grid = nullptr;
    SkeletonGrid* m_moreRow = nullptr;
};

} // namespace app::catalogue
