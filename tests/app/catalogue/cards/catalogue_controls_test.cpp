#include "cards_test_support.h"

#include "catalogue/library/apply_sort_order.h"
#include "catalogue/collections/collection_tile.h"
#include "catalogue/explore/explorar_page_controller.h"
#include "catalogue/explore/explore_page_states.h"
#include "catalogue/explore/explore_sort_tabs.h"
#include "catalogue/common/search_field.h"
#include "catalogue/common/sort_order_toggle.h"
#include "catalogue/explore/wallpaper_grid.h"
#include "kit/widgets/auto_size_label.h"
#include "kit/widgets/text_label.h"

#include <QApplication>
#include <QGlyphRun>
#include <QLineEdit>
#include <QTextLayout>
#include <QPointer>

namespace app::testing {
namespace {

using namespace catalogue;
using services::SortOrderEnum;

TEST(ApplySortOrder, CopiesAndNeverChangesItsInput)
{
    const std::vector<int> stored{1, 2, 3};
    EXPECT_EQ(applySortOrder(SortOrderEnum::newest, stored), stored);
    EXPECT_EQ(applySortOrder(SortOrderEnum::oldest, stored), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(stored, (std::vector<int>{1, 2, 3}));
}

TEST_F(CardsTest, SearchFieldClearIconAndControllerOwnership)
{
    showRoot();
    QStringList reported;
    auto* own = new SearchField(
        QStringLiteral("Search..."), [&](const QString& t) { reported << t; }, nullptr, nullptr, m_root.get());
    own->setGeometry(40, 40, 320, 40);
    own->show();
    QPointer<SearchTextController> ownController = own->controller();
    EXPECT_TRUE(own->ownsController());
    EXPECT_FALSE(own->hasText());
    EXPECT_TRUE(own->clearButton()->isHidden());
    QTest::keyClicks(own->input(), QStringLiteral("ab"));
    EXPECT_EQ(reported, (QStringList{"a", "ab"}));
    EXPECT_FALSE(own->clearButton()->isHidden());
    test_support::saveWidgetShot(own, QStringLiteral("catalogue_search_field_text"));
    reported.clear();
    QTest::mouseClick(own->clearButton(), Qt::LeftButton);
    EXPECT_EQ(reported, QStringList{QString()});
    EXPECT_TRUE(own->input()->text().isEmpty());
    EXPECT_TRUE(own->clearButton()->isHidden());
    delete own;
    EXPECT_TRUE(ownController.isNull());

    // A page's controller: prefilled, followed both ways, and left alive.
    SearchTextController pageController;
    pageController.setText(QStringLiteral("sea"));
    kit::Observable<bool> loading{true};
    auto* given = new SearchField(
        QStringLiteral("Search..."), [](const QString&) {}, &pageController, &loading, m_root.get());
    EXPECT_FALSE(given->ownsController());
    EXPECT_EQ(given->input()->text(), QStringLiteral("sea"));
    EXPECT_FALSE(given->clearButton()->isHidden());
    EXPECT_TRUE(given->showsSpinner());
    loading.set(false);
    EXPECT_FALSE(given->showsSpinner());
    pageController.clear();
    EXPECT_TRUE(given->input()->text().isEmpty());
    EXPECT_TRUE(given->clearButton()->isHidden());
    delete given;
    pageController.setText(QStringLiteral("still here"));
    EXPECT_EQ(pageController.text(), QStringLiteral("still here"));
}

TEST_F(CardsTest, SortControlsReportEveryClickAlsoOnTheCurrentValue)
{
    showRoot();
    kit::Observable<SortOrderEnum> order{SortOrderEnum::newest};
    std::vector<SortOrderEnum> orders;
    auto* toggle = new SortOrderToggle(
        order, [&](SortOrderEnum o) { orders.push_back(o); }, QMargins(40, 24, 40, 24), m_root.get());
    toggle->resize(toggle->sizeHint());
    toggle->show();
    EXPECT_EQ(toggle->pillText(SortOrderEnum::newest), QStringLiteral("Newest"));
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->pillRect(SortOrderEnum::newest).center());
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->pillRect(SortOrderEnum::oldest).center());
    QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(2, 2)); // the padding is no pill
    EXPECT_EQ(orders, (std::vector<SortOrderEnum>{SortOrderEnum::newest, SortOrderEnum::oldest}));
    services::SettingsController::instance().setLanguage(QStringLiteral("es"));
    EXPECT_EQ(toggle->pillText(SortOrderEnum::oldest), QStringLiteral("Más Antiguos"));
    services::SettingsController::instance().setLanguage(QStringLiteral("pt"));
    EXPECT_EQ(toggle->pillText(SortOrderEnum::newest), QStringLiteral("Mais Recentes"));

