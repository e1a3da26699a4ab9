/*
 * Shows the user's imports in a virtual grid where cell 0 is the import tile and cell n is import
 * n - 1. A change of the library's list or sort order runs rebuild(), which refills m_imports and
 * rebinds the cells; gestures on a card go the other way, by import id, to apply() or
 * confirmRemove(). Files arrive from the dialog or from a drop on the tile and both end in
 * importPersonalFiles(); neither path touches the grid, which waits for the library's signal. The
 * drop listener writes m_isDragging, and the tiles animate from it.
 */
#include "catalogue/library/personal_wallpaper_section.h"

#include "catalogue/cards/wallpaper_card.h"
#include "catalogue/library/apply_sort_order.h"
#include "catalogue/library/personal_imports.h"
#include "catalogue/library/remove_personal_dialog.h"
#include "kit/core/failure.h"
#include "kit/core/liveness.h"
#include "kit/core/log.h"
#include "kit/style/fonts.h"
#include "kit/style/palette.h"
#include "kit/style/theme.h"
#include "kit/widgets/text_label.h"
#include "kit/widgets/virtual_grid.h"
#include "services/app/module_plugins.h"
#include "services/library/installed_controller.h"
#include "services/settings/settings_controller.h"
#include "workspace/wallpaper_actions.h"
#include "workspace/wallpaper_service.h"

#include <QEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace app::catalogue {

using kit::palette::withOpacity;
using services::AppLocalizations;
using services::InstalledController;

const services::LocalizedText PersonalWallpaperSection::kHeading{"My Wallpapers", "Meus Wallpapers",
                                                                 "Mis Fondos de Pantalla"};
const services::LocalizedText ImportTile::kTitle{"Import Wallpaper", "Importar Wallpaper",
                                                 "Importar Fondo de Pantalla"};
const services::LocalizedText ImportTile::kLine{"Drop file here or click to browse",
                                                "Arraste o arquivo ou clique para buscar",
                                                "Suelte el archivo aquí o haga clic para examinar"};

namespace {

constexpr std::chrono::milliseconds kDragTransition{200};
constexpr double kPictureRadius = 8; // the card picture's corners

// Read again at each paint rather than stored, so a repaint is enough to show a new accent.
QColor accent()
{
    return services::SettingsController::instance().accentColor();
}

// The round delete button of a hovered import.
class DeleteButton : public QWidget {
public:
    static constexpr int kSize = 26; // 14 px glyph + 6 px padding around it

    DeleteButton(std::function<void()> tap, QWidget* parent) : QWidget(parent), m_tap(std::move(tap))
    {
        setObjectName(QStringLiteral("PersonalDeleteButton"));
        setFixedSize(kSize, kSize);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Accepting the press stops Qt from passing it up through the overlay to the card, so a click
    // on the button does not also press the import.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        event->accept();
        // A release outside the button's square cancels the click, as does any button but the left
        // one.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            m_tap();
        }
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(kit::palette::kLightRed, 0.9));
        painter.drawEllipse(QRectF(rect()));
        painter.setFont(kit::iconFont(14));
        painter.setPen(QColor::fromRgba(kit::palette::kWhite));
        painter.drawText(QRectF(rect()), Qt::AlignCenter, kit::materialIcon(QStringLiteral("delete")));
    }

private:
    std::function<void()> m_tap;
};

