/*
 * Builds the library page once over InstalledController and from then on only updates or hides its
 * widgets. Typing and the sort toggle go to the controller; its observables answer through
 * updateSubtitle(), updateDownloaded(), updateLoadingRow() and showLibraryError(). Further records
 * are requested when scrolling nears the end, or by a deferred check when the content is too short
 * to scroll. That check remembers in m_autoLoadedAt the counts it last ran for.
 */
#include "catalogue/library/library_page.h"

#include "catalogue/cards/skeleton_grid.h"
#include "catalogue/cards/wallpaper_card_grid.h"
#include "catalogue/cards/wallpaper_details_dialog.h"
#include "catalogue/common/empty_state_view.h"
#include "catalogue/common/search_field.h"
#include "catalogue/common/sort_order_toggle.h"
#include "catalogue/library/personal_wallpaper_section.h"
#include "kit/style/palette.h"
#include "kit/style/theme.h"
#include "kit/widgets/text_label.h"
#include "services/library/installed_controller.h"
#include "ui/app_snack_bar.h"
#include "ui/page_header.h"
#include "ui/page_scroll_body.h"
#include "workspace/wallpaper_actions.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace app::catalogue {

using services::AppLocalizations;
using services::InstalledController;

const services::LocalizedText LibraryPage::kTitle{"Library", "Biblioteca", "Biblioteca"};
// The leading spaces matter: updateSubtitle() puts the suffix straight after the number, so 3
// gives "3 Items".
const services::LocalizedText LibraryPage::kItemsSuffix{" Items", " itens", " elementos"};
const services::LocalizedText LibraryPage::kItemSuffix{" Item", " item", " elemento"};
const services::LocalizedText LibraryPage::kSearchHint{"Search Assets", "Buscar Arquivos", "Buscar Activos"};
const services::LocalizedText LibraryPage::kDownloadedHeading{"Downloaded", "Baixados", "Descargado"};
const services::LocalizedText LibraryPage::kEmpty{
    "No wallpapers installed yet. Go to Explore to add some!",
    "Nenhum papel de parede instalado ainda. Vá para Explorar para adicionar!",
    "Aún no hay fondos de pantalla instalados. ¡Vaya a Explorar para agregar algunos!"};

namespace {

constexpr int kSearchWidth = 260;
// The mini-mode button: 48 px wide, 32 px from the page's right edge.
constexpr int kClearOfMiniButton = 32 + 48;

// Returns the wording for the language current at the call; retranslate() has to call it again
// after a change.
QString localized(const services::LocalizedText& text)
{
    return AppLocalizations::current().text(text);
}

// The 1 px line under the header.
class HeaderRule : public QWidget {
public:
    explicit HeaderRule(QWidget* parent = nullptr) : QWidget(parent) { setFixedHeight(1); }

protected:
    // Reads the colour at each paint, so a repaint is enough to pick up a changed theme.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), kit::theme().color(kit::ColorToken::Border));
    }
};

} // namespace

// Creates every section up front, the empty message and the grid included, and connects the
// observables last. No update function can therefore run before the widgets it uses exist.
LibraryPage::LibraryPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LibraryPage"));
    auto& library = InstalledController::instance();
    // A search left over from an earlier page (before mini mode) ends with it: the new field starts empty.
    library.search(QString());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_search = new SearchField(localized(kSearchHint),
                               [](const QString& text) { InstalledController::instance().search(text); });
    m_search->setHeaderWidth(kSearchWidth);
    m_header = new frame::PageHeader({.title = localized(kTitle), .subtitle = QString(), .trailing = m_search});
    column->addWidget(m_header);
    column->addWidget(new HeaderRule(this));

    auto* content = new QWidget();
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    // The callback goes through the singleton and captures nothing, so it does not depend on the
    // page.
    body->addWidget(new SortOrderToggle(library.sortOrder(), [](services::SortOrderEnum order) {
        InstalledController::instance().setSortOrder(order);
    }));
    m_personal = new PersonalWallpaperSection(content);
    body->addWidget(m_personal);
    m_downloadedHeading = new kit::TextLabel(localized(kDownloadedHeading),
                                             kit::TextStyle{20, 700, 0, kit::ColorToken::TextPrimary}, content);
    // The card grid below brings the room for its hover lift.
    m_downloadedHeading->setContentsMargins(40, 0, 40, 20 - WallpaperCardGrid::kLiftRoom);
    body->addWidget(m_downloadedHeading);

    // The shell's mini-mode button floats over the page's bottom right corner: the message keeps clear of its
    // column on both sides (so it stays centred) and wraps in a narrow window instead of running under it.
    m_empty = new EmptyStateView(
        std::nullopt, localized(kEmpty), std::nullopt,
        QMargins(kClearOfMiniButton, 40 + WallpaperCardGrid::kLiftRoom, kClearOfMiniButton, 40), content);
    body->addWidget(m_empty);
    m_grid = new WallpaperCardGrid(WallpaperCardOptions::catalogue(), QMargins(40, 0, 40, 0), content);
    m_grid->setObjectName(QStringLiteral("installed_grid"));
    // Needs no test for installation, unlike a list of catalogue wallpapers: these items come from
    // the installed controller, so a tap applies them directly.
    m_grid->setOnTap([this](const services::WallpaperModel& wallpaper, WallpaperCard&) { setAsWallpaper(wallpaper); });
    m_grid->setOnLongPress(
        [this](const services::WallpaperModel& wallpaper, WallpaperCard&) { openWallpaperDetails(this, wallpaper); });
    body->addWidget(m_grid);
    m_loadingRow = new SkeletonGrid(SkeletonGrid::kDefaultCount, QMargins(40, 16, 40, 0), content);
    body->addWidget(m_loadingRow);
    body->addSpacing(40);
    body->addStretch(1);

    m_body = new frame::PageScrollBody(content, QMargins(), this);
    column->addWidget(m_body, 1);
    connect(m_body, &kit::SmoothScrollArea::offsetChanged, this, &LibraryPage::checkLoadMore);

    // The subtitle follows the installed list and the grid follows the visible one, so a search
    // narrows the cards without changing the number in the header.
    connect(&library.installedWallpapers(), &kit::ObservableSignal::changed, this, &LibraryPage::updateSubtitle);
    connect(&library.visibleWallpapers(), &kit::ObservableSignal::changed, this, &LibraryPage::updateDownloaded);
    connect(&library.isLoading(), &kit::ObservableSignal::changed, this, &LibraryPage::updateLoadingRow);
    // Imports change the height of the section above the grid, and with it whether the content
    // still scrolls.
    connect(&library.personalWallpapers(), &kit::ObservableSignal::changed, this, &LibraryPage::scheduleLoadMoreCheck);
    connect(&library.errorMessage(), &kit::ObservableSignal::changed, this, &LibraryPage::showLibraryError);
    // The signals report only later changes, so the present state is put in by hand.
    // showLibraryError() is not among these calls, so building the page does not repeat an earlier
    // message.
    updateSubtitle();
    updateDownloaded();
    updateLoadingRow();
}

