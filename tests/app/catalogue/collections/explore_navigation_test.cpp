#include "collection_pages_test_support.h"

#include "catalogue/explore/explorar_page_controller.h"
#include "catalogue/explore/explore_page.h"
#include "catalogue/explore/wallpaper_grid.h"
#include "shell/main_shell.h"
#include "shell/page_stack.h"
#include "ui/window_caption_bar.h"
#include "kit/widgets/auto_size_label.h"

namespace app::testing {
namespace {

using catalogue::AllCategoriesPage;
using catalogue::CollectionMode;
using catalogue::CollectionPage;

// The explore page in the real shell (sidebar, page stack, caption strip), the shell as the window's first route.
class ExploreNavigationTest : public CollectionPagesTest {
protected:
    void SetUp() override
    {
        CollectionPagesTest::SetUp();
        frame::ShellPages pages;
        pages.pages.resize(9);
        pages.pages[1] = [] { return new catalogue::ExplorePage(); };
        m_shell = new frame::MainShell(std::move(pages));
        m_shell->selectPage(1);
        m_stack->setFirst(m_shell);
        m_explore = qobject_cast<catalogue::ExplorePage*>(m_shell->pageStack()->page(1));
        QCoreApplication::processEvents();
    }

    kit::TextLabel* viewAllLink() const
    {
        for (auto* label : m_explore->findChildren<kit::TextLabel*>()) {
            if (label->text() == "View All Categories" && label->isVisible()) {
                return label;
            }
        }
        return nullptr;
    }

    // The pushed page covers the whole window: the shell with its sidebar is hidden, the caption strip is on top.
    void expectCoversTheWindow(QWidget* page)
    {
        QWidget* route = m_stack->top();
        ASSERT_NE(route, nullptr);
        EXPECT_TRUE(route->isAncestorOf(page));
        EXPECT_EQ(route->geometry(), m_stack->rect());
        EXPECT_EQ(page->mapTo(m_stack, QPoint(0, 0)), QPoint(0, 0));
        EXPECT_EQ(page->size(), m_stack->size());
        EXPECT_FALSE(m_shell->isVisible());
        EXPECT_FALSE(m_shell->sidebar()->isVisible());
        auto* caption = route->findChild<frame::WindowCaptionBar*>();
        ASSERT_NE(caption, nullptr);
        EXPECT_TRUE(caption->isVisible());
        EXPECT_EQ(caption->geometry(), QRect(0, 0, m_stack->width(), frame::WindowCaptionBar::kHeight));
        // The caption strip is what sits under its own close button, over the page.
        const QPoint close = caption->closeButton()->mapTo(m_root.get(), caption->closeButton()->rect().center());
        EXPECT_EQ(m_root->childAt(close), caption->closeButton());
    }

    frame::MainShell* m_shell = nullptr;
    catalogue::ExplorePage* m_explore = nullptr;
};

// "View All Categories" opens the categories over the whole window, a tile there opens its collection over that,
// and each back button returns one step, to the shell and its explore page as they were (same scroll position).
TEST_F(ExploreNavigationTest, CategoriesToACollectionAndBack)
{
    ASSERT_TRUE(pumpUntil([&] {
        return viewAllLink() != nullptr && !catalogue::ExplorarPageController::instance().loading().value() &&
            m_explore->categoryGrid() != nullptr &&
            m_explore->categoryGrid()->view() == catalogue::CategoryWallpaperGrid::View::Grid;
    }));
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
    m_explore->body()->scrollTo(120);
    QCoreApplication::processEvents();
    const int scrolled = m_explore->body()->offset();
    ASSERT_EQ(scrolled, 120);
    click(viewAllLink());
    ASSERT_EQ(m_stack->depth(), 2);
    auto* categories = qobject_cast<AllCategoriesPage*>(topPage());
    ASSERT_NE(categories, nullptr);
    expectCoversTheWindow(categories);
    ASSERT_TRUE(pumpUntil([&] { return categories->view() == AllCategoriesPage::View::Grid; }));
    test_support::saveWidgetShot(m_root.get(), QStringLiteral("explore_all_categories_en"));

    click(categories->tiles()[4]); // "Calm Blues": a plain collection
    ASSERT_EQ(m_stack->depth(), 3);
    auto* page = qobject_cast<CollectionPage*>(topPage());
    ASSERT_NE(page, nullptr);
    expectCoversTheWindow(page);
    EXPECT_EQ(page->inputs().mode, CollectionMode::byCollection);
    EXPECT_EQ(page->inputs().collectionId, "col-5");
    ASSERT_TRUE(pumpUntil([&] { return !page->initialLoading().value(); }));
    EXPECT_FALSE(page->visibleItems().value().empty());
    test_support::saveWidgetShot(m_root.get(), QStringLiteral("explore_collection_en"));

    QPointer<CollectionPage> collectionGone(page);
    click(page->backButton());
    ASSERT_TRUE(pumpUntil([&] { return collectionGone.isNull(); }));
    EXPECT_EQ(topPage(), categories);
    EXPECT_TRUE(categories->isVisible());

    QPointer<AllCategoriesPage> categoriesGone(categories);
    click(categories->backButton());
    ASSERT_TRUE(pumpUntil([&] { return categoriesGone.isNull(); }));
    EXPECT_EQ(m_stack->depth(), 1);
    EXPECT_TRUE(m_shell->sidebar()->isVisible());
    EXPECT_TRUE(m_explore->isVisible());
    EXPECT_EQ(m_explore->body()->offset(), scrolled);
    EXPECT_NE(viewAllLink(), nullptr);
}

// A featured tile opens its collection page: the most downloaded one, 10 wallpapers.
TEST_F(ExploreNavigationTest, FeaturedTileOpensItsCollection)
{
    auto featured = [&]() -> catalogue::CollectionTile* {
        for (auto* tile : m_explore->findChildren<catalogue::CollectionTile*>()) {
            if (tile->titleLabel()->text() == "Most Downloaded" && tile->isVisible()) {
                return tile;
            }
        }
        return nullptr;
    };
    ASSERT_TRUE(pumpUntil([&] { return featured() != nullptr; }));
    click(featured());
    ASSERT_EQ(m_stack->depth(), 2);
    auto* page = qobject_cast<CollectionPage*>(topPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->inputs().mode, CollectionMode::byMostDownloaded);
    ASSERT_TRUE(pumpUntil([&] { return !page->initialLoading().value(); }));
    EXPECT_EQ(page->visibleItems().value().size(), 10u);
    QPointer<CollectionPage> gone(page);
    click(page->backButton());
    ASSERT_TRUE(pumpUntil([&] { return gone.isNull(); }));
    EXPECT_TRUE(m_explore->isVisible());
}

} // namespace
} // namespace app::testing