    std::vector<services::ExploreSort> sorts;
    auto* tabs = new ExploreSortTabs(
        services::ExploreSort::newest, [&](services::ExploreSort s) { sorts.push_back(s); },
        {{QStringLiteral("Newest"), services::ExploreSort::newest},
         {QStringLiteral("Most downloaded"), services::ExploreSort::mostDownloaded}},
        m_root.get());
    tabs->resize(tabs->sizeHint());
    tabs->show();
    EXPECT_EQ(tabs->height(), 38);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    EXPECT_EQ(
        sorts,
        (std::vector<services::ExploreSort>{services::ExploreSort::newest, services::ExploreSort::mostDownloaded}));
}

TEST_F(CardsTest, CollectionTileCoverAndTitleFit)
{
    showRoot();
    // No local files for covers: a path from the back end shows the placeholder.
    const QString local = m_dir.filePath(QStringLiteral("cover.png"));
    QImage red(64, 36, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(local));
    auto* tile = new CollectionTile(QString(120, QLatin1Char('W')), QStringLiteral("12 wallpapers"),
                                    QStringLiteral("Trending now"), local, false, m_root.get());
    tile->setGeometry(0, 0, 400, 225);
    tile->show();
    QCoreApplication::processEvents();
    // The offscreen pointer rests at the window's corner, over this tile: move it off.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(tile, &leave);
    // At rest the box is the whole cell, its text 24 from the cell's left edge (a small tile).
    EXPECT_EQ(tile->boxRect(), QRectF(0, 0, 400, 225));
    EXPECT_EQ(tile->titleLabel()->geometry().left(), 24);
    EXPECT_FALSE(tile->hasCover());
    EXPECT_FALSE(tile->isLoadingCover());
    // The long title shrinks to 12 px and is then cut.
    EXPECT_EQ(tile->titleLabel()->fittedPixelSize(), kit::theme().textPx(12));
    EXPECT_TRUE(tile->titleLabel()->shownText().endsWith(QChar(0x2026)));

    const auto seeded = seededWallpaper();
    auto* web = new CollectionTile(QStringLiteral("Nature"), std::nullopt, std::nullopt, seeded.thumbnailUrl, true,
                                   m_root.get());
    web->setGeometry(420, 0, 600, 338);
    web->show();
    ASSERT_TRUE(pumpUntil([&] { return web->hasCover(); }));
    EXPECT_EQ(web->titleLabel()->fittedPixelSize(), kit::theme().textPx(32));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(web, &enter);
    EXPECT_DOUBLE_EQ(web->scale(), 1.02);

    auto* unreachable = new CollectionTile(QStringLiteral("Gone"), std::nullopt, std::nullopt,
                                           QStringLiteral("http://127.0.0.1:1/c.jpg"), false, m_root.get());
    unreachable->setGeometry(0, 240, 400, 225);
    unreachable->show();
    ASSERT_TRUE(pumpUntil([&] { return !unreachable->isLoadingCover(); }));
    EXPECT_FALSE(unreachable->hasCover());
    test_support::saveWidgetShot(m_root.get(), QStringLiteral("catalogue_collection_tiles"));
}

// Hovered, the tile's box grows to 1.02 around its centre, past its cell, and casts its shadow below; left, both go.
TEST_F(CardsTest, CollectionTileGrowsPastItsCellAndCastsItsShadowWhenHovered)
{
    showRoot();
    auto* tile =
        new CollectionTile(QStringLiteral("Nature"), std::nullopt, std::nullopt, std::nullopt, false, m_root.get());
    const QRect cell(100, 100, 400, 225);
    tile->setGeometry(cell);
    tile->show();
    QCoreApplication::processEvents();
    const int ground = qRed(m_root->grab().toImage().pixel(cell.left() - 2, cell.center().y()));
    const QPoint rim(cell.left() - 2, cell.center().y());          // inside the grown box, outside the cell
    const QPoint shadow(cell.center().x(), cell.bottom() + 4 + 8); // under the grown box
    const auto shades = [&] {
        const QImage shot = m_root->grab().toImage();
        return std::pair{qRed(shot.pixel(rim)), qRed(shot.pixel(shadow))};
    };
    EXPECT_EQ(shades(), std::pair(ground, ground));

    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(tile, &enter);
    QCoreApplication::processEvents();
    EXPECT_EQ(tile->boxRect(), QRectF(-4, -2.25, 408, 229.5));
    const auto [rimHovered, shadowHovered] = shades();
    EXPECT_GE(rimHovered, ground + 4);
    EXPECT_LE(shadowHovered, ground - 2);
    test_support::saveWidgetShot(m_root.get(), QStringLiteral("catalogue_collection_tile_hovered"));

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(tile, &leave);
    QCoreApplication::processEvents();
    EXPECT_EQ(shades(), std::pair(ground, ground));
}