// Over an import's picture: the bottom gradient with the file name, and the delete button while hovered. Clicks
// elsewhere reach the card.
class PersonalCardOverlay : public QWidget {
public:
    // The card is both parent and reference, so the overlay is deleted along with it. No mouse
    // handler is overridden here: Qt's default leaves presses unaccepted and they travel on to the
    // card.
    PersonalCardOverlay(WallpaperCard& card, std::function<void(const QString& id)> remove)
        : QWidget(&card), m_card(card)
    {
        setObjectName(QStringLiteral("PersonalCardOverlay"));
        // The id is read at the moment of the click. The card is rebound to other imports as cells
        // are reused, so an id captured here would soon name the wrong one.
        m_delete = new DeleteButton([this, remove = std::move(remove)] { remove(m_card.wallpaper().id); }, this);
        m_delete->hide();
        connect(&card, &WallpaperCard::hoveredChanged, this, [this](bool hovered) { m_delete->setVisible(hovered); });
        connect(&kit::theme(), &kit::Theme::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    // Keeps the button 8 px from the top and right edges: in an overlay 300 px wide its x is 300 -
    // 8 - 26 = 266.
    void resizeEvent(QResizeEvent*) override { m_delete->move(width() - 8 - DeleteButton::kSize, 8); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF strip(0, height() - 40, width(), 40);
        QLinearGradient gradient(strip.topLeft(), strip.bottomLeft());
        gradient.setColorAt(0, withOpacity(kit::palette::kBlack, 0.0));
        gradient.setColorAt(1, withOpacity(kit::palette::kBlack, 0.8));
        // The picture has rounded corners; keep the strip inside them.
        QPainterPath clip;
        // The picture's own corners.
        clip.addRoundedRect(QRectF(rect()), kPictureRadius, kPictureRadius);
        painter.setClipPath(clip);
        painter.fillRect(strip, gradient);
        const QFont font = kit::theme().font(12, 500);
        painter.setFont(font);
        painter.setPen(QColor::fromRgba(kit::palette::kWhite));
        const QFontMetricsF metrics(font);
        const double lineHeight = metrics.height();
        // The name's line ends 8 px above the bottom with 12 px free at each side. At a width of
        // 300 it has 276 px, and a longer name is cut with an ellipsis.
        const QRectF line(12, height() - 8 - lineHeight, width() - 24, lineHeight);
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(m_card.wallpaper().title, Qt::ElideRight, line.width()));
    }

private:
    WallpaperCard& m_card;
    DeleteButton* m_delete = nullptr;
};

// A cell of the section's grid: the import tile for index 0, an import's card otherwise. Both live in every cell
// (cells are reused for any index); only one is shown.
class PersonalCell : public QWidget {
public:
    PersonalCell(const kit::Observable<bool>& dragging, QWidget* parent) : QWidget(parent)
    {
        m_tile = new ImportTile(dragging, this);
        m_card = new WallpaperCard(WallpaperCardOptions::personal(), this);
        m_card->hide();
    }

    [[nodiscard]] ImportTile* tile() const { return m_tile; }
    [[nodiscard]] WallpaperCard* card() const { return m_card; }
    // isHidden() reads the tile's own flag. isVisible() would also be false while the page or
    // another ancestor is hidden, and the cell would then pass for a card.
    [[nodiscard]] bool isTile() const { return !m_tile->isHidden(); }

    void showTile(bool tile)
    {
        m_tile->setVisible(tile);
        m_card->setVisible(!tile);
    }

protected:
    // The cell reaches the lift room above its row: the tile sits at the row's top, like a resting card's picture.
    void resizeEvent(QResizeEvent*) override
    {
        m_tile->setGeometry(rect().adjusted(0, WallpaperCard::kLiftPx, 0, 0));
        m_card->setGeometry(rect());
    }

private:
    ImportTile* m_tile = nullptr;
    WallpaperCard* m_card = nullptr;
};

} // namespace

// ---- ImportTile --------------------------------------------------------------------------------------------------

