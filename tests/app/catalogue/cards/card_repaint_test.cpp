#include "cards_test_support.h"

#include "catalogue/favourites/favorites_page_controller.h"
#include "catalogue/cards/wallpaper_card.h"
#include "catalogue/cards/wallpaper_card_grid.h"
#include "kit/style/theme.h"
#include "kit/widgets/paint_jobs.h"

#include <QCursor>
#include <QScopeGuard>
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

// The video badge is dimmed at rest (0.7) and fully lit while hovered, and comes back to its rest look on leave. A
// card shown under the pointer is hovered from the start, so its badge is lit without a move of the mouse.
TEST_F(CardsTest, VideoBadgeIsDimmedAtRestAndLitWhileHovered)
{
    showRoot();
    const auto video = wallpaper(QStringLiteral("clip"), {}, std::nullopt, services::WallpaperTypeEnum::video);
    const QPoint pointer = QCursor::pos();
    const auto restorePointer = qScopeGuard([&] { QCursor::setPos(pointer); });
    QCursor::setPos(m_root->mapToGlobal(QPoint(1200, 700)));
    QCoreApplication::processEvents();
    WallpaperCard card(WallpaperCardOptions::detailsDialog(), m_root.get());
    card.setGeometry(0, 0, 280, card.heightForWidth(280));
    card.setWallpaper(video);
    card.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(card.showsVideoBadge());
    ASSERT_FALSE(card.isHovered());
    const QRect picture = card.pictureRect().toAlignedRect();
    // Inside the badge's square, clear of its glyph and round corners: the placeholder's grey under black at 60 %
    // times the badge's opacity.
    const QPoint inBadge(picture.right() + 1 - 8 - 24 + 3, picture.top() + 8 + 12);
    auto level = [&](WallpaperCard& c) { return test_support::grabImage(&c).pixelColor(inBadge).red(); };
    const int ground = test_support::grabImage(&card).pixelColor(inBadge - QPoint(6, 0)).red();
    auto expected = [&](double opacity) { return static_cast<int>(std::lround(ground * (1.0 - 0.6 * opacity))); };

    const int rest = level(card);
    EXPECT_NEAR(rest, expected(0.7), 1);
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QCoreApplication::sendEvent(&card, &enter);
    ASSERT_TRUE(card.isHovered());
    EXPECT_NEAR(level(card), expected(1.0), 1);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&card, &leave);
    EXPECT_EQ(level(card), rest);

    WallpaperCard under(WallpaperCardOptions::detailsDialog(), m_root.get());
    under.setGeometry(400, 0, 280, under.heightForWidth(280));
    under.setWallpaper(video);
    QCursor::setPos(m_root->mapToGlobal(QPoint(500, 50)));
    QCoreApplication::processEvents();
    under.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(under.isHovered());
    EXPECT_NEAR(level(under), expected(1.0), 1);
}

// The title row and the cut picture are drawn on a worker once the card is shown, before any paint; a result for
// data the card no longer shows is dropped, and a card or grid gone before its jobs end is not touched.
TEST_F(CardsTest, TitleRowAndPictureAreDrawnAheadAndStaleResultsDropped)
{
    showRoot();
    const auto first = seededWallpaper();
    auto second = seededWallpaper(1);
    second.title = QStringLiteral("A second title, long enough to be cut at the end of the row");
    auto settle = [] {
        kit::waitForPaintJobs();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    };
    auto place = [&](WallpaperCard& card, const services::WallpaperModel& w) {
        card.setGeometry(0, 0, 280, card.heightForWidth(280));
        card.setWallpaper(w);
        card.show();
    };
    auto titleRow = [](WallpaperCard& card) {
        const QRect row(0, static_cast<int>(card.pictureRect().bottom()) + 4, card.width(), 44);
        return test_support::grabImage(&card).copy(row);
    };
    // What a paint draws by itself, with no worker's result: the reference.
    auto drawnInPlace = [&](const services::WallpaperModel& w) {
        WallpaperCard reference(WallpaperCardOptions::catalogue(), m_root.get());
        place(reference, w);
        return titleRow(reference);
    };

    {
        WallpaperCard card(WallpaperCardOptions::catalogue(), m_root.get());
        place(card, first);
        EXPECT_FALSE(card.titleRowReady());
        settle();
        EXPECT_TRUE(card.titleRowReady());
        EXPECT_EQ(titleRow(card), drawnInPlace(first));

        // Bound to another wallpaper while the first one's row is still being drawn.
        card.setWallpaper(first);
        card.setWallpaper(second);
        settle();
        EXPECT_TRUE(card.titleRowReady());
        EXPECT_EQ(titleRow(card), drawnInPlace(second));
    }

    // The theme's text scale and the language change while a row is being drawn: the card shows the row as it is
    // drawn now.
    {
        WallpaperCard card(WallpaperCardOptions::catalogue(), m_root.get());
        place(card, second);
        const QImage atOne = drawnInPlace(second);
        kit::theme().setTextScale(1.25);
        services::AppLocalizations::installScope(m_root.get(), services::AppLocalizations::portuguese());
        settle();
        const QImage scaled = titleRow(card);
        EXPECT_NE(scaled, atOne);
        EXPECT_EQ(scaled, drawnInPlace(second));
        kit::theme().setTextScale(1.0);
        settle();
        EXPECT_TRUE(card.titleRowReady());
        EXPECT_EQ(titleRow(card), atOne);
        services::AppLocalizations::installScope(m_root.get(), services::AppLocalizations::english());
    }

    // The picture, cut on a worker once it arrives, looks as one cut by a paint.
    {
        WallpaperCard card(WallpaperCardOptions::catalogue(), m_root.get());
        place(card, first);
        ASSERT_TRUE(pumpUntil([&] { return card.pictureState() == WallpaperCard::PictureState::Image; }));
        settle();
        EXPECT_TRUE(card.pictureReady());
        const QImage ahead = test_support::grabImage(&card);
        card.resize(card.width(), card.height()); // no change: the cut is kept
        EXPECT_TRUE(card.pictureReady());
        card.resize(281, card.heightForWidth(281));
        card.resize(280, card.heightForWidth(280));
        EXPECT_FALSE(card.pictureReady());
        EXPECT_EQ(test_support::grabImage(&card), ahead); // cut by the paint this time
        settle();
    }

    // Gone before their jobs end: a card, and a grid with its cards.
    {
        auto* card = new WallpaperCard(WallpaperCardOptions::catalogue(), m_root.get());
        place(*card, first);
        delete card;
        auto* grid = new catalogue::WallpaperCardGrid(WallpaperCardOptions::catalogue());
        grid->setParent(m_root.get());
        grid->setGeometry(0, 0, 1280, 800);
        grid->setItems({first, second, seededWallpaper(2)});
        grid->show();
        QCoreApplication::processEvents();
        ASSERT_NE(grid->cardAt(0), nullptr);
        delete grid;
        settle();
    }
}

} // namespace
} // namespace app::testing
