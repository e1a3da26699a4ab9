#include "cards_test_support.h"

#include "catalogue/explore/category_chip.h"
#include "catalogue/collections/collection_tile.h"
#include "catalogue/explore/explorar_page_controller.h"
#include "catalogue/explore/explore_page.h"
#include "catalogue/explore/menu_pill.h"
#include "catalogue/explore/pill_menu_list.h"
#include "kit/widgets/smooth_scroll_area.h"
#include "kit/widgets/text_label.h"

#include <QMouseEvent>
#include <QTest>

#include <sqlite3.h>

#include <algorithm>

namespace app::testing {
namespace {

using catalogue::ExplorarPageController;
using catalogue::ExplorePage;
using catalogue::MenuPill;
using catalogue::PillMenuList;

// The explore page's chips, overflow pill and list, media pill and featured block over the dev back end (All and
// 124 tags: 125 categories, 6 collections), with the catalogue cut down where a case needs fewer.
class ExploreMenusTest : public CardsTest {
protected:
    ExplorePage* openPage()
    {
        m_root->resize(1280, 800);
        auto* page = new ExplorePage(m_root.get());
        page->resize(m_root->size());
        showRoot();
        EXPECT_TRUE(pumpUntil(
            [&] { return !ExplorarPageController::instance().loading().value() && !page->chips().isEmpty(); }));
        return page;
    }

    // Keeps the first `tags` tags (as the back end lists them) and the first `collections` collections.
    void trimCatalogue(int tags, int collections)
    {
        const QString file = m_dir.filePath(QStringLiteral("server/devserver.sqlite"));
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
        const QByteArray sql =
            QStringLiteral("DELETE FROM wallpaper_tags WHERE tag_id NOT IN (SELECT id FROM tags ORDER BY "
                           "is_category DESC, name_fold, id LIMIT %1);"
                           "DELETE FROM tags WHERE id NOT IN (SELECT id FROM tags ORDER BY is_category DESC, "
                           "name_fold, id LIMIT %1);"
                           "DELETE FROM collections WHERE id NOT IN (SELECT id FROM collections ORDER BY "
                           "sort_order, title LIMIT %2);")
                .arg(tags)
                .arg(collections)
                .toUtf8();
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }

    static void click(QWidget* widget, QPoint at)
    {
        QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &release);
        QCoreApplication::processEvents();
    }
    static void click(QWidget* widget) { click(widget, widget->rect().center()); }

    // Opens the list of `pill` by a click and chooses row `row` by a click at its place.
    PillMenuList* openList(MenuPill* pill)
    {
        // The list opens under the pill where it is then: let the chips' layout settle first, as it has long
        // before a user's click (on a loaded machine the first pass can still be pending).
        QPoint last(-1, -1);
        EXPECT_TRUE(pumpUntil([&] {
            const QPoint now = pill->mapTo(m_root.get(), QPoint(0, 0));
            const bool settled = now == last;
            last = now;
            return settled;
        }));
        click(pill);
        return PillMenuList::openIn(m_root.get());
    }
    void chooseRow(PillMenuList* list, int row)
    {
        list->scrollArea()->scrollTo(row * PillMenuList::kRowHeight);
        QCoreApplication::processEvents();
        QWidget* rows = list->scrollArea()->widget();
        const QPoint at = rows->mapFrom(list, list->rowRect(row).center());
        click(rows, at);
    }

