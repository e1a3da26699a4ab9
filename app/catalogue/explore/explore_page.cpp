/*
 * Builds the catalogue page and keeps its widgets in step with the explore controller. The
 * constructor makes a header with the search field and a scrolling body, whose builder picks
 * browse or search content from the controller's searchActive value. User input goes to the
 * controller as calls, and its observables signal back into the rebuild methods, so a click
 * handler does not update the page itself. The rebuild methods replace widgets in layouts that
 * stay, and return early when the content they serve is not the current one. Further pages of
 * items are requested on scrolling, or by a deferred check when the content is too short to
 * scroll.
 */
#include "catalogue/explore/explore_page.h"

#include "catalogue/cards/skeleton_grid.h"
#include "catalogue/collections/collection_tile.h"
#include "catalogue/collections/explore_navigation.h"
#include "catalogue/common/empty_state_view.h"
#include "catalogue/common/search_field.h"
#include "catalogue/explore/category_chip.h"
#include "catalogue/explore/explorar_page_controller.h"
#include "catalogue/explore/explore_sort_tabs.h"
#include "catalogue/explore/menu_pill.h"
#include "catalogue/explore/pill_menu_list.h"
#include "catalogue/explore/wallpaper_grid.h"
#include "catalogue/explore/wrap_layout.h"
#include "kit/style/fonts.h"
#include "kit/style/palette.h"
#include "kit/style/theme.h"
#include "kit/widgets/shimmer_box.h"
#include "kit/widgets/spinner.h"
#include "kit/widgets/text_label.h"
#include "ui/page_header.h"
#include "ui/page_scroll_body.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace app::catalogue {

using services::AppLocalizations;
using services::MediaTypeFilter;

// The three strings are in the order English, Portuguese, Spanish, here and in the texts below.
const services::LocalizedText ExplorePage::kTitle{"Explore", "Explorar", "Explorar"};
const services::LocalizedText ExplorePage::kSearchHint{"Search Assets", "Buscar Arquivos", "Buscar Activos"};
const services::LocalizedText ExplorePage::kFeaturedHeading{"Featured Collections", "Coleções em Destaque",
                                                            "Colecciones Destacadas"};
const services::LocalizedText ExplorePage::kViewAllCategories{"View All Categories", "Ver Todas as Categorias",
                                                              "Ver Todas las Categorías"};
const services::LocalizedText ExplorePage::kTrendingBadge{"Trending Now", "Em Alta", "Tendencias Ahora"};
const services::LocalizedText ExplorePage::kAllChip{"All", "Todos", "Todo"};
const services::LocalizedText ExplorePage::kSortLatest{"Latest", "Recentes", "Recientes"};
const services::LocalizedText ExplorePage::kSortPopularity{"Popularity", "Populares", "Popularidad"};
const services::LocalizedText ExplorePage::kTypeCaption{"Type", "Tipo", "Tipo"};
const services::LocalizedText ExplorePage::kAllMedia{"All Media", "Todas as Mídias", "Todos los Medios"};
const services::LocalizedText ExplorePage::kImage{"Image", "Imagem", "Imagen"};
const services::LocalizedText ExplorePage::kVideo{"Video", "Vídeo", "Video"};
const services::LocalizedText ExplorePage::kNoResults{"No results found.", "No results found.", "No results found."};

namespace {

constexpr int kSearchWidth = 260;
// Used for the loading placeholders and the real tiles alike, so the content below does not jump
// when the collections arrive.
constexpr int kFeaturedHeight = 360;
constexpr int kGap = 24;
constexpr int kPillHeight = 36;

// Reads the current language at the moment of the call. Widgets keep the resulting string, which
// is why retranslate() has to set the texts again after a language change.
QString localized(const services::LocalizedText& text)
{
    return AppLocalizations::current().text(text);
}

QString mediaLabel(MediaTypeFilter filter)
{
    // There is no default case; the all filter leaves the switch and takes the return below, as
    // would a value outside the enumerators.
    switch (filter) {
    case MediaTypeFilter::image:
        return localized(ExplorePage::kImage);
    case MediaTypeFilter::video:
        return localized(ExplorePage::kVideo);
    case MediaTypeFilter::all:
        break;
    }
    return localized(ExplorePage::kAllMedia);
}

// Empties a layout for a rebuild, nested layouts (the featured side column) included; the widgets go later, as
// a click on one of them may be what runs the rebuild.
void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        // An item holds a widget, a nested layout or a plain spacer. A spacer matches neither
        // branch and is just deleted.
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            clearLayout(inner);
        }
        // takeAt() hands ownership to the caller. For a nested layout the item is the layout
        // object itself, so this must come after the recursion has emptied it.
        delete item;
    }
}