ImportTile::ImportTile(const kit::Observable<bool>& dragging, QWidget* parent) : QWidget(parent), m_dragging(dragging)
{
    setObjectName(QStringLiteral("ImportTile"));
    setCursor(Qt::PointingHandCursor);
    // Jumps without animating, so a tile made in the middle of a drag has the right colours from
    // its first paint.
    m_highlight.jumpTo(dragging.value() ? 1.0 : 0.0);
    connect(&m_highlight, &kit::Animation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&dragging, &kit::ObservableSignal::changed, this, [this] {
        m_highlight.animateTo(m_dragging.value() ? 1.0 : 0.0, kDragTransition, kit::curves::standard());
    });
    connect(&kit::theme(), &kit::Theme::changed, this, qOverload<>(&QWidget::update));
    // The accent comes from the settings and the other colours from the theme, so the tile has to
    // repaint on either signal.
    connect(&services::SettingsController::instance(), &services::SettingsController::changed, this,
            qOverload<>(&QWidget::update));
}

QRectF ImportTile::boxRect() const
{
    // A width of 320 gives a box 180 high. If the tile is only 150 high, the box stops at 150
    // instead of running past its bottom edge.
    const double boxHeight = std::min<double>(height(), width() * 9.0 / 16.0);
    return QRectF(0, 0, width(), boxHeight);
}

void ImportTile::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void ImportTile::mouseReleaseEvent(QMouseEvent* event)
{
    // Only the box counts as the button: the part of the cell below it does nothing, and dragging
    // off the box before the release cancels the click.
    if (event->button() == Qt::LeftButton && boxRect().contains(event->position())) {
        emit clicked();
    }
}

void ImportTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double t = m_highlight.value();
    const QColor a = accent();
    // The 2 px pen is centred on its path, so moving the path in by 1 px on each side keeps the
    // whole stroke inside the box.
    const QRectF box = boxRect().adjusted(1, 1, -1, -1);
    painter.setPen(QPen(kit::mixColor(kit::theme().color(kit::ColorToken::Border), a, t), 2));
    // Both ends of the mix carry the accent and differ in opacity alone, so the fill fades in
    // without passing through another hue.
    painter.setBrush(kit::mixColor(withOpacity(a, 0.0), withOpacity(a, 0.1), t));
    painter.drawRoundedRect(box, 8, 8);

    // The glyph, 12 px, the title, 4 px, the line (wrapped when long): centred as one block.
    const QFont glyphFont = kit::iconFont(32);
    const QFont titleFont = kit::theme().font(14, 600);
    const QFont lineFont = kit::theme().font(12);
    const auto strings = AppLocalizations::current();
    const double textWidth = box.width() - 24;
    const double titleHeight = QFontMetricsF(titleFont).height();
    // Measured with the same font, width and wrap flags as the final drawText(). If these drift
    // apart, the block is no longer centred and wrapped text can be cut off.
    const QRectF lineBounds = QFontMetricsF(lineFont).boundingRect(
        QRectF(0, 0, textWidth, box.height()), Qt::AlignHCenter | Qt::TextWordWrap, strings.text(kLine));
    const double lineHeight = lineBounds.height();
    // With a title 18 px high and a line wrapped to 30 px, the block is 32 + 12 + 18 + 4 + 30 = 96
    // px, so it starts 48 px above the centre of the box.
    const double blockHeight = 32 + 12 + titleHeight + 4 + lineHeight;
    double y = box.center().y() - blockHeight / 2;
    painter.setFont(glyphFont);
    painter.setPen(kit::mixColor(kit::theme().color(kit::ColorToken::TextSecondary), a, t));
    painter.drawText(QRectF(box.left(), y, box.width(), 32), Qt::AlignCenter,
                     kit::materialIcon(QStringLiteral("add_photo_alternate")));
    y += 32 + 12;
    const double left = box.left() + 12;
    painter.setFont(titleFont);
    painter.setPen(kit::theme().color(kit::ColorToken::TextPrimary));
    // The title is shortened rather than wrapped, because the block height above reserves a single
    // line for it.
    painter.drawText(QRectF(left, y, textWidth, titleHeight), Qt::AlignCenter,
                     QFontMetricsF(titleFont).elidedText(strings.text(kTitle), Qt::ElideRight, textWidth));
    y += titleHeight + 4;
    painter.setFont(lineFont);
    painter.setPen(kit::theme().color(kit::ColorToken::TextSecondary));
    painter.drawText(QRectF(left, y, textWidth, lineHeight), Qt::AlignHCenter | Qt::TextWordWrap, strings.text(kLine));
}