    [[nodiscard]] QStringList categoryNames() const
    {
        QStringList names;
        for (const auto& category : ExplorarPageController::instance().categories().value()) {
            names.append(category ? category->name : QStringLiteral("All"));
        }
        return names;
    }
};

// 14 categories are all chips; from 15 on the first 14 are chips and the rest sit in the overflow list, which opens
// 40 below its pill (above it when too little of it would show there) as one column of 36-pixel rows, no taller
// than the window and scrolling.
TEST_F(ExploreMenusTest, ChipsAndTheOverflowListByCategoryCount)
{
    struct Case {
        int tags;
        int chips;
        int overflow; // entries in the list, 0: no overflow pill
    };
    auto* page = openPage();
    for (const Case c : {Case{124, 14, 111}, Case{14, 14, 1}, Case{13, 14, 0}}) {
        SCOPED_TRACE(c.tags);
        if (c.tags < 124) {
            trimCatalogue(c.tags, 6);
            ExplorarPageController::instance().refresh();
            ASSERT_TRUE(pumpUntil([&] {
                return !ExplorarPageController::instance().loading().value() &&
                    ExplorarPageController::instance().categories().value().size() == std::size_t(c.tags + 1);
            }));
            QCoreApplication::processEvents();
        }
        ASSERT_EQ(page->chips().size(), c.chips);
        for (int i = 0; i < c.chips; ++i) {
            EXPECT_EQ(page->chips()[i]->label(), categoryNames()[i]);
        }
        if (c.overflow == 0) {
            EXPECT_EQ(page->overflowButton(), nullptr);
            continue;
        }
        MenuPill* pill = page->overflowButton();
        ASSERT_NE(pill, nullptr);
        EXPECT_FALSE(pill->isHighlighted());
        EXPECT_EQ(pill->glyph(), "more_horiz");
        EXPECT_TRUE(pill->label().isEmpty());
        PillMenuList* list = openList(pill);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->entries(), categoryNames().mid(14));
        EXPECT_EQ(list->entries().size(), c.overflow);
        const QPoint pillTop = pill->mapTo(m_root.get(), QPoint(0, 0));
        // Under the pill where six rows (or the whole list) fit there, otherwise above it.
        const int roomBelow = m_root->height() - (pillTop.y() + PillMenuList::kOffset);
        if (roomBelow >= std::min(c.overflow, 6) * PillMenuList::kRowHeight + 16) {
            EXPECT_EQ(list->geometry().topLeft(), pillTop + QPoint(0, PillMenuList::kOffset));
        } else {
            EXPECT_EQ(list->geometry().left(), pillTop.x());
            EXPECT_LT(list->geometry().bottom(), pillTop.y());
            EXPECT_GE(list->geometry().top(), 0);
            EXPECT_GE(list->height(), std::min(c.overflow, 6) * PillMenuList::kRowHeight);
        }
        EXPECT_LE(list->geometry().bottom(), m_root->height());
        EXPECT_EQ(list->rowRect(1).top() - list->rowRect(0).top(), PillMenuList::kRowHeight);
        EXPECT_EQ(list->rowRect(c.overflow - 1).left(), list->rowRect(0).left());
        const bool scrolls = c.overflow * PillMenuList::kRowHeight > list->height();
        EXPECT_EQ(list->scrollArea()->maxOffset() > 0, scrolls);
        if (c.tags == 124) {
            test_support::saveWidgetShot(m_root.get(), QStringLiteral("explore_overflow_list_en"));
        }
        // A press outside closes it and selects nothing.
        click(page->chips()[0]);
        EXPECT_EQ(PillMenuList::openIn(m_root.get()), nullptr);
        EXPECT_EQ(ExplorarPageController::instance().selectedCategory().value(), 0);
    }
}

// Choosing the 20th category highlights the overflow pill with its name (and its row is the bold white one);
// a chip brings the "more" glyph back. The chips are the same widgets throughout: only their selection moves.
TEST_F(ExploreMenusTest, ChoosingTheTwentiethCategoryHighlightsTheOverflow)
{
    auto* page = openPage();
    const auto chips = page->chips();
    PillMenuList* list = openList(page->overflowButton());
    ASSERT_NE(list, nullptr);
    chooseRow(list, 19 - 14);
    EXPECT_EQ(PillMenuList::openIn(m_root.get()), nullptr);
    EXPECT_EQ(ExplorarPageController::instance().selectedCategory().value(), 19);
    MenuPill* pill = page->overflowButton();
    EXPECT_TRUE(pill->isHighlighted());
    EXPECT_EQ(pill->label(), categoryNames()[19]);
    EXPECT_EQ(pill->glyph(), "expand_more");
    EXPECT_EQ(page->chips(), chips);
    for (auto* chip : chips) {
        EXPECT_FALSE(chip->isSelected());
    }
    test_support::saveWidgetShot(m_root.get(), QStringLiteral("explore_overflow_highlighted_en"));

    list = openList(pill);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->current(), 5);
    EXPECT_EQ(list->rowColor(5), QColor(Qt::white));
    EXPECT_EQ(list->rowFont(5).weight(), QFont::Bold);
    EXPECT_NEAR(list->rowColor(4).alphaF(), 0.55, 0.01);
    EXPECT_EQ(list->rowFont(4).weight(), QFont::Normal);
    list->close();
    QCoreApplication::processEvents();

    click(chips[1]);
    EXPECT_EQ(ExplorarPageController::instance().selectedCategory().value(), 1);
    EXPECT_EQ(page->chips(), chips);
    EXPECT_TRUE(chips[1]->isSelected());
    EXPECT_FALSE(page->overflowButton()->isHighlighted());
    EXPECT_EQ(page->overflowButton()->glyph(), "more_horiz");
}

