/*
 * Shows the favourites held by FavoritesPageController and keeps no list of its own. A stacked
 * layout switches between an error view and a main view; below the header of the main view, a body
 * slot holds a spinner, an empty message or the card grid. Signals of the controller lead to
 * rebuild(), rebuildBody() and updateLoadingRow(), while the search field, sort toggle, retry
 * button and scrolling call the controller, whose answer comes back as another signal. m_view
 * records what is on screen, which lets a changed list update the existing grid in place.
 */
#include "catalogue/favourites/favorites_page.h"

#include "catalogue/cards/skeleton_grid.h"
#include "catalogue/cards/wallpaper_card_grid.h"
#include "catalogue/cards/wallpaper_details_dialog.h"
#include "catalogue/common/empty_state_view.h"
#include "catalogue/common/search_field.h"
#include "catalogue/common/sort_order_toggle.h"
#include "catalogue/favourites/favorites_page_controller.h"
#include "kit/style/fonts.h"
#include "kit/style/palette.h"
#include "kit/style/stock_style.h"
#include "kit/style/theme.h"
#include "kit/widgets/spinner.h"
#include "kit/widgets/text_label.h"
#include "services/library/installed_controller.h"
#include "ui/page_header.h"
#include "ui/page_scroll_body.h"
#include "workspace/wallpaper_actions.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace app::catalogue {

using services::AppLocalizations;

const services::LocalizedText FavoritesPage::kTitle{"Favorites", "Favoritos", "Favoritos"};
const services::LocalizedText FavoritesPage::kSubtitle{"A curated collection of your most cherished visual escapes.",
                                                       "Uma coleção curada das suas jornadas visuais mais queridas.",
                                                       "Una colección curada de sus escapes visuales más preciados."};
const services::LocalizedText FavoritesPage::kSearchHint{"Search within favorites...", "Pesquisar nos favoritos...",
                                                         "Buscar en favoritos..."};
const services::LocalizedText FavoritesPage::kEmpty{
    "No favorites yet. Tap the heart icon on any wallpaper to add it here!",
    "Nenhum favorito ainda. Toque no coração de qualquer papel de parede para adicionar!",
    "Todavía no hay favoritos. ¡Toque el ícono del corazón en cualquier fondo de pantalla para agregarlo aquí!"};
const services::LocalizedText FavoritesPage::kRetry{"Try again", "Tentar novamente", "Intentar de nuevo"};
const QString FavoritesPage::kErrorLine = QStringLiteral("Não foi possível carregar seus favoritos.");
const QString FavoritesPage::kErrorHint = QStringLiteral("Verifique sua conexão e tente novamente.");

namespace {

constexpr int kSearchWidth = 300;

// Looks the text up in the language current at the time of the call, so widgets keep the old
// wording until retranslate() sets it again.
QString localized(const services::LocalizedText& text)
{
    return AppLocalizations::current().text(text);
}

} // namespace