// Uses isHidden() because isVisible() is also false while the page or a parent is not shown.
// isHidden() gives what updateLoadingRow() last set, whether or not the page is on screen.
bool LibraryPage::showsLoadingRow() const
{
    return !m_loadingRow->isHidden();
}

// updateDownloaded() shows exactly one of message and grid, so the grid's own hidden state is
// enough to tell them apart.
LibraryPage::DownloadedView LibraryPage::downloadedView() const
{
    return m_grid->isHidden() ? DownloadedView::Empty : DownloadedView::Grid;
}

void LibraryPage::setAsWallpaper(const services::WallpaperModel& wallpaper)
{
    workspace::WallpaperActions::setAsWallpaper(QPointer<QWidget>(this), wallpaper);
}

void LibraryPage::updateSubtitle()
{
    const auto count = InstalledController::instance().installedWallpapers().value().size();
    // "1 Items" reads wrong in every language.
    m_header->setSubtitle(QString::number(count) + localized(count == 1 ? kItemSuffix : kItemsSuffix));
}

// The grid receives the list even when it is empty, so it holds no outdated cards while hidden.
// The new height may leave nothing to scroll, hence the check at the end.
void LibraryPage::updateDownloaded()
{
    const auto& visible = InstalledController::instance().visibleWallpapers().value();
    m_empty->setVisible(visible.empty());
    m_grid->setVisible(!visible.empty());
    m_grid->setItems(visible);
    scheduleLoadMoreCheck();
}

void LibraryPage::updateLoadingRow()
{
    m_loadingRow->setVisible(InstalledController::instance().isLoading().value());
}

void LibraryPage::showLibraryError()
{
    const auto& message = InstalledController::instance().errorMessage().value();
    // The message is optional, and clearing it also signals a change; only a present one is shown.
    if (message) {
        frame::showAppSnackBar(QPointer<QWidget>(this), *message, QColor::fromRgba(kit::palette::kLightRed));
    }
}

// Runs on each scroll step and from scheduleLoadMoreCheck(). Content that does not scroll has
// offset and maxOffset both at 0, so the test then passes through kLoadMoreDistance. The
// controller call leaves a running search alone.
void LibraryPage::checkLoadMore()
{
    if (m_body->offset() >= m_body->maxOffset() - kLoadMoreDistance) {
        InstalledController::instance().loadMoreIfNotSearching();
    }
}

// Content shorter than the view never scrolls, so after layout the load-more rule runs once by itself: once per
// number of records and imports shown, so a page whose request failed is not asked for again and again.
void LibraryPage::scheduleLoadMoreCheck()
{
    QPointer<LibraryPage> self(this);
    QTimer::singleShot(0, this, [self] {
        auto& library = InstalledController::instance();
        // Content that scrolls is left to checkLoadMore(), and a hidden page gets a new check from
        // showEvent().
        if (!self || !self->isVisible() || self->m_body->maxOffset() != 0 || library.isLoading().value()) {
            return;
        }
        // With 12 records and 3 imports the check runs once for (12, 3). A failed page leaves the
        // pair as it was and the next check stops here; 8 more records make it (20, 3), and it may
        // run again.
        const auto shown =
            std::make_pair(library.installedWallpapers().value().size(), library.personalWallpapers().value().size());
        if (self->m_autoLoadedAt == shown) {
            return;
        }
        // Stored before the request goes out, so a check scheduled while it runs already finds
        // these counts used.
        self->m_autoLoadedAt = shown;
        self->checkLoadMore();
    });
}

void LibraryPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // An empty optional equals no pair, so each time the page is shown one more attempt is allowed
    // at unchanged counts, for instance after a failed request.
    m_autoLoadedAt.reset();
    scheduleLoadMoreCheck();
}

void LibraryPage::retranslate()
{
    m_header->setTitle(localized(kTitle));
    // The subtitle is put together from the count and a translated suffix, so it is built anew
    // instead of being looked up.
    updateSubtitle();
    m_search->setHint(localized(kSearchHint));
    m_downloadedHeading->setText(localized(kDownloadedHeading));
    m_empty->setTitle(localized(kEmpty));
}

void LibraryPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
}

} // namespace app::catalogue