TEST_F(CardsTest, ExploreGridsFollowTheFilterAndThePageState)
{
    showRoot();
    auto& explore = ExplorarPageController::instance();
    std::vector<services::WallpaperModel> videos{wallpaper("v1", {}, {}, services::WallpaperTypeEnum::video),
                                                 wallpaper("v2", {}, {}, services::WallpaperTypeEnum::video)};
    auto* grid = new WallpaperGrid(videos, explore.mediaFilter(), explore, m_root.get());
    grid->setGeometry(0, 0, 1200, 600);
    grid->show();
    EXPECT_FALSE(grid->showsEmptyText());
    EXPECT_EQ(grid->shownItems().size(), 2u);
    explore.setMediaFilter(services::MediaTypeFilter::image);
    EXPECT_TRUE(grid->showsEmptyText());
    EXPECT_EQ(grid->emptyLabel()->text(), QStringLiteral("No wallpapers in this category yet."));

    // A click on a card opens its details.
    explore.setMediaFilter(services::MediaTypeFilter::all);
    QCoreApplication::processEvents();
    ASSERT_TRUE(grid->cards()->cardAt(0));
    QTest::mouseClick(grid->cards()->cardAt(0), Qt::LeftButton, {}, QPoint(60, 40));
    ASSERT_TRUE(overlay());
    EXPECT_EQ(overlay()->dialogs().size(), 1);
    overlay()->dialogs().front()->dismiss();

    ASSERT_TRUE(pumpUntil([&] { return !explore.pageStateFor(std::nullopt).loading().value(); }));
    const auto& all = explore.pageStateFor(std::nullopt);
    explore.setSort(services::ExploreSort::mostDownloaded); // starts the first page again
    auto* category = new CategoryWallpaperGrid(all, explore.mediaFilter(), explore, m_root.get());
    category->setGeometry(0, 0, 1200, 700);
    category->show();
    EXPECT_TRUE(all.loading().value());
    EXPECT_EQ(category->view(), CategoryWallpaperGrid::View::Loading);
    ASSERT_TRUE(pumpUntil([&] { return !all.loading().value(); }));
    EXPECT_EQ(category->view(), CategoryWallpaperGrid::View::Grid);
    EXPECT_FALSE(category->showsLoadingMoreRow());
    EXPECT_EQ(category->grid()->shownItems().size(), all.items().value().size());
    // Let the cards' pictures land before the loader goes.
    ASSERT_TRUE(pumpUntil([&] {
        for (auto* cards : {grid->cards(), category->grid()->cards()}) {
            for (int index : cards->shownIndexes()) {
                if (cards->cardAt(index)->pictureState() == WallpaperCard::PictureState::Loading) {
                    return false;
                }
            }
        }
        return true;
    }));
}

} // namespace
} // namespace app::testing

namespace app::testing {
namespace {

// Titles and file names in any script draw real glyphs (never the empty box): text falls back from Inter to the
// installed Noto families.
TEST(CatalogueTextTest, TextInEveryScriptHasGlyphs)
{
    for (const char* text : {"海.jpg", "東京の夜", "서울", "Привет", "Ελλάδα", "مرحبا", "שלום", "नमस्ते", "สวัสดี"}) {
        SCOPED_TRACE(text);
        QTextLayout layout(QString::fromUtf8(text), kit::theme().font(12, 500));
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const auto runs = layout.glyphRuns();
        ASSERT_FALSE(runs.isEmpty());
        for (const QGlyphRun& run : runs) {
            for (const quint32 glyph : run.glyphIndexes()) {
                EXPECT_NE(glyph, 0u) << run.rawFont().familyName().toStdString();
            }
        }
    }
}

// The search field's text cursor is drawn in the accent colour while the text stays white.
TEST_F(CardsTest, SearchFieldCursorIsTheAccent)
{
    showRoot();
    auto* field = new catalogue::SearchField(
        QStringLiteral("Search Assets"), [](const QString&) {}, nullptr, nullptr, m_root.get());
    field->setGeometry(0, 0, 260, 40);
    field->show();
    QApplication::setActiveWindow(m_root.get());
    field->input()->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(field->input()->hasFocus());
    const QColor accent = services::SettingsController::instance().accentColor();
    const QImage shot = field->input()->grab().toImage();
    int accentPixels = 0;
    for (int x = 0; x < std::min(12, shot.width()); ++x) {
        for (int y = 0; y < shot.height(); ++y) {
            const QColor pixel = shot.pixelColor(x, y);
            accentPixels += std::abs(pixel.red() - accent.red()) + std::abs(pixel.green() - accent.green()) +
                        std::abs(pixel.blue() - accent.blue()) <
                    24
                ? 1
                : 0;
        }
    }
    EXPECT_GT(accentPixels, 6);
}

} // namespace
} // namespace app::testing