// Both views are built once here; only the content of m_bodySlot is replaced later. The search is
// cleared before the signals are connected, so the change it publishes cannot reach rebuildBody()
// while m_stack and m_bodySlot are still null.
FavoritesPage::FavoritesPage(QWidget* parent) : QWidget(parent), m_controller(FavoritesPageController::instance())
{
    setObjectName(QStringLiteral("FavoritesPage"));
    // A search left over from an earlier page ends with it.
    m_controller.search(QString());

    m_stack = new QStackedLayout(this);

    m_errorView = new QWidget(this);
    auto* errorColumn = new QVBoxLayout(m_errorView);
    errorColumn->addStretch(1);
    auto* glyph = new QLabel(kit::materialIcon(QStringLiteral("cloud_off")), m_errorView);
    glyph->setFont(kit::iconFont(48));
    glyph->setAlignment(Qt::AlignCenter);
    kit::setTextColor(glyph, kit::theme().color(kit::ColorToken::TextTertiary));
    errorColumn->addWidget(glyph);
    errorColumn->addSpacing(16);
    auto* line =
        new kit::TextLabel(kErrorLine, kit::TextStyle{16, 500, 0, kit::ColorToken::TextSecondary}, m_errorView);
    line->setAlignment(Qt::AlignCenter);
    errorColumn->addWidget(line);
    errorColumn->addSpacing(8);
    auto* hint = new kit::TextLabel(kErrorHint, kit::TextStyle{13, 400, 0, kit::ColorToken::TextTertiary}, m_errorView);
    hint->setAlignment(Qt::AlignCenter);
    errorColumn->addWidget(hint);
    errorColumn->addSpacing(24);
    auto* retry = kit::makeOutlinedButton(localized(kRetry));
    retry->setObjectName(QStringLiteral("FavoritesRetry"));
    // An empty icon leaves the button with its label alone.
    retry->setIcon(QIcon());
    retry->setFixedHeight(40);
    retry->setCursor(Qt::PointingHandCursor);
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle. The outcome arrives through loadError, loading and visibleFavorites.
    connect(retry, &QPushButton::clicked, this, [this] { m_controller.reload(); });
    m_retry = retry;
    errorColumn->addWidget(retry, 0, Qt::AlignHCenter);
    errorColumn->addStretch(1);
    m_stack->addWidget(m_errorView);

    m_main = new QWidget(this);
    auto* column = new QVBoxLayout(m_main);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_search = new SearchField(localized(kSearchHint), [this](const QString& text) { m_controller.search(text); });
    m_search->setHeaderWidth(kSearchWidth);
    m_header =
        new frame::PageHeader({.title = localized(kTitle), .subtitle = localized(kSubtitle), .trailing = m_search});
    column->addWidget(m_header);
    m_bodySlot = new QVBoxLayout();
    m_bodySlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_bodySlot, 1);
    m_stack->addWidget(m_main);

    connect(&m_controller.loadError(), &kit::ObservableSignal::changed, this, &FavoritesPage::rebuild);
    connect(&m_controller.visibleFavorites(), &kit::ObservableSignal::changed, this, &FavoritesPage::rebuildBody);
    // Rebuilds only when the body disagrees with the loading flag: an empty message while loading
    // turns true becomes the spinner, and a spinner while it turns false becomes the message. A
    // grid is left alone, because there the skeleton row shows the loading.
    connect(&m_controller.loading(), &kit::ObservableSignal::changed, this, [this] {
        if ((m_view == View::Loading) != m_controller.loading().value() && m_view != View::Grid) {
            rebuildBody();
        }
        updateLoadingRow();
    });
    // Whether a card carries the download badge depends on the installed list, so a change there
    // has to refresh the cards even though the favourites are the same.
    connect(&services::InstalledController::instance().installedWallpapers(), &kit::ObservableSignal::changed, this,
            [this] {
                if (m_grid) {
                    m_grid->refresh();
                }
            });
    rebuild();
}

// On error the old body stays behind the error view, but m_view no longer says Grid. When the
// error clears, rebuildBody() therefore builds a new body instead of updating the old one.
void FavoritesPage::rebuild()
{
    const bool error = m_controller.loadError().value();
    m_stack->setCurrentWidget(error ? m_errorView : m_main);
    if (error) {
        m_view = View::Error;
        return;
    }
    rebuildBody();
}

