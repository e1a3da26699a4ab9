#include "cards_test_support.h"

#include "catalogue/favourites/favorites_page_controller.h"
#include "catalogue/cards/wallpaper_card.h"

#include <QEnterEvent>

namespace app::testing {
namespace {

using catalogue::WallpaperCard;
using catalogue::WallpaperCardOptions;

// The card keeps what it drew (picture, title row) between paints: a new title, a new favourite state and a new
// picture must still reach the screen.
TEST_F(CardsTest, RepaintsShowANewTitleHeartAndPicture)
{
    showRoot();
    signIn(kUserEmail);
    const auto seeded = seededWallpaper();
    WallpaperCard card(WallpaperCardOptions::catalogue(), m_root.get());
    card.setGeometry(0, 0, 280, card.heightForWidth(280));
    card.setWallpaper(seeded);
    card.show();
    ASSERT_TRUE(pumpUntil([&] { return card.pictureState() == WallpaperCard::PictureState::Image; }));

    const QRect heart = card.favoriteButtonRect().toAlignedRect().adjusted(8, 8, -8, -8);
    auto redAtHeart = [&] {
        const QImage shot = test_support::grabImage(&card);
        for (int y = heart.top(); y <= heart.bottom(); ++y) {
            for (int x = heart.left(); x <= heart.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                if (c.red() > 180 && c.green() < 120) {
                    return true;
                }
            }
        }
        return false;
    };
    EXPECT_FALSE(redAtHeart());
    EXPECT_FALSE(runTask(catalogue::FavoritesPageController::instance().toggleFavorite(seeded)));
    EXPECT_TRUE(redAtHeart());

    const QRect titleRow(0, static_cast<int>(card.pictureRect().bottom()) + 12, 200, 20);
    const QImage before = test_support::grabImage(&card).copy(titleRow);
    auto renamed = seeded;
    renamed.title = QStringLiteral("Another title altogether");
    card.setWallpaper(renamed);
    EXPECT_NE(test_support::grabImage(&card).copy(titleRow), before);

    // Another wallpaper: its own picture replaces the one drawn before.
    const QRect middle = card.pictureRect().toAlignedRect().adjusted(40, 20, -40, -20);
    const QImage firstPicture = test_support::grabImage(&card).copy(middle);
    card.setWallpaper(seededWallpaper(1));
    ASSERT_TRUE(pumpUntil([&] { return card.pictureState() == WallpaperCard::PictureState::Image; }));
    EXPECT_NE(test_support::grabImage(&card).copy(middle), firstPicture);
}

// The badges over the picture are also kept between paints: the download veil coming and going, and a card bound
// to a still picture and back to a video (its badge gone, then back), must each reach the screen.
TEST_F(CardsTest, BadgeLayerFollowsTheDownloadVeilAndTheWallpaper)
{
    showRoot();
    WallpaperCard card(WallpaperCardOptions::detailsDialog(), m_root.get());
    card.setGeometry(0, 0, 280, card.heightForWidth(280));
    const auto video = wallpaper(QStringLiteral("clip"), {}, std::nullopt, services::WallpaperTypeEnum::video);
    card.setWallpaper(video);
    card.show();
    ASSERT_TRUE(card.showsVideoBadge());
    const QRect picture = card.pictureRect().toAlignedRect();
    const QRect badge(picture.right() + 1 - 8 - 24, picture.top() + 8, 24, 24);
    auto shot = [&](const QRect& area) { return test_support::grabImage(&card).copy(area); };

    const QImage plain = shot(picture);
    card.setShowDownloadBadge(true);
    EXPECT_NE(shot(picture), plain);
    card.setShowDownloadBadge(false);
    EXPECT_EQ(shot(picture), plain);

    card.setShowDownloadBadge(true);
    const QImage veiledBadge = shot(badge);
    card.setWallpaper(wallpaper(QStringLiteral("still")));
    ASSERT_FALSE(card.showsVideoBadge());
    EXPECT_NE(shot(badge), veiledBadge);
    card.setWallpaper(video);
    EXPECT_EQ(shot(badge), veiledBadge);
}

} // namespace
} // namespace app::testing