// "View All Categories" only from 4 collections on; the featured block shows at most three, the "Trending Now"
// badge only on the first tile; a single collection fills the whole row.
TEST_F(ExploreMenusTest, FeaturedBlockAndTheLinkByCollectionCount)
{
    struct Case {
        int collections;
        bool link;
    };
    auto* page = openPage();
    for (const Case c : {Case{6, true}, Case{4, true}, Case{3, false}, Case{1, false}}) {
        SCOPED_TRACE(c.collections);
        if (c.collections < 6) {
            trimCatalogue(124, c.collections);
            ExplorarPageController::instance().refresh();
            ASSERT_TRUE(pumpUntil([&] {
                return !ExplorarPageController::instance().loading().value() &&
                    ExplorarPageController::instance().collections().value().size() == std::size_t(c.collections);
            }));
        }
        QList<catalogue::CollectionTile*> tiles;
        ASSERT_TRUE(pumpUntil([&] {
            tiles.clear();
            for (auto* tile : page->findChildren<catalogue::CollectionTile*>()) {
                if (tile->isVisible()) {
                    tiles.append(tile);
                }
            }
            return tiles.size() == std::min(3, c.collections);
        }));
        std::sort(tiles.begin(), tiles.end(), [](auto* a, auto* b) {
            return std::pair(a->mapToGlobal(QPoint()).y(), a->mapToGlobal(QPoint()).x()) <
                std::pair(b->mapToGlobal(QPoint()).y(), b->mapToGlobal(QPoint()).x());
        });
        const auto& collections = ExplorarPageController::instance().collections().value();
        bool linkShown = false;
        for (auto* label : page->findChildren<kit::TextLabel*>()) {
            linkShown = linkShown || (label->text() == "View All Categories" && label->isVisible());
        }
        EXPECT_EQ(linkShown, c.link);
        for (int i = 0; i < tiles.size(); ++i) {
            const bool trending = i == 0 && collections[0].slug == "most-downloaded";
            EXPECT_EQ(tiles[i]->badge().has_value(), trending) << i;
        }
        if (c.collections == 1) {
            // The one tile spans the row: as wide as the featured heading's row.
            const QWidget* row = tiles[0]->parentWidget();
            EXPECT_EQ(tiles[0]->width(), row->width());
        }
    }
}

// With no media type reported the media pill is hidden; with types it shows the small "Type" caption, the current
// filter in white and an arrow, its list marks the current entry and a choice sets the filter.
TEST_F(ExploreMenusTest, MediaMenuHidesWithoutTypesAndShowsTheFilter)
{
    addFault({{"method", "GET"}, {"path", "/media-types"}, {"status", 200}, {"body", "{\"data\":[]}"}});
    auto* page = openPage();
    ASSERT_LE(ExplorarPageController::instance().availableTypes().value().size(), 1u);
    EXPECT_FALSE(page->mediaButton()->isVisible());

    clearFaults();
    ExplorarPageController::instance().refresh();
    ASSERT_TRUE(pumpUntil([&] { return ExplorarPageController::instance().availableTypes().value().size() == 2; }));
    QCoreApplication::processEvents();
    MenuPill* media = page->mediaButton();
    ASSERT_TRUE(media->isVisible());
    EXPECT_EQ(media->caption(), "Type");
    EXPECT_EQ(media->label(), "All Media");
    EXPECT_EQ(media->glyph(), "expand_more");
    EXPECT_EQ(media->labelColor(), QColor(Qt::white));
    PillMenuList* list = openList(media);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->entries(), (QStringList{"All Media", "Image"}));
    EXPECT_EQ(list->current(), 0);
    test_support::saveWidgetShot(m_root.get(), QStringLiteral("explore_media_list_en"));
    chooseRow(list, 1);
    EXPECT_EQ(ExplorarPageController::instance().mediaFilter().value(), services::MediaTypeFilter::image);
    EXPECT_EQ(media->label(), "Image");
}

} // namespace
} // namespace app::testing
