#pragma once

#include "catalogue/cards/wallpaper_card_grid.h"
#include "services/settings/app_localizations.h"
#include "ui/page_scroll_body.h"

#include <QPointer>
#include <QWidget>

class QStackedLayout;
class QVBoxLayout;

namespace app::frame {
class PageHeader;
class PageScrollBody;
} // namespace app::frame

namespace app::catalogue {

class EmptyStateView;
class FavoritesPageController;
class SearchField;
class WallpaperCardGrid;

// Page 3 of the shell: the signed-in user's favourites with a local search, the newest/oldest toggle and paging on
// scroll. It keeps nothing of its own and follows the favourites controller (loaded at sign-in, not here).
class FavoritesPage : public QWidget {
    Q_OBJECT
public:
    static const services::LocalizedText kTitle;
    static const services::LocalizedText kSubtitle;
    static const services::LocalizedText kSearchHint;
    static const services::LocalizedText kEmpty;
    static const services::LocalizedText kRetry;
    static const QString kErrorLine;
    static const QString kErrorHint;
    static constexpr int kLoadMoreDistance = 200;

    enum class View { Error, Loading, Empty, Grid };

    explicit FavoritesPage(QWidget* parent = nullptr);

    [[nodiscard]] View view() const { return m_view; }
    [[nodiscard]] SearchField* searchField() const { return m_search; }
    [[nodiscard]] WallpaperCardGrid* grid() const { return m_grid.data(); }
    [[nodiscard]] frame::PageScrollBody* body() const { return m_body.data(); }
    [[nodiscard]] QWidget* retryButton() const { return m_retry; }
    // The skeleton row under the grid (shown while a page of favourites loads).
    [[nodiscard]] QWidget* loadingRow() const { return m_loadingRow.data(); }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void rebuildBody();
    void updateLoadingRow();
    void checkLoadMore();
    void scheduleLoadMoreCheck();
    void retranslate();

    FavoritesPageController& m_controller;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_errorView = nullptr;
    QWidget* m_retry = nullptr;
    QWidget* m_main = nullptr;
    frame::PageHeader* m_header = nullptr;
    SearchField* m_search = nullptr;
    QVBoxLayout* m_bodySlot = nullptr;
    QPointer<QWidget> m_bodyContent;
    QPointer<frame::PageScrollBody> m_body;
    QPointer<WallpaperCardGrid> m_grid;
    QPointer<QWidget> m_loadingRow;
    QPointer<EmptyStateView> m_empty;
    View m_view = View::Empty;
};

} // namespace app::catalogue