// ---- PersonalWallpaperSection ------------------------------------------------------------------------------------

PersonalWallpaperSection::PersonalWallpaperSection(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PersonalWallpaperSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_heading = new kit::TextLabel(AppLocalizations::current().text(kHeading),
                                   kit::TextStyle{20, 700, 0, kit::ColorToken::TextPrimary}, this);
    m_heading->setContentsMargins(40, 0, 40, 0);
    column->addWidget(m_heading);
    // The grid's first row keeps the room for the cards' hover lift above it.
    column->addSpacing(16 - WallpaperCard::kLiftPx);

    kit::GridGeometry geometry;
    // The padding above the first row equals the overhang of the cells, so a lifted card in that
    // row still has its room within the grid.
    geometry.padding = QMargins(40, WallpaperCard::kLiftPx, 40, 0);
    geometry.cellOverhangTop = WallpaperCard::kLiftPx;
    m_grid = new kit::VirtualGrid(
        geometry,
        [this](QWidget* parentCell) -> QWidget* {
            // The handlers are connected once, when the cell is made, and stay while it is reused
            // for other indexes. They must therefore look up the import from the card's current
            // model and not remember an index.
            auto* cell = new PersonalCell(m_isDragging, parentCell);
            connect(cell->tile(), &ImportTile::clicked, this, [this] { browse(); });
            WallpaperCard* card = cell->card();
            card->setOnTap([this](WallpaperCard& c) {
                for (const auto& import : m_imports) {
                    if (import.id == c.wallpaper().id) {
                        // apply() takes its own copy of the import, so it can go on after a
                        // rebuild() has replaced m_imports during the monitor question. The
                        // QPointer turns null if the section is deleted meanwhile.
                        apply(QPointer<QWidget>(this), import);
                        return;
                    }
                }
            });
            card->setOnLongPress(
                [this](WallpaperCard& c) { confirmRemove(QPointer<QWidget>(this), c.wallpaper().id); });
            card->setOnSecondaryTap(
                [this](WallpaperCard& c) { confirmRemove(QPointer<QWidget>(this), c.wallpaper().id); });
            card->setOverlay([this](WallpaperCard& c) -> QWidget* {
                return new PersonalCardOverlay(
                    c, [this](const QString& id) { confirmRemove(QPointer<QWidget>(this), id); });
            });
            return cell;
        },
        [this](QWidget* cell, int index) { bindCell(cell, index); }, this);
    m_grid->setObjectName(QStringLiteral("personal_grid"));
    connect(m_grid, &kit::VirtualGrid::cellVisibilityChanged, this, [](QWidget* cell, int, double fraction) {
        // This cast, like those in bindCell(), importTile() and cardAt(), relies on the factory
        // above making nothing but PersonalCell. Change the cell type there and all of them must
        // follow.
        static_cast<PersonalCell*>(cell)->card()->setVisibleFraction(fraction);
    });
    column->addWidget(m_grid);

    auto& library = InstalledController::instance();
    connect(&library.personalWallpapers(), &kit::ObservableSignal::changed, this, &PersonalWallpaperSection::rebuild);
    connect(&library.sortOrder(), &kit::ObservableSignal::changed, this, &PersonalWallpaperSection::rebuild);
    // The two connections handle later changes; this call fills the grid with what the library
    // holds now.
    rebuild();
    listenForDrops();
}

PersonalWallpaperSection::~PersonalWallpaperSection()
{
    // Only while the host's facility is still the one listened to (tests take their registry away first).
    if (m_dropId != 0 && services::facility<engine::FileDrop>() == m_drop) {
        m_drop->removeListener(m_dropId);
    }
}

