/*
 * Shows wallpapers as cards and decides what stands in their place when there are none. The inner
 * grid keeps the full item list and passes it through the controller's media filter at each
 * rebuild. The category widget stacks its loading, empty, grid and load-more parts in one column
 * and switches their visibility from the page's items and loading flag. Each widget rebuilds once
 * at the end of its constructor and again when an observable it watches changes. The filter,
 * controller and page are held by reference, so they must outlive the widgets.
 */
#include "catalogue/explore/wallpaper_grid.h"

#include "catalogue/cards/skeleton_grid.h"
#include "catalogue/cards/wallpaper_details_dialog.h"
#include "catalogue/explore/explorar_page_controller.h"
#include "catalogue/explore/explore_page_states.h"
#include "kit/style/fonts.h"
#include "kit/widgets/text_label.h"

#include <QEvent>
#include <QVBoxLayout>

namespace app::catalogue {

const services::LocalizedText WallpaperGrid::kEmptyText{"No wallpapers in this category yet.",
                                                        "Nenhum plano de fundo nesta categoria ainda.",
                                                        "No hay fondos de pantalla en esta categoría aún."};
// The same words stand in for each language: the constructor takes the English text, and a
// language change does not read it again.
const services::LocalizedText CategoryWallpaperGrid::kEmptyText{
    "No wallpapers available right now.", "No wallpapers available right now.", "No wallpapers available right now."};

WallpaperGrid::WallpaperGrid(std::vector<services::WallpaperModel> items,
                             const kit::Observable<services::MediaTypeFilter>& mediaFilter,
                             ExplorarPageController& controller, QWidget* parent)
    : QWidget(parent), m_items(std::move(items)), m_filter(mediaFilter), m_controller(controller)
{
    setObjectName(QStringLiteral("WallpaperGrid"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_empty = new kit::TextLabel(QString(), kit::TextStyle{14, 400, 0, kit::ColorToken::TextSecondary}, this);
    m_empty->setAlignment(Qt::AlignCenter);
    column->addWidget(m_empty);
    m_cards = new WallpaperCardGrid(WallpaperCardOptions::catalogue(), QMargins(), this);
    m_cards->setOnTap(
        [this](const services::WallpaperModel& wallpaper, WallpaperCard&) { openWallpaperDetails(this, wallpaper); });
    column->addWidget(m_cards);
    connect(&m_filter, &kit::ObservableSignal::changed, this, &WallpaperGrid::rebuild);
    rebuild();
}

void WallpaperGrid::setItems(std::vector<services::WallpaperModel> items)
{
    // Stored unfiltered, so that a later filter change can bring back items that are hidden now.
    m_items = std::move(items);
    rebuild();
}

bool WallpaperGrid::showsEmptyText() const
{
    // isHidden() tells what rebuild() set, even while the grid itself is not on screen;
    // isVisible() would be false then.
    return !m_empty->isHidden();
}

void WallpaperGrid::rebuild()
{
    auto shown = m_controller.filterByMediaType(m_items);
    // Read before the list is moved into the cards below.
    const bool empty = shown.empty();
    m_empty->setText(services::AppLocalizations::current().text(kEmptyText));
    m_empty->setVisible(empty);
    m_cards->setVisible(!empty);
    // Set even when nothing passes the filter, so shownItems() always matches the last filtering.
    m_cards->setItems(std::move(shown));
}

void WallpaperGrid::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // The language changes only the text here; the cards need no new filtering.
        m_empty->setText(services::AppLocalizations::current().text(kEmptyText));
    }
}

CategoryWallpaperGrid::CategoryWallpaperGrid(const CategoryPageState& page,
                                             const kit::Observable<services::MediaTypeFilter>& mediaFilter,
                                             ExplorarPageController& controller, QWidget* parent)
    : QWidget(parent), m_page(page)
{
    setObjectName(QStringLiteral("CategoryWallpaperGrid"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The skeletons and the empty column start where the cards' rows start, below the cards' lift room.
    m_loading = new SkeletonGrid(SkeletonGrid::kDefaultCount, QMargins(0, WallpaperCardGrid::kLiftRoom, 0, 0), this);
    column->addWidget(m_loading);

    m_empty = new QWidget(this);
    auto* emptyColumn = new QVBoxLayout(m_empty);
    // The lift room is added on top only, which leaves 80 pixels of space above and below the
    // glyph and text, counted from where the card rows start.
    emptyColumn->setContentsMargins(0, 80 + WallpaperCardGrid::kLiftRoom, 0, 80);
    emptyColumn->setSpacing(0);
    auto* glyph = new QLabel(kit::materialIcon(QStringLiteral("image_not_supported")), m_empty);
    glyph->setFont(kit::iconFont(64));
    glyph->setAlignment(Qt::AlignCenter);
    kit::setTextColor(glyph, kit::theme().color(kit::ColorToken::TextTertiary));
    emptyColumn->addWidget(glyph);
    emptyColumn->addSpacing(16);
    auto* text = new kit::TextLabel(QString::fromUtf8(kEmptyText.en),
                                    kit::TextStyle{14, 400, 0, kit::ColorToken::TextSecondary}, m_empty);
    text->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(text);
    column->addWidget(m_empty);

    // Starts without items, which rebuild() hands over. It watches the media filter by itself, so
    // the category widget does not have to.
    m_grid = new WallpaperGrid({}, mediaFilter, controller, this);
    column->addWidget(m_grid);

    m_moreRow = new QWidget(this);
    auto* moreColumn = new QVBoxLayout(m_moreRow);
    moreColumn->setContentsMargins(0, 16, 0, 0);
    moreColumn->addWidget(new SkeletonGrid(SkeletonGrid::kDefaultCount, QMargins(), m_moreRow));
    column->addWidget(m_moreRow);

    connect(&m_page.items(), &kit::ObservableSignal::changed, this, &CategoryWallpaperGrid::rebuild);
    connect(&m_page.loading(), &kit::ObservableSignal::changed, this, &CategoryWallpaperGrid::rebuild);
    rebuild();
}

bool CategoryWallpaperGrid::showsLoadingMoreRow() const
{
    return !m_moreRow->isHidden();
}

void CategoryWallpaperGrid::rebuild()
{
    const auto& items = m_page.items().value();
    const bool loading = m_page.loading().value();
    // No items gives Loading or Empty, depending on the flag; with items the view is Grid, and
    // loading then only adds the row of skeletons below. The items are counted before the media
    // filter: a page with 20 items of which none passes is still Grid, and the inner grid shows
    // its own empty text.
    m_view = items.empty() ? (loading ? View::Loading : View::Empty) : View::Grid;
    m_loading->setVisible(m_view == View::Loading);
    m_empty->setVisible(m_view == View::Empty);
    m_grid->setVisible(m_view == View::Grid);
    m_moreRow->setVisible(m_view == View::Grid && loading);
    // In the other views the hidden grid keeps the items it had.
    if (m_view == View::Grid) {
        m_grid->setItems(items);
    }
}

} // namespace app::catalogue