// Chooses the body from the visible list and the loading flag: a filled list gives the grid, an
// empty one gives the spinner while loading and the message otherwise. While the error view is up
// it does nothing, since rebuild() calls it again once the error is gone.
void FavoritesPage::rebuildBody()
{
    if (m_controller.loadError().value()) {
        return;
    }
    const auto& visible = m_controller.visibleFavorites().value();
    // More of the same list keeps the grid and its scroll position.
    if (m_view == View::Grid && m_grid && !visible.empty()) {
        m_grid->setItems(visible);
        updateLoadingRow();
        scheduleLoadMoreCheck();
        return;
    }
    // The old body may hold the widget whose callback led here: changing the sort order during a
    // search publishes an empty list from inside the toggle's own call. Deletion is therefore
    // deferred, and hiding it at once keeps it from sharing the slot with its successor.
    if (m_bodyContent) {
        m_bodyContent->hide();
        m_bodyContent->deleteLater();
    }
    if (visible.empty()) {
        auto* holder = new QWidget(m_main);
        auto* column = new QVBoxLayout(holder);
        column->setContentsMargins(0, 0, 0, 0);
        if (m_controller.loading().value()) {
            m_view = View::Loading;
            auto* spinner = new kit::Spinner(holder);
            spinner->setFixedSize(32, 32);
            column->addStretch(1);
            column->addWidget(spinner, 0, Qt::AlignCenter);
            column->addStretch(1);
        } else {
            m_view = View::Empty;
            m_empty = new EmptyStateView(QStringLiteral("favorite_border"), localized(kEmpty), std::nullopt,
                                         QMargins(40, 40, 40, 40), holder);
            column->addWidget(m_empty, 1);
        }
        m_bodyContent = holder;
        m_bodySlot->addWidget(holder);
        return;
    }

    m_view = View::Grid;
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new SortOrderToggle(m_controller.sortOrder(),
                                          [this](services::SortOrderEnum order) { m_controller.setSortOrder(order); }));
    // The grid brings kLiftRoom of its own above the cards, so the two together make the 16 px
    // gap.
    column->addSpacing(16 - WallpaperCardGrid::kLiftRoom);
    auto* grid = new WallpaperCardGrid(WallpaperCardOptions::catalogue(), QMargins(40, 0, 40, 0), content);
    grid->setDownloadBadgeRule(
        [](const services::WallpaperModel& w) { return !services::InstalledController::instance().isInstalled(w); });
    // A tap applies an installed wallpaper directly and opens the details of any other; a long
    // press opens the details in both cases.
    grid->setOnTap([this](const services::WallpaperModel& wallpaper, WallpaperCard&) {
        if (services::InstalledController::instance().isInstalled(wallpaper)) {
            workspace::WallpaperActions::setAsWallpaper(QPointer<QWidget>(this), wallpaper);
        } else {
            openWallpaperDetails(this, wallpaper);
        }
    });
    grid->setOnLongPress(
        [this](const services::WallpaperModel& wallpaper, WallpaperCard&) { openWallpaperDetails(this, wallpaper); });
    grid->setItems(visible);
    m_grid = grid;
    column->addWidget(grid);
    auto* loadingRow = new SkeletonGrid(SkeletonGrid::kDefaultCount, QMargins(40, 16, 40, 0), content);
    m_loadingRow = loadingRow;
    column->addWidget(loadingRow);
    column->addStretch(1);
    auto* body = new frame::PageScrollBody(content, QMargins(), m_main);
    connect(body, &kit::SmoothScrollArea::offsetChanged, this, &FavoritesPage::checkLoadMore);
    m_body = body;
    m_bodyContent = body;
    m_bodySlot->addWidget(body);
    // Loading may already be under way when this row is created, and its signal reports only later
    // changes.
    updateLoadingRow();
    scheduleLoadMoreCheck();
}

void FavoritesPage::updateLoadingRow()
{
    if (m_loadingRow) {
        m_loadingRow->setVisible(m_controller.loading().value());
    }
}

// Asks for more within 200 px of the end: with a maxOffset of 1000, from offset 800 on. With a
// maxOffset of 0 the test holds at once, which scheduleLoadMoreCheck() relies on. Repeated scroll
// signals do no harm, as loadMore() returns while a page is loading.
void FavoritesPage::checkLoadMore()
{
    if (m_body && m_body->offset() >= m_body->maxOffset() - kLoadMoreDistance) {
        m_controller.loadMore();
    }
}

// A grid shorter than the view never scrolls, so after layout the load-more rule runs once by itself.
void FavoritesPage::scheduleLoadMoreCheck()
{
    // The delay also lets loadNextPage() clear its loading flag after publishing; called directly,
    // loadMore() would still see it set and return. Each page that arrives schedules another
    // check, until the content scrolls or no ids are left.
    QPointer<FavoritesPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_body && self->isVisible() && self->m_body->maxOffset() == 0) {
            self->checkLoadMore();
        }
    });
}

// Checks that fall due while the page is hidden are dropped, so showing it has to schedule a new
// one.
void FavoritesPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    scheduleLoadMoreCheck();
}

void FavoritesPage::retranslate()
{
    m_header->setTitle(localized(kTitle));
    m_header->setSubtitle(localized(kSubtitle));
    m_search->setHint(localized(kSearchHint));
    static_cast<QPushButton*>(m_retry)->setText(localized(kRetry));
    // The message exists only while the body is empty; the QPointer turns null once that body is
    // deleted.
    if (m_empty) {
        m_empty->setTitle(localized(kEmpty));
    }
}

void FavoritesPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
}

} // namespace app::catalogue
