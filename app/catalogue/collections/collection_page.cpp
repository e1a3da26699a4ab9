/*
 * Builds the page for one collection, tag or most-downloaded list and keeps three stacked views
 * (skeletons, empty notice, card grid) in step with its loading state. Loaded wallpapers collect
 * in m_allItems, publishVisible() filters them by the query into m_visibleItems, and that
 * observable feeds the grid and updateView(). Tag lists grow page by page: scrolling near the end,
 * or content too short to scroll, leads through checkLoadMore() to loadMore(). Both coroutines
 * hold a liveness guard and test it after each wait before they touch the page again.
 */
#include "catalogue/collections/collection_page.h"

#include "catalogue/cards/skeleton_grid.h"
#include "catalogue/cards/wallpaper_card_grid.h"
#include "catalogue/cards/wallpaper_details_dialog.h"
#include "catalogue/collections/collection_navigation.h"
#include "catalogue/collections/page_back_button.h"
#include "catalogue/common/empty_state_view.h"
#include "catalogue/common/search_field.h"
#include "kit/core/failure.h"
#include "kit/core/liveness.h"
#include "kit/core/log.h"
#include "services/catalogue/collection_repository.h"
#include "services/catalogue/wallpaper_repository.h"
#include "ui/page_header.h"
#include "ui/page_scroll_body.h"
#include "ui/view_localizations.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <iterator>

namespace app::catalogue {

using services::WallpaperModel;
using services::WallpaperRepository;

const services::LocalizedText CollectionPage::kSearchHint{"Search Assets", "Buscar Arquivos", "Buscar Activos"};
const services::LocalizedText CollectionPage::kEmptyTitle{"Coming Soon", "Em breve", "Próximamente"};
const services::LocalizedText CollectionPage::kEmptySubtitle{"No wallpapers in this category yet.",
                                                             "Nenhum plano de fundo nesta categoria ainda.",
                                                             "No hay fondos de pantalla en esta categoría aún."};

namespace {
// Compared with the slug of a collection in forCollection(), where a match outranks a tag slug.
const QString kMostDownloadedSlug = QStringLiteral("most-downloaded");
// Serves both as the offset step and as the test for a full page, so the two cannot drift apart.
constexpr int kPageSize = WallpaperRepository::kPageSize;
} // namespace

// The order of the tests matters: a collection with the most-downloaded slug gets that mode even
// if it also carries a tag slug. An empty tag slug counts as none and falls through to the
// collection's id.
CollectionPageInputs CollectionPageInputs::forCollection(const services::CollectionModel& collection)
{
    CollectionPageInputs inputs;
    inputs.title = collection.title;
    if (collection.slug == kMostDownloadedSlug) {
        inputs.mode = CollectionMode::byMostDownloaded;
        inputs.limit = CollectionPage::kMostDownloadedLimit;
    } else if (collection.tagSlug && !collection.tagSlug->isEmpty()) {
        inputs.mode = CollectionMode::byTag;
        inputs.tag = services::TagModel{*collection.tagSlug, collection.title};
    } else {
        inputs.mode = CollectionMode::byCollection;
        inputs.collectionId = collection.id;
    }
    return inputs;
}

// The widgets come first, then the connections, then the first updateView() and load(). The load
// changes observables as it runs, so their handlers must already be connected and every widget
// they touch must exist.
CollectionPage::CollectionPage(CollectionPageInputs inputs, QWidget* parent)
    : QWidget(parent), m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("CollectionPage"));
    const auto strings = frame::viewLocalizations(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The callbacks handed to child widgets capture this guarded pointer, which turns null when
    // the page is destroyed, and do nothing from then on.
    QPointer<CollectionPage> self(this);
    m_back = new PageBackButton([self] {
        if (self) {
            closeCataloguePage(self);
        }
    });
    m_search = new SearchField(strings.text(kSearchHint), [self](const QString& text) {
        if (self) {
            self->filter(text);
        }
    });
    m_search->setHeaderWidth(kSearchWidth);
    m_header = new frame::PageHeader(
        {.title = m_inputs.title, .trailing = m_search, .leading = m_back, .padding = QMargins(0, 50, 40, 16)});
    column->addWidget(m_header);

    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("CollectionPageContent"));
    auto* list = new QVBoxLayout(content);
    // The card grid brings the room for its hover lift above its first row.
    list->setContentsMargins(0, 16 - WallpaperCardGrid::kLiftRoom, 0, 40);
    list->setSpacing(0);
    m_loading =
        new SkeletonGrid(SkeletonGrid::kDefaultCount, QMargins(40, WallpaperCardGrid::kLiftRoom, 40, 0), content);
    list->addWidget(m_loading);
    m_emptyHolder = new QWidget(content);
    auto* emptyColumn = new QVBoxLayout(m_emptyHolder);
    emptyColumn->setContentsMargins(0, 80 + WallpaperCardGrid::kLiftRoom, 0, 80);
    m_empty = new EmptyStateView(QStringLiteral("hourglass_empty"), strings.text(kEmptyTitle),
                                 strings.text(kEmptySubtitle), QMargins(40, 40, 40, 40), m_emptyHolder);
    emptyColumn->addWidget(m_empty);
    list->addWidget(m_emptyHolder);
    m_grid = new WallpaperCardGrid(WallpaperCardOptions::catalogue(), QMargins(40, 0, 40, 0), content);
    m_grid->setOnTap([self](const WallpaperModel& wallpaper, WallpaperCard&) {
        if (self) {
            openWallpaperDetails(self, wallpaper);
        }
    });
    list->addWidget(m_grid);
    m_moreRow = new SkeletonGrid(SkeletonGrid::kDefaultCount, QMargins(40, 16, 40, 0), content);
    list->addWidget(m_moreRow);

    m_body = new frame::PageScrollBody(content, QMargins());
    column->addWidget(m_body, 1);
    // A resize of the viewport reaches eventFilter(), as a taller view can make content that used
    // to scroll fit completely.
    m_body->viewport()->installEventFilter(this);

    connect(&m_initialLoading, &kit::ObservableSignal::changed, this, &CollectionPage::updateView);
    connect(&m_loadingMore, &kit::ObservableSignal::changed, this, &CollectionPage::updateView);
    // The grid gets its new items before updateView() decides whether it is shown.
    connect(&m_visibleItems, &kit::ObservableSignal::changed, this, [this] {
        m_grid->setItems(m_visibleItems.value());
        updateView();
    });
    // Every scroll notification, the content's own growth included, runs the load-more rule.
    connect(m_body, &kit::SmoothScrollArea::offsetChanged, this, &CollectionPage::checkLoadMore);
    // Sets the first visibilities from m_initialLoading, which starts as true, so the skeletons
    // show before any data arrives.
    updateView();
    load();
}

