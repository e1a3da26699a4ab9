#include "collection_pages_test_support.h"

#include "catalogue/explorar_page_controller.h"
#include "catalogue/explore_page.h"
#include "kit/auto_size_label.h"

namespace app::testing {
namespace {

using catalogue::AllCategoriesPage;
using catalogue::CollectionMode;
using catalogue::CollectionPage;

// The explore page in its own sub-page stack, as the shell holds it.
class ExploreNavigationTest : public CollectionPagesTest {
protected:
    void SetUp() override
    {
        CollectionPagesTest::SetUp();
        m_stack->hide();
        m_explore = new catalogue::ExplorePage();
        m_exploreStack = new frame::SubPageStack(m_explore, m_root.get());
        m_exploreStack->resize(m_root->size());
        m_exploreStack->show();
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

    catalogue::ExplorePage* m_explore = nullptr;
    frame::SubPageStack* m_exploreStack = nullptr;
};

// "View All Categories" opens the categories inside the explore page's place, a tile there opens its collection,
// and each back button returns one step, to the explore page as it was.
TEST_F(ExploreNavigationTest, CategoriesToACollectionAndBack)
{
    ASSERT_TRUE(pumpUntil([&] { return viewAllLink() != nullptr; }));
    click(viewAllLink());
    ASSERT_EQ(m_exploreStack->depth(), 2);
    auto* categories = qobject_cast<AllCategoriesPage*>(m_exploreStack->top());
    ASSERT_NE(categories, nullptr);
    EXPECT_FALSE(m_explore->isVisible());
    EXPECT_EQ(categories->geometry(), m_exploreStack->rect());
    ASSERT_TRUE(pumpUntil([&] { return categories->view() == AllCategoriesPage::View::Grid; }));
    test_support::saveWidgetShot(m_root.get(), QStringLiteral("explore_all_categories_en"));

    click(categories->tiles()[4]); // "Calm Blues": a plain collection
    ASSERT_EQ(m_exploreStack->depth(), 3);
    auto* page = qobject_cast<CollectionPage*>(m_exploreStack->top());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->inputs().mode, CollectionMode::byCollection);
    EXPECT_EQ(page->inputs().collectionId, "col-5");
    ASSERT_TRUE(pumpUntil([&] { return !page->initialLoading().value(); }));
    EXPECT_FALSE(page->visibleItems().value().empty());
    test_support::saveWidgetShot(m_root.get(), QStringLiteral("explore_collection_en"));

    QPointer<CollectionPage> collectionGone(page);
    click(page->backButton());
    ASSERT_TRUE(pumpUntil([&] { return collectionGone.isNull(); }));
    EXPECT_EQ(m_exploreStack->top(), categories);
    EXPECT_TRUE(categories->isVisible());

    QPointer<AllCategoriesPage> categoriesGone(categories);
    click(categories->backButton());
    ASSERT_TRUE(pumpUntil([&] { return categoriesGone.isNull(); }));
    EXPECT_EQ(m_exploreStack->depth(), 1);
    EXPECT_TRUE(m_explore->isVisible());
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
    ASSERT_EQ(m_exploreStack->depth(), 2);
    auto* page = qobject_cast<CollectionPage*>(m_exploreStack->top());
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