void PersonalWallpaperSection::rebuild()
{
    auto& library = InstalledController::instance();
    m_imports = applySortOrder(library.sortOrder().value(), library.personalWallpapers().value());
    // The extra cell is the import tile: five imports make six cells, and an empty library still
    // shows the tile.
    m_grid->setCount(static_cast<int>(m_imports.size()) + 1);
    // A new sort order leaves the count unchanged, so the cells have to be rebound explicitly to
    // show the imports in their new places.
    m_grid->rebindAll();
}

void PersonalWallpaperSection::bindCell(QWidget* widget, int index)
{
    auto* cell = static_cast<PersonalCell*>(widget);
    cell->showTile(index == 0);
    // Index 3 shows m_imports[2]. Index 0 has no import behind it, and an index beyond the list is
    // skipped rather than read out of range.
    if (index > 0 && index <= static_cast<int>(m_imports.size())) {
        cell->card()->setWallpaper(personalCardModel(m_imports[static_cast<std::size_t>(index - 1)]));
    }
}

ImportTile* PersonalWallpaperSection::importTile() const
{
    // The grid makes cells on demand, so callers have to handle null here even though index 0 is
    // always part of the count.
    auto* cell = static_cast<PersonalCell*>(m_grid->cellWidget(0));
    return cell ? cell->tile() : nullptr;
}

WallpaperCard* PersonalWallpaperSection::cardAt(int position) const
{
    // Positions count imports while cells also count the tile, so position 0 is cell 1.
    auto* cell = static_cast<PersonalCell*>(m_grid->cellWidget(position + 1));
    return cell ? cell->card() : nullptr;
}

void PersonalWallpaperSection::listenForDrops()
{
    // Runs from the constructor and again at each show. A nonzero id means the section is already
    // registered, so no second listener is added; if the host had no drop facility before, the
    // next show tries again.
    if (m_dropId != 0) {
        return;
    }
    m_drop = services::facility<engine::FileDrop>();
    if (m_drop == nullptr) {
        return;
    }
    // The facility holds these callbacks, and the destructor can leave them registered, so each
    // one checks this QPointer before touching the section.
    QPointer<PersonalWallpaperSection> self(this);
    // The first two callbacks test the position anew each time, so moving off the tile clears the
    // highlight even while the files are still over the window.
    m_dropId = m_drop->addListener({
        [self](engine::FileDrop::Point at) {
            if (self) {
                self->setDragging(self->hitsTile(at));
            }
        },
        [self](engine::FileDrop::Point at) {
            if (self) {
                self->setDragging(self->hitsTile(at));
            }
        },
        [self] {
            if (self) {
                self->setDragging(false);
            }
        },
        [self](const std::vector<std::string>& paths, engine::FileDrop::Point at) {
            if (!self) {
                return;
            }
            // Comes before the hit test because a drop beside the tile ends the drag too, and the
            // early return below would otherwise leave the highlight on.
            self->setDragging(false);
            if (!self->hitsTile(at)) {
                return;
            }
            std::vector<QString> files;
            files.reserve(paths.size());
            for (const auto& path : paths) {
                files.push_back(QString::fromStdString(path));
            }
            // Not awaited: the converted paths move into the coroutine, which then depends neither
            // on the facility's list nor on this section.
            importPersonalFiles(std::move(files));
        },
    });
}

// Drop positions are in the view's coordinates: the window that holds the page.
bool PersonalWallpaperSection::hitsTile(engine::FileDrop::Point at) const
{
    // With the tile's cell not made, or the page hidden, there is nothing to drop on and the files
    // are ignored.
    ImportTile* tile = importTile();
    if (tile == nullptr || !tile->isVisible()) {
        return false;
    }
    // For a tile whose corner is at (40, 200) in the window, a drop at (100, 250) becomes (60,
    // 50).
    const QPointF local = tile->mapFrom(tile->window(), QPointF(at.x, at.y));
    // The box alone is not enough: part of it can be scrolled out of view, and a drop on whatever
    // is shown at that spot must not import. visibleRegion() leaves those parts out.
    return tile->boxRect().contains(local) && tile->visibleRegion().contains(local.toPoint());
}