bool CollectionPage::showsLoadingMoreRow() const
{
    // Reads the row's own hidden flag; isVisible() would also be false whenever the page itself is
    // not on screen.
    return !m_moreRow->isHidden();
}

// Fills m_allItems by mode. Only the tag mode can leave m_hasMore true; the other two fetch their
// whole list in one go.
QCoro::Task<> CollectionPage::load()
{
    kit::LivenessGuard guard(this);
    m_initialLoading.set(true);
    m_offset = 0;
    m_hasMore = true;
    m_allItems.clear();
    try {
        switch (m_inputs.mode) {
        case CollectionMode::byMostDownloaded: {
            auto fetching = WallpaperRepository::instance().fetchMostDownloaded(m_inputs.limit);
            std::vector<WallpaperModel> result = co_await std::move(fetching);
            if (!guard) {
                co_return;
            }
            m_allItems = std::move(result);
            m_hasMore = false;
            // The loading flag is still true here, so updateView() keeps the skeletons up; the
            // switch to the grid or the empty notice comes when the flag falls at the end.
            publishVisible();
            break;
        }
        case CollectionMode::byCollection: {
            auto fetching = services::CollectionRepository::instance().getCollectionWallpapers(
                m_inputs.collectionId.value_or(QString()));
            std::vector<WallpaperModel> result = co_await std::move(fetching);
            if (!guard) {
                co_return;
            }
            m_allItems = std::move(result);
            m_hasMore = false;
            publishVisible();
            break;
        }
        case CollectionMode::byTag: {
            auto fetching = WallpaperRepository::instance().fetchWallpapersPage(m_inputs.tag, 0);
            services::WallpaperPage page = co_await std::move(fetching);
            if (!guard) {
                co_return;
            }
            m_allItems = std::move(page.wallpapers);
            // The offset moves by a whole page, however many wallpapers the page holds.
            m_offset = kPageSize;
            // A page with a raw count of exactly kPageSize suggests there is more. If the total is
            // an exact multiple, one further request returns a raw count of 0 and ends the paging.
            m_hasMore = page.rawCount == kPageSize;
            publishVisible();
            break;
        }
        }
    } catch (const std::exception& error) {
        // A record of the wrong shape: the page shows what it has rather than loading for ever.
        kit::logLine(QStringLiteral("[CollectionPage] Erro ao carregar: ") + kit::errorText(error));
        if (!guard) {
            co_return;
        }
        // Stops loadMore() from asking for further pages after a failed first load.
        m_hasMore = false;
    }
    if (guard) {
        m_initialLoading.set(false);
    }
}