// A clickable wrapper (the featured tiles and the link).
class ClickFilter : public QObject {
public:
    // The filter is a child of its target and is deleted with it, so callers create it with new
    // and keep no pointer.
    ClickFilter(QWidget* target, std::function<void()> onClick) : QObject(target), m_onClick(std::move(onClick))
    {
        target->installEventFilter(this);
        target->setCursor(Qt::PointingHandCursor);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            auto* widget = static_cast<QWidget*>(watched);
            // The click counts only when the left button is released inside the widget, so
            // dragging off before letting go cancels it. The position is relative to the watched
            // widget, as is rect().
            if (mouse->button() == Qt::LeftButton && widget->rect().contains(mouse->position().toPoint())) {
                m_onClick();
                // Consumes the release, so the target does not handle it as well.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onClick;
};

} // namespace

ExplorePage::ExplorePage(QWidget* parent) : QWidget(parent), m_controller(ExplorarPageController::instance())
{
    setObjectName(QStringLiteral("ExplorePage"));
    m_text = new SearchTextController(this);
    // Back on a page built again during a search, the field shows what is being searched for.
    if (m_controller.searchActive().value()) {
        // Set before the search field is made, so this call cannot reach the field's callback and
        // be reported as newly typed text.
        m_text->setText(m_controller.searchState().query());
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The search callback is held by another object, so it goes through a QPointer, which turns
    // null once the page is destroyed.
    QPointer<ExplorePage> self(this);
    m_search = new SearchField(
        localized(kSearchHint),
        [self](const QString& text) {
            if (self) {
                self->m_controller.searchTextChanged(text);
            }
        },
        m_text, &m_controller.searchState().loading());
    m_search->setHeaderWidth(kSearchWidth);
    m_header = new frame::PageHeader({.title = localized(kTitle), .trailing = m_search});
    column->addWidget(m_header);
    column->addSpacing(30);

    m_body = new frame::PageScrollBody(
        {.padding = QMargins(40, 0, 40, 40),
         .builder = [this](QWidget*) -> frame::PageScrollBody::Content { return buildContent(); }});
    column->addWidget(m_body, 1);

    // Starting or ending a search swaps the whole body content: rebuild() runs the builder again,
    // and buildContent() reads the new value. The new content may be shorter than the view, so the
    // load-more check is scheduled too.
    connect(&m_controller.searchActive(), &kit::ObservableSignal::changed, this, [this] {
        m_body->rebuild();
        scheduleLoadMoreCheck();
    });
    connect(m_body, &kit::SmoothScrollArea::offsetChanged, this, &ExplorePage::checkLoadMore);
    // The page answers its own signals by opening the target pages, while other objects can still
    // connect to the same signals.
    connect(this, &ExplorePage::allCategoriesRequested, this, [this] { openAllCategories(this); });
    connect(this, &ExplorePage::collectionRequested, this,
            [this](const services::CollectionModel& collection) { openCollection(this, collection); });

    // Comes after the connections above, so a change of the search state during loading reaches
    // the page.
    m_controller.load();
    scheduleLoadMoreCheck();
}

QWidget* ExplorePage::buildContent()
{
    return m_controller.searchActive().value() ? buildSearchContent() : buildBrowseContent();
}

QWidget* ExplorePage::buildBrowseContent()
{
    // The previous search content may still exist for a while. With this pointer null,
    // rebuildSearchResults() returns early instead of filling a view that has been replaced.
    m_searchContent = nullptr;
    m_resultsSlot = nullptr;
    auto* content = new QWidget();
    // Must be set before the rebuild calls at the end of this method, because each of them does
    // nothing while m_browse is null.
    m_browse = content;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* headerRow = new QHBoxLayout();
    headerRow->setContentsMargins(0, 0, 0, 0);
    m_featuredHeading = new kit::TextLabel(localized(kFeaturedHeading),
                                           kit::TextStyle{20, 700, 0, kit::ColorToken::TextPrimary}, content);
    headerRow->addWidget(m_featuredHeading);
    headerRow->addStretch(1);
    m_viewAll = new kit::TextLabel(localized(kViewAllCategories),
                                   kit::TextStyle{12, 700, 0, kit::ColorToken::TextSecondary}, content);
    // The label has no click handling of its own here; the filter makes it act as a link and is
    // owned by the label.
    new ClickFilter(m_viewAll, [this] { emit allCategoriesRequested(); });
    headerRow->addWidget(m_viewAll);
    column->addLayout(headerRow);
    column->addSpacing(16);

    m_featured = new QWidget(content);
    m_featured->setFixedHeight(kFeaturedHeight);
    new QHBoxLayout(m_featured);
    m_featured->layout()->setContentsMargins(0, 0, 0, 0);
    m_featured->layout()->setSpacing(0);
    column->addWidget(m_featured);
    column->addSpacing(48);

    auto* filters = new QHBoxLayout();
    filters->setContentsMargins(0, 0, 0, 0);
    filters->setSpacing(16);
    m_chipRow = new QWidget(content);
    m_chipLayout = new WrapLayout(8, 10, m_chipRow);
    filters->addWidget(m_chipRow, 1, Qt::AlignTop);
    // The tabs only report the chosen sort to the controller. Their highlight moves when the
    // controller's sort signal comes back to setSelected().
    m_sortTabs = new ExploreSortTabs(
        m_controller.sort().value(), [this](services::ExploreSort sort) { m_controller.setSort(sort); },
        {{localized(kSortLatest), services::ExploreSort::newest},
         {localized(kSortPopularity), services::ExploreSort::mostDownloaded}},
        content);
    filters->addWidget(m_sortTabs, 0, Qt::AlignTop);
    column->addLayout(filters);
    column->addSpacing(20);

    m_media = new MenuPill(content);
    m_media->setObjectName(QStringLiteral("MediaTypeMenu"));
    connect(m_media, &MenuPill::clicked, this, &ExplorePage::openMediaMenu);
    column->addWidget(m_media, 0, Qt::AlignLeft);
    // The card grid brings the room for its hover lift above its first row.
    column->addSpacing(24 - WallpaperCardGrid::kLiftRoom);

    // A layout of its own for the grid, so rebuildCategoryGrid() can put in a new one without
    // disturbing its place between the media menu and the stretch.
    m_gridSlot = new QVBoxLayout();
    m_gridSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_gridSlot);
    column->addStretch(1);

    // The connections die with the content when a search replaces it.
    connect(&m_controller.collections(), &kit::ObservableSignal::changed, content, [this] { rebuildFeatured(); });
    // With no data yet, the loading flag alone decides between placeholders and nothing, so both
    // sections that have placeholders are redone when it changes.
    connect(&m_controller.loading(), &kit::ObservableSignal::changed, content, [this] {
        rebuildFeatured();
        rebuildChips();
    });
    connect(&m_controller.categories(), &kit::ObservableSignal::changed, content, [this] {
        rebuildChips();
        rebuildCategoryGrid();
    });
    // A new selection leaves the chips in place and only moves their highlight; the grid is
    // replaced, as it is bound to one category's page state.
    connect(&m_controller.selectedCategory(), &kit::ObservableSignal::changed, content, [this] {
        showSelectedCategory();
        rebuildCategoryGrid();
    });
    connect(&m_controller.sort(), &kit::ObservableSignal::changed, content,
            [this] { m_sortTabs->setSelected(m_controller.sort().value()); });
    connect(&m_controller.availableTypes(), &kit::ObservableSignal::changed, content, [this] { rebuildMediaMenu(); });
    connect(&m_controller.mediaFilter(), &kit::ObservableSignal::changed, content, [this] { rebuildMediaMenu(); });

    // The signals report later changes only, so the values the controller already holds are shown
    // by calling the rebuild methods once.
    rebuildFeatured();
    rebuildChips();
    rebuildMediaMenu();
    rebuildCategoryGrid();
    return content;
}

// Shows up to three collections: a large tile on the left and at most two small ones stacked on
// the right. With no collections it shows placeholders of the same shape while loading, and
// otherwise collapses to nothing.
void ExplorePage::rebuildFeatured()
{
    if (m_browse == nullptr) {
        return;
    }
    const auto& collections = m_controller.collections().value();
    // The tiles show three collections at most, so the link appears only when there is at least
    // one more to see.
    m_viewAll->setVisible(collections.size() >= 4);
    auto* row = static_cast<QHBoxLayout*>(m_featured->layout());
    clearLayout(row);
    if (collections.empty()) {
        const bool loading = m_controller.loading().value();
        // Height 0 closes the row when nothing is loading and there is nothing to show. The normal
        // path sets the full height again further down.
        m_featured->setFixedHeight(loading ? kFeaturedHeight : 0);
        if (loading) {
            // The stretch factors 13 and 7 split what the gap leaves: in a row 1024 wide, 1000
            // remains and is shared as 650 and 350. The real tiles use the same factors.
            row->addWidget(new kit::ShimmerBox(m_featured), 13);
            row->addSpacing(kGap);
            auto* side = new QVBoxLayout();
            side->setSpacing(kGap);
            side->addWidget(new kit::ShimmerBox(m_featured), 1);
            side->addWidget(new kit::ShimmerBox(m_featured), 1);
            row->addLayout(side, 7);
        }
        return;
    }
    m_featured->setFixedHeight(kFeaturedHeight);
    auto tileFor = [this](const services::CollectionModel& collection, bool large) {
        std::optional<QString> badge;
        // Only the large tile can carry the badge, and only for this slug; the same collection in
        // a small tile shows none.
        if (large && collection.slug == QStringLiteral("most-downloaded")) {
            badge = localized(kTrendingBadge);
        }
        auto* tile = new CollectionTile(collection.title, collection.description, badge, collection.coverThumbnailUrl,
                                        large, m_featured);
        // The collection is captured by value, because the reference points into the controller's
        // list, which may be replaced while the tile is still there.
        new ClickFilter(tile, [this, collection] { emit collectionRequested(collection); });
        return tile;
    };
    row->addWidget(tileFor(collections[0], true), 13);
    // A single collection gets the full width. With two, the second takes the whole height of the
    // side column; with three, the side tiles share the 360 less the gap of 24, so 168 each.
    if (collections.size() >= 2) {
        row->addSpacing(kGap);
        auto* side = new QVBoxLayout();
        side->setSpacing(kGap);
        side->addWidget(tileFor(collections[1], false), 1);
        if (collections.size() >= 3) {
            side->addWidget(tileFor(collections[2], false), 1);
        }
        row->addLayout(side, 7);
    }
}

// Makes one chip per category up to kMaxChips and puts the rest behind the overflow pill. Fewer
// than two categories offer no choice, so the row then holds placeholders while loading and is
// empty otherwise.
void ExplorePage::rebuildChips()
{
    if (m_browse == nullptr) {
        return;
    }
    const auto& categories = m_controller.categories().value();
    QStringList names;
    for (const auto& category : categories) {
        // An entry without a value stands for all categories. Its label is translated, so a
        // language change can alter the name list and cause the chips to be made again.
        names.append(category ? category->name : localized(kAllChip));
    }
    // With the same names in the same order the existing chips are kept and only the selection
    // moves, so that it can animate.
    if (categories.size() >= 2 && !m_chips.isEmpty() && names == m_chipNames) {
        showSelectedCategory();
        return;
    }
    clearLayout(m_chipLayout);
    m_chips.clear();
    m_chipNames.clear();
    // clearLayout() has just scheduled the old chips and pill for deletion, so the pointers to
    // them are dropped at once.
    m_overflow = nullptr;

    if (categories.size() < 2) {
        if (m_controller.loading().value()) {
            for (int i = 0; i < 8; ++i) {
                auto* pill = new kit::ShimmerBox(m_chipRow);
                pill->setRadius(18);
                // The widths repeat as 80, 100, 120 to look like names of different length. The
                // radius of 18 is half of the height of 36, which gives round ends.
                pill->setFixedSize(80 + 20 * (i % 3), kPillHeight);
                m_chipLayout->addWidget(pill);
            }
        }
        m_chipRow->updateGeometry();
        return;
    }
    m_chipNames = names;
    const int count = static_cast<int>(names.size());
    // With 20 categories, 14 become chips and the other 6 go to the overflow menu.
    const int chipCount = count > kMaxChips ? kMaxChips : count;
    for (int i = 0; i < chipCount; ++i) {
        auto* chip = new CategoryChip(names[i], false, m_chipRow);
        // The chip's index is also the category's index in the controller, so chips must stay in
        // the order of the category list.
        connect(chip, &CategoryChip::clicked, this, [this, i] { m_controller.selectCategory(i); });
        // A double click on the first chip asks the controller to refresh.
        if (i == 0) {
            connect(chip, &CategoryChip::doubleClicked, this, [this] { m_controller.refresh(); });
        }
        m_chipLayout->addWidget(chip);
        m_chips.append(chip);
    }
    if (count > kMaxChips) {
        m_overflow = new MenuPill(m_chipRow);
        m_overflow->setObjectName(QStringLiteral("CategoryOverflow"));
        connect(m_overflow, &MenuPill::clicked, this, &ExplorePage::openOverflowMenu);
        m_chipLayout->addWidget(m_overflow);
    }
    // Made at rest, then set to the selection at once.
    showSelectedCategory();
    for (auto* chip : m_chips) {
        chip->finishSelection();
    }
    if (m_overflow != nullptr) {
        m_overflow->finishSelection();
    }
    m_chipRow->updateGeometry();
}

void ExplorePage::showSelectedCategory()
{
    int selected = m_controller.selectedCategory().value();
    // An index outside the known names falls back to the first chip. This also covers an empty
    // name list: selected is then 0, which is below kMaxChips, so the name lookup below is not
    // reached.
    if (selected < 0 || selected >= m_chipNames.size()) {
        selected = 0;
    }
    for (int i = 0; i < m_chips.size(); ++i) {
        m_chips[i]->setSelected(i == selected);
    }
    if (m_overflow != nullptr) {
        // A category beyond the chips leaves every chip unselected, and the pill takes over the
        // highlight and shows its name. Index 16, for example, matches no chip from 0 to 13, so
        // the pill shows m_chipNames[16].
        const bool highlighted = selected >= kMaxChips;
        m_overflow->setContent({}, highlighted ? m_chipNames[selected] : QString(),
                               highlighted ? QStringLiteral("expand_more") : QStringLiteral("more_horiz"));
        m_overflow->setHighlighted(highlighted);
        // The pill's content may have changed its width, so the chip row has to be measured again.
        m_chipRow->updateGeometry();
    }
}

void ExplorePage::openOverflowMenu()
{
    if (m_overflow == nullptr) {
        return;
    }
    // Row 0 of the menu is category 14, so kMaxChips is subtracted going into the menu and added
    // again coming out. If the selected category is a chip, the row passed is negative and matches
    // no entry.
    const QStringList entries = m_chipNames.mid(kMaxChips);
    const int selected = m_controller.selectedCategory().value();
    QPointer<ExplorePage> self(this);
    PillMenuList::open(m_overflow, entries, selected - kMaxChips, [self](int row) {
        if (self) {
            self->m_controller.selectCategory(row + kMaxChips);
        }
    });
}

void ExplorePage::rebuildMediaMenu()
{
    if (m_browse == nullptr) {
        return;
    }
    const auto& types = m_controller.availableTypes().value();
    // One type or none leaves nothing to choose, so the pill is hidden and its text is left alone.
    m_media->setVisible(types.size() > 1);
    if (types.size() <= 1) {
        return;
    }
    m_media->setContent(localized(kTypeCaption), mediaLabel(m_controller.mediaFilter().value()),
                        QStringLiteral("expand_more"));
}

void ExplorePage::openMediaMenu()
{
    const auto& types = m_controller.availableTypes().value();
    QStringList entries;
    // Stays -1 when the active filter is not among the available types.
    int current = -1;
    for (const MediaTypeFilter type : types) {
        if (type == m_controller.mediaFilter().value()) {
            current = static_cast<int>(entries.size());
        }
        entries.append(mediaLabel(type));
    }
    QPointer<ExplorePage> self(this);
    // A copy made in the same order as the entries. The controller's list may change while the
    // menu is open, and the chosen row must still mean the type that was shown on it.
    const std::vector<MediaTypeFilter> choices(types.begin(), types.end());
    PillMenuList::open(m_media, entries, current, [self, choices](int row) {
        if (self) {
            self->m_controller.setMediaFilter(choices[static_cast<std::size_t>(row)]);
        }
    });
}

void ExplorePage::rebuildCategoryGrid()
{
    if (m_browse == nullptr) {
        return;
    }
    const auto& categories = m_controller.categories().value();
    int selected = m_controller.selectedCategory().value();
    // Falls back to the first category when the index is out of range. shownItemCount() applies
    // the same rule and has to stay in step, or it would count items of a category that is not on
    // screen.
    if (selected < 0 || selected >= static_cast<int>(categories.size())) {
        selected = 0;
    }
    // One side of the conditional is a temporary, so the result is a copy of the optional, and
    // binding it to a const reference keeps that copy alive to the end of the method.
    const auto& category =
        categories.empty() ? std::optional<services::TagModel>() : categories[static_cast<std::size_t>(selected)];
    // No id selects the state for all categories.
    const CategoryPageState& page =
        m_controller.pageStateFor(category ? std::optional<QString>(category->id) : std::nullopt);
    if (m_categoryGrid != nullptr) {
        // Hidden at once so the old grid takes no room beside the new one; deletion waits for the
        // event loop, as a signal from inside the grid may have led here.
        m_categoryGrid->hide();
        m_categoryGrid->deleteLater();
    }
    m_categoryGrid = new CategoryWallpaperGrid(page, m_controller.mediaFilter(), m_controller);
    m_gridSlot->addWidget(m_categoryGrid);
    // The grid is the context object, so the connection ends with it, although the page state
    // belongs to the controller and lives on.
    connect(&page.items(), &kit::ObservableSignal::changed, m_categoryGrid, [this] { scheduleLoadMoreCheck(); });
    scheduleLoadMoreCheck();
}

QWidget* ExplorePage::buildSearchContent()
{
    // The counterpart of the resets in buildBrowseContent(): the browse rebuild methods return
    // early from here on.
    m_browse = nullptr;
    m_categoryGrid = nullptr;
    // These pointers lead into the browse content being replaced. Clearing the names also makes
    // rebuildChips() create new chips when browsing resumes.
    m_chips.clear();
    m_chipNames.clear();
    m_overflow = nullptr;
    auto* content = new QWidget();
    m_searchContent = content;
    m_resultsSlot = new QVBoxLayout(content);
    m_resultsSlot->setContentsMargins(0, 0, 0, 0);
    m_resultsSlot->setSpacing(0);
    const auto& search = m_controller.searchState();
    connect(&search.results(), &kit::ObservableSignal::changed, content, [this] { rebuildSearchResults(); });
    connect(&search.loading(), &kit::ObservableSignal::changed, content, [this] { rebuildSearchResults(); });
    rebuildSearchResults();
    return content;
}

// Chooses between four states from results and loading: a spinner for empty and loading, the empty
// view for empty and done, the grid alone, or the grid with a skeleton below it while the next
// page loads.
void ExplorePage::rebuildSearchResults()
{
    if (m_searchContent == nullptr) {
        return;
    }
    while (QLayoutItem* item = m_resultsSlot->takeAt(0)) {
        if (item->widget() != nullptr) {
            item->widget()->hide();
            item->widget()->deleteLater();
        }
        delete item;
    }
    const auto& search = m_controller.searchState();
    const auto& results = search.results().value();
    const bool loading = search.loading().value();
    if (results.empty()) {
        if (loading) {
            auto* spinner = new kit::Spinner(m_searchContent);
            spinner->setObjectName(QStringLiteral("SearchSpinner"));
            spinner->setFixedSize(32, 32);
            m_resultsSlot->addSpacing(80);
            m_resultsSlot->addWidget(spinner, 0, Qt::AlignHCenter);
        } else {
            m_resultsSlot->addWidget(new EmptyStateView(std::nullopt, localized(kNoResults)));
        }
        m_resultsSlot->addStretch(1);
        return;
    }
    m_resultsSlot->addWidget(new WallpaperGrid(results, m_controller.mediaFilter(), m_controller));
    if (loading) {
        m_resultsSlot->addWidget(new SkeletonGrid(SkeletonGrid::kDefaultCount, QMargins(0, 16, 0, 0)));
    }
    m_resultsSlot->addStretch(1);
    // Reached only with results on show, so an empty result list does not schedule a request for
    // more.
    scheduleLoadMoreCheck();
}

void ExplorePage::checkLoadMore()
{
    // Asks for more once the view is within 200 of the end: with a maximum offset of 1000, from
    // offset 800 on. Content that cannot scroll has both offsets at 0 and so passes as well.
    if (m_controller.canLoadMore() && m_body->offset() >= m_body->maxOffset() - kLoadMoreDistance) {
        m_controller.loadMore();
    }
}

// Content shorter than the view never scrolls, so after layout the load-more rule runs once by itself: once per
// number of items shown, so a page that failed is not asked for again and again.
void ExplorePage::scheduleLoadMoreCheck()
{
    QPointer<ExplorePage> self(this);
    // The zero timer runs once control is back in the event loop. Several calls in a row are
    // harmless, because the item count recorded by the first one stops the others.
    QTimer::singleShot(0, this, [self] {
        // Once the content can scroll, offsetChanged drives the loading instead. A hidden page
        // asks for nothing here; showEvent() schedules the check again.
        if (!self || !self->isVisible() || self->m_body->maxOffset() != 0 || !self->m_controller.canLoadMore()) {
            return;
        }
        const int shown = self->shownItemCount();
        if (shown == self->m_autoLoadedAt) {
            return;
        }
        // With 6 items on show, one request goes out. If it fails the count is still 6 and the
        // next check stops above; if it brings the count to 12, another request may follow.
        self->m_autoLoadedAt = shown;
        self->checkLoadMore();
    });
}

int ExplorePage::shownItemCount() const
{
    if (m_controller.searchActive().value()) {
        return static_cast<int>(m_controller.searchState().results().value().size());
    }
    const auto& categories = m_controller.categories().value();
    int selected = m_controller.selectedCategory().value();
    if (selected < 0 || selected >= static_cast<int>(categories.size())) {
        selected = 0;
    }
    const auto& category =
        categories.empty() ? std::optional<services::TagModel>() : categories[static_cast<std::size_t>(selected)];
    const auto& page = m_controller.pageStateFor(category ? std::optional<QString>(category->id) : std::nullopt);
    return static_cast<int>(page.items().value().size());
}

void ExplorePage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // No item count equals -1, so each time the page is shown short content may ask once more,
    // even after a failed request.
    m_autoLoadedAt = -1;
    scheduleLoadMoreCheck();
}

// Sets the texts again for the content now on show. The hidden kind needs nothing, since it is
// built anew with the current language when the search state changes.
void ExplorePage::retranslate()
{
    m_header->setTitle(localized(kTitle));
    m_search->setHint(localized(kSearchHint));
    if (m_browse != nullptr) {
        m_featuredHeading->setText(localized(kFeaturedHeading));
        m_viewAll->setText(localized(kViewAllCategories));
        m_sortTabs->setItems({{localized(kSortLatest), services::ExploreSort::newest},
                              {localized(kSortPopularity), services::ExploreSort::mostDownloaded}});
        // Tiles, chips and the media pill take their texts while being built, so running their
        // rebuild methods is enough to translate them.
        rebuildFeatured();
        rebuildChips();
        rebuildMediaMenu();
    } else {
        rebuildSearchResults();
    }
}

void ExplorePage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
}

} // namespace app::catalogue