void PersonalWallpaperSection::setDragging(bool dragging)
{
    // Positions keep coming during a drag. Publishing only real changes keeps each one from
    // starting the tile's 200 ms animation over.
    if (m_isDragging.value() != dragging) {
        m_isDragging.publish(dragging);
    }
}

QCoro::Task<> PersonalWallpaperSection::browse()
{
    // The section can be deleted while the dialog is open. The guard is asked after the wait, and
    // a choice made for a section that is gone is dropped.
    kit::LivenessGuard guard(this);
    engine::FileDialog::Options options;
    options.filters = {{"Wallpapers", {}}};
    // The filter is built from the list that isAcceptedImport() checks, so a type added there
    // appears in the dialog as well.
    for (const QString& extension : acceptedImportExtensions()) {
        options.filters.front().extensions.push_back(extension.toStdString());
    }
    options.multiple = true;
    auto choosing = services::chooseFiles(std::move(options));
    const std::vector<std::string> chosen = co_await std::move(choosing);
    if (!guard || chosen.empty()) {
        co_return;
    }
    std::vector<QString> files;
    for (const auto& path : chosen) {
        files.push_back(QString::fromStdString(path));
    }
    // Dialogs may let other files through; importPersonalFiles takes the accepted types only.
    co_await importPersonalFiles(std::move(files));
}

QCoro::Task<> PersonalWallpaperSection::apply(QPointer<QWidget> context, services::PersonalWallpaperModel import)
{
    // A file deleted behind our back is still tried: its failure is logged and the user's record stays.
    auto picking = workspace::WallpaperActions::pickMonitor(context);
    const std::optional<int> choice = co_await std::move(picking);
    auto& service = workspace::WallpaperService::instance();
    // With several monitors, a missing choice means the question got no answer, and nothing is
    // applied. With one monitor, a missing choice does not stop the apply.
    if (!choice && service.hasMultipleMonitors()) {
        co_return;
    }
    // Choice 1 is passed on as monitor 1, while -1 or no choice becomes nullopt, which names no
    // particular monitor.
    const std::optional<int> monitor = (choice && *choice >= 0) ? choice : std::nullopt;
    // The tap handler starts this coroutine without awaiting it, so an exception from the apply
    // would reach nobody there; it ends here as a log line.
    try {
        auto applying = service.apply(personalCardModel(import), import.filePath, monitor);
        co_await std::move(applying);
    } catch (const std::exception& e) {
        kit::logLine(QStringLiteral("[PersonalWallpaperSection] Erro ao aplicar wallpaper: ") + kit::errorText(e));
    }
}

QCoro::Task<> PersonalWallpaperSection::confirmRemove(QPointer<QWidget> context, QString importId)
{
    // The context can be deleted before this runs, and OverlayHost needs a widget to find where
    // the dialog belongs.
    if (!context) {
        co_return;
    }
    // The dialog gets the id and its answer is not read here. The grid changes only once the
    // library signals a new list.
    auto showing = kit::OverlayHost::of(context).showDialog(new RemovePersonalDialog(std::move(importId)));
    co_await std::move(showing);
}

void PersonalWallpaperSection::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    listenForDrops();
}

void PersonalWallpaperSection::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // The heading stores its text and needs the new one. The tile looks up its strings while
        // painting, so a repaint is enough, and a tile not made yet will start in the new
        // language.
        m_heading->setText(AppLocalizations::current().text(kHeading));
        if (ImportTile* tile = importTile()) {
            tile->update();
        }
    }
}

} // namespace app::catalogue