// Safe to call on every scroll notification, since each reason not to load returns before the
// first wait. A typed query blocks paging too: a filtered list is short, and its end says nothing
// about the end of the loaded items.
QCoro::Task<> CollectionPage::loadMore()
{
    if (m_inputs.mode != CollectionMode::byTag || !m_hasMore || m_loadingMore.value() || m_initialLoading.value() ||
        !m_query.isEmpty()) {
        co_return;
    }
    kit::LivenessGuard guard(this);
    // Set before the wait, so scroll notifications that arrive meanwhile are turned away by the
    // check above. It also shows the skeleton row through updateView().
    m_loadingMore.set(true);
    try {
        auto fetching = WallpaperRepository::instance().fetchWallpapersPage(m_inputs.tag, m_offset);
        services::WallpaperPage page = co_await std::move(fetching);
        if (!guard) {
            co_return;
        }
        m_allItems.insert(m_allItems.end(), std::make_move_iterator(page.wallpapers.begin()),
                          std::make_move_iterator(page.wallpapers.end()));
        // Moves only after the page has arrived, so a failed request leaves the offset at the page
        // that was not received.
        m_offset += kPageSize;
        m_hasMore = page.rawCount == kPageSize;
        publishVisible();
    } catch (const std::exception& error) {
        kit::logLine(QStringLiteral("[CollectionPage] Erro ao carregar mais: ") + kit::errorText(error));
        if (!guard) {
            co_return;
        }
        // One failure ends paging for the life of this page object; the wallpapers already loaded
        // stay.
        m_hasMore = false;
    }
    if (guard) {
        // Runs updateView() again, which hides the row and schedules another short-content check,
        // so pages keep coming until the content can scroll or the list ends.
        m_loadingMore.set(false);
    }
}

void CollectionPage::filter(const QString& text)
{
    m_query = text;
    publishVisible();
}

// The shown list always follows the field: also a page that lands while text is typed is shown filtered.
void CollectionPage::publishVisible()
{
    if (m_query.isEmpty()) {
        m_visibleItems.publish(m_allItems);
        return;
    }
    // Both sides are lowered, so "SEA" finds "Deep Sea". The query is not trimmed: a typed space
    // has to match too.
    const QString needle = m_query.toLower();
    std::vector<WallpaperModel> shown;
    for (const WallpaperModel& wallpaper : m_allItems) {
        if (wallpaper.title.toLower().contains(needle)) {
            shown.push_back(wallpaper);
        }
    }
    m_visibleItems.publish(std::move(shown));
}

// Loading wins over the item count, so an empty list reads as Empty only once the first load is
// over. A filter that matches nothing also ends in Empty.
void CollectionPage::updateView()
{
    View view = View::Grid;
    if (m_initialLoading.value()) {
        view = View::Loading;
    } else if (m_visibleItems.value().empty()) {
        view = View::Empty;
    }
    m_view = view;
    m_loading->setVisible(view == View::Loading);
    m_emptyHolder->setVisible(view == View::Empty);
    m_grid->setVisible(view == View::Grid);
    m_moreRow->setVisible(view == View::Grid && m_loadingMore.value());
    scheduleShortContentCheck();
}

void CollectionPage::checkLoadMore()
{
    // With a maximum offset of 2000 this holds from 1700 on. With a maximum below 300 the right
    // side is negative, so it holds at offset 0 already.
    if (m_body->offset() >= m_body->maxOffset() - kLoadMoreDistance) {
        loadMore();
    }
}

void CollectionPage::scheduleShortContentCheck()
{
    // Several state changes in one turn of the event loop share a single check.
    if (m_checkPending) {
        return;
    }
    m_checkPending = true;
    // The page is the timer's context, so the check is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the layout pass, so a change caused by that pass can schedule a new
        // check.
        m_checkPending = false;
        // A hidden page has no settled layout to measure; showEvent() schedules the check again.
        if (!isVisible()) {
            return;
        }
        // The layout of the new content first, so the extent is the real one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // Content that can scroll is left to the offsetChanged connection.
        if (m_body->maxOffset() == 0) {
            checkLoadMore();
        }
    });
}

void CollectionPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    scheduleShortContentCheck();
}

bool CollectionPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_body->viewport() && event->type() == QEvent::Resize) {
        scheduleShortContentCheck();
    }
    // The resize is only observed, never consumed, so the viewport still handles it.
    return QWidget::eventFilter(watched, event);
}

void CollectionPage::retranslate()
{
    const auto strings = frame::viewLocalizations(this);
    m_search->setHint(strings.text(kSearchHint));
    m_empty->setTitle(strings.text(kEmptyTitle));
    m_empty->setSubtitle(strings.text(kEmptySubtitle));
}

void CollectionPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
}

} // namespace app::catalogue
