#include "cards_test_support.h"

#include "catalogue/cards/card_image_source.h"
#include "catalogue/favourites/favorites_page_controller.h"
#include "catalogue/cards/signed_url_headers.h"
#include "catalogue/cards/wallpaper_card.h"
#include "catalogue/cards/wallpaper_card_grid.h"
#include "ui/page_scroll_body.h"
#include "kit/core/standard_folders.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace app::testing {
namespace {

using catalogue::CardImageSource;
using catalogue::WallpaperCard;
using catalogue::WallpaperCardOptions;
using services::WallpaperTypeEnum;

TEST(SignedUrlHeaders, ExtraHeaderOnlyWhenTheSignatureListsIt)
{
    const QByteArray header = "x-amz-content-sha256";
    struct Case {
        const char* url;
        bool expected;
    } cases[] = {
        {"https://s3.test/a.jpg?X-Amz-SignedHeaders=host%3Bx-amz-content-sha256&X-Amz-Signature=ab", true},
        {"https://s3.test/a.jpg?X-Amz-SignedHeaders=HOST;X-AMZ-CONTENT-SHA256", true},
        {"https://s3.test/a.jpg?X-Amz-SignedHeaders=host", false},
        {"https://s3.test/a.jpg", false},
        {"https://s3.test/a.jpg?x-amz-signedheaders=x-amz-content-sha256", false},
        {"http://[::1/broken?X-Amz-SignedHeaders=x-amz-content-sha256", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const auto headers = catalogue::signedUrlHeaders(QString::fromLatin1(c.url));
        if (c.expected) {
            ASSERT_EQ(headers.size(), 1);
            EXPECT_EQ(headers[0].first, header);
            EXPECT_EQ(headers[0].second, QByteArray("UNSIGNED-PAYLOAD"));
        } else {
            EXPECT_TRUE(headers.isEmpty());
        }
    }
}

TEST_F(CardsTest, ThumbnailSourcesByKindAndOrigin)
{
    kit::StandardFolders::instance().setAssets(m_dir.filePath(QStringLiteral("assets")));
    const QString assets = QDir::cleanPath(m_dir.filePath(QStringLiteral("assets")));
    struct Case {
        QString url;
        bool allowLocal;
        std::optional<QUrl> expected;
    } cases[] = {
        {QStringLiteral("  https://cdn.test/t.jpg "), false, QUrl(QStringLiteral("https://cdn.test/t.jpg"))},
        {QStringLiteral("http://cdn.test/t.jpg"), false, QUrl(QStringLiteral("http://cdn.test/t.jpg"))},
        {QStringLiteral("assets/images/a.png"), false, QUrl::fromLocalFile(assets + QStringLiteral("/images/a.png"))},
        {QStringLiteral("assets/../secret.png"), false, std::nullopt},
        {QStringLiteral("assets//etc/passwd"), false, std::nullopt},
        {QStringLiteral("/home/me/pic.jpg"), true, QUrl::fromLocalFile(QStringLiteral("/home/me/pic.jpg"))},
        // A location sent by the back end never opens a local file (nor a network share).
        {QStringLiteral("/etc/passwd"), false, std::nullopt},
        {QStringLiteral("//server/share/p.jpg"), false, std::nullopt},
        {QStringLiteral("ftp://cdn.test/t.jpg"), false, std::nullopt},
        {QStringLiteral("   "), true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        const auto source = catalogue::resolveThumbnail(c.url, c.allowLocal);
        ASSERT_EQ(source.has_value(), c.expected.has_value());
        if (source) {
            EXPECT_EQ(source->url, *c.expected);
        }
    }
}

TEST_F(CardsTest, PreviewOnlyForStillImagesWithAWebAddress)
{
    EXPECT_TRUE(catalogue::resolvePreview(wallpaper("a", {}, QStringLiteral(" https://cdn.test/p.gif "))));
    EXPECT_FALSE(catalogue::resolvePreview(wallpaper("a", {}, QStringLiteral("/tmp/p.gif"))));
    EXPECT_FALSE(catalogue::resolvePreview(wallpaper("a", {}, std::nullopt)));
    EXPECT_FALSE(catalogue::resolvePreview(
        wallpaper("a", {}, QStringLiteral("https://cdn.test/p.gif"), WallpaperTypeEnum::video)));
}

// The picture rule over auto-play x hovered x visible x the card's own autoPreview.
TEST_F(CardsTest, PictureRuleTable)
{
    const auto w =
        wallpaper("w1", QStringLiteral("http://127.0.0.1:1/t.jpg"), QStringLiteral("http://127.0.0.1:1/p.gif"));
    for (const std::optional<bool> autoPreview :
         {std::optional<bool>(), std::optional<bool>(true), std::optional<bool>(false)}) {
        for (const bool autoPlay : {false, true}) {
            for (const bool hovered : {false, true}) {
                for (const bool visible : {false, true}) {
                    SCOPED_TRACE(::testing::Message()
                                 << "autoPreview=" << (autoPreview ? int(*autoPreview) : -1) << " autoPlay=" << autoPlay
                                 << " hovered=" << hovered << " visible=" << visible);
                    services::SettingsController::instance().setAutoPlayPreview(autoPlay);
                    auto options = WallpaperCardOptions::catalogue();
                    options.autoPreview = autoPreview;
                    WallpaperCard card(options, m_root.get());
                    card.setWallpaper(w);
                    card.setVisibleFraction(visible ? 1.0 : 0.0);
                    if (hovered) {
                        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
                        QCoreApplication::sendEvent(&card, &enter);
                    }
                    const bool wanted = autoPreview.value_or(autoPlay) || hovered;
                    const bool allowed = visible || autoPreview.has_value();
                    const bool preview = wanted && allowed;
                    EXPECT_EQ(card.chosenSource(), preview ? card.previewSource() : card.thumbnailSource());
                }
            }
        }
    }
}

TEST_F(CardsTest, VisibilityThresholdIsATenthExclusive)
{
    services::SettingsController::instance().setAutoPlayPreview(true);
    WallpaperCard card(WallpaperCardOptions::catalogue(), m_root.get());
    card.setWallpaper(
        wallpaper("w1", QStringLiteral("http://127.0.0.1:1/t.jpg"), QStringLiteral("http://127.0.0.1:1/p.gif")));
    card.setVisibleFraction(0.1);
    EXPECT_FALSE(card.isShownVisible());
    EXPECT_EQ(card.chosenSource(), card.thumbnailSource());
    card.setVisibleFraction(0.11);
    EXPECT_EQ(card.chosenSource(), card.previewSource());
    card.setVisibleFraction(0.05);
    EXPECT_EQ(card.chosenSource(), card.thumbnailSource());
}

TEST_F(CardsTest, VideoNeverUsesItsPreviewAndShowsTheVideoPlaceholder)
{
    services::SettingsController::instance().setAutoPlayPreview(true);
    WallpaperCard card(WallpaperCardOptions::catalogue(), m_root.get());
    card.setWallpaper(wallpaper("v1", QString(), QStringLiteral("https://cdn.test/p.gif"), WallpaperTypeEnum::video));
    card.setVisibleFraction(1.0);
    EXPECT_TRUE(card.isVideo());
    EXPECT_FALSE(card.previewSource());
    EXPECT_FALSE(card.chosenSource());
    EXPECT_EQ(card.pictureState(), WallpaperCard::PictureState::Placeholder);
    EXPECT_TRUE(card.showsVideoBadge());
    card.setOptions(WallpaperCardOptions::miniMode(std::nullopt));
    EXPECT_FALSE(card.showsVideoBadge());
}

TEST_F(CardsTest, RealThumbnailLoadsAndABrokenOneFallsBackToThePlaceholder)
{
    showRoot();
    const auto seeded = seededWallpaper();
    WallpaperCard good(WallpaperCardOptions::catalogue(), m_root.get());
    good.resize(280, 233);
    good.setWallpaper(seeded);
    good.show();
    EXPECT_EQ(good.pictureState(), WallpaperCard::PictureState::Loading);
    ASSERT_TRUE(pumpUntil([&] { return good.pictureState() != WallpaperCard::PictureState::Loading; }));
    EXPECT_EQ(good.pictureState(), WallpaperCard::PictureState::Image);

    // An unreachable host, then a body that is no picture at all.
    auto broken = seeded;
    broken.id = QStringLiteral("broken");
    broken.previewUrl.reset();
    broken.thumbnailUrl = QStringLiteral("http://127.0.0.1:1/none.jpg");
    WallpaperCard unreachable(WallpaperCardOptions::catalogue(), m_root.get());
    unreachable.setWallpaper(broken);
    addFault({{"method", "GET"}, {"path", "/undecodable.jpg"}, {"status", 200}, {"body", "not a picture"}});
    broken.id = QStringLiteral("garbage");
    broken.thumbnailUrl = serverUrl() + QStringLiteral("/undecodable.jpg");
    WallpaperCard garbage(WallpaperCardOptions::catalogue(), m_root.get());
    garbage.setWallpaper(broken);
    unreachable.show();
    garbage.show();
    ASSERT_TRUE(pumpUntil([&] {
        return unreachable.pictureState() != WallpaperCard::PictureState::Loading &&
            garbage.pictureState() != WallpaperCard::PictureState::Loading;
    }));
    EXPECT_EQ(unreachable.pictureState(), WallpaperCard::PictureState::Placeholder);
    EXPECT_EQ(garbage.pictureState(), WallpaperCard::PictureState::Placeholder)
        << (garbage.shownSource() ? garbage.shownSource()->url.toString().toStdString() : std::string("-"));

    // A second card of the same thumbnail takes it from the cache at once (no skeleton, no fade).
    WallpaperCard again(WallpaperCardOptions::catalogue(), m_root.get());
    again.setWallpaper(seeded);
    EXPECT_EQ(again.pictureState(), WallpaperCard::PictureState::Image);
    test_support::saveWidgetShot(&good, QStringLiteral("catalogue_card_loaded"));
}

// The back end is away while a card is first shown, then comes back: a card shown again soon after keeps its
// placeholder, one shown again a while later fetches its thumbnail.
TEST_F(CardsTest, AThumbnailThatFailedIsFetchedAgainWhenItsCardIsShownAgainAfterAWhile)
{
    showRoot();
    // The thumbnail alone, so that the card has one picture to show.
    auto seeded = seededWallpaper(1);
    seeded.previewUrl.reset();
    stopServer();
    WallpaperCard hidden(WallpaperCardOptions::catalogue(), m_root.get());
    WallpaperCard scrolled(WallpaperCardOptions::catalogue(), m_root.get());
    for (auto* card : {&hidden, &scrolled}) {
        card->resize(280, 233);
        card->setWallpaper(seeded);
        card->show();
    }
    ASSERT_TRUE(pumpUntil([&] {
        return hidden.pictureState() != WallpaperCard::PictureState::Loading &&
            scrolled.pictureState() != WallpaperCard::PictureState::Loading;
    }));
    ASSERT_EQ(hidden.pictureState(), WallpaperCard::PictureState::Placeholder);
    ASSERT_EQ(scrolled.pictureState(), WallpaperCard::PictureState::Placeholder);
    startServerAgain();

    // Shown again at once: no new request yet.
    const int fetches = kit::ImageLoader::instance().fetchCount();
    hidden.hide();
    hidden.show();
    scrolled.setVisibleFraction(0.0);
    scrolled.setVisibleFraction(1.0);
    QCoreApplication::processEvents();
    EXPECT_EQ(kit::ImageLoader::instance().fetchCount(), fetches);
    EXPECT_EQ(hidden.pictureState(), WallpaperCard::PictureState::Placeholder);

    // A while later: one leaves the screen and comes back (a page switch), the other is scrolled out and in.
    m_clock->advance(WallpaperCard::kRetryFailedAfter + std::chrono::seconds(1));
    hidden.hide();
    hidden.show();
    scrolled.setVisibleFraction(0.0);
    scrolled.setVisibleFraction(1.0);
    ASSERT_TRUE(pumpUntil(
        [&] {
            return hidden.pictureState() == WallpaperCard::PictureState::Image &&
                scrolled.pictureState() == WallpaperCard::PictureState::Image;
        },
        15000))
        << static_cast<int>(hidden.pictureState()) << " " << static_cast<int>(scrolled.pictureState());
}

TEST_F(CardsTest, TagChips)
{
    auto w = wallpaper("w");
    struct Case {
        int tags;
        QStringList chips;
    } cases[] = {
        {0, {}}, {1, {"t0"}}, {2, {"t0", "t1"}}, {3, {"t0", "t1", "+1"}}, {5, {"t0", "t1", "+3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tags);
        w.tags.clear();
        for (int i = 0; i < c.tags; ++i) {
            w.tags.push_back(services::TagModel{QStringLiteral("id%1").arg(i), QStringLiteral("t%1").arg(i)});
        }
        EXPECT_EQ(WallpaperCard::chipTextsFor(w), c.chips);
    }
}

TEST_F(CardsTest, TapsLongPressSecondaryAndKeys)
{
    showRoot();
    QStringList calls;
    WallpaperCard card(WallpaperCardOptions::catalogue(), m_root.get());
    card.setWallpaper(wallpaper("w1"));
    card.setGeometry(0, 0, 280, 233);
    card.show();
    card.setOnTap([&](WallpaperCard& c) { calls << QStringLiteral("tap ") + c.wallpaper().id; });
    const QPoint centre = card.pictureRect().center().toPoint();

    QTest::mouseClick(&card, Qt::LeftButton, {}, centre);
    EXPECT_EQ(calls, QStringList{"tap w1"});

    // No long-press action: a long press is a click.
    calls.clear();
    QTest::mousePress(&card, Qt::LeftButton, {}, centre);
    m_clock->advance(WallpaperCard::kLongPress);
    QCoreApplication::processEvents();
    QTest::mouseRelease(&card, Qt::LeftButton, {}, centre);
    EXPECT_EQ(calls, QStringList{"tap w1"});

    calls.clear();
    card.setOnLongPress([&](WallpaperCard&) { calls << QStringLiteral("long"); });
    card.setOnSecondaryTap([&](WallpaperCard&) { calls << QStringLiteral("secondary"); });
    QTest::mousePress(&card, Qt::LeftButton, {}, centre);
    m_clock->advance(WallpaperCard::kLongPress);
    QCoreApplication::processEvents();
    QTest::mouseRelease(&card, Qt::LeftButton, {}, centre);
    QTest::mouseClick(&card, Qt::RightButton, {}, centre);
    EXPECT_EQ(calls, (QStringList{"long", "secondary"}));

    calls.clear();
    card.setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(card.isFocusedCard());
    QTest::keyClick(&card, Qt::Key_Return);
    QTest::keyClick(&card, Qt::Key_Space);
    QTest::keyClick(&card, Qt::Key_A);
    EXPECT_EQ(calls, (QStringList{"tap w1", "tap w1"}));
    const QImage shot = test_support::saveWidgetShot(&card, QStringLiteral("catalogue_card_focused"));
    // The accent frame around the picture.
    EXPECT_EQ(QColor(shot.pixel(1, WallpaperCard::kLiftPx + 40)).name(),
              services::SettingsController::instance().accentColor().name());
}

TEST_F(CardsTest, HoverLiftsTheCardByEightPixels)
{
    WallpaperCard lifting(WallpaperCardOptions::catalogue(), m_root.get());
    lifting.resize(280, 233);
    lifting.setWallpaper(wallpaper("w1"));
    const double restTop = lifting.pictureRect().top();
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&lifting, &enter);
    EXPECT_DOUBLE_EQ(lifting.pictureRect().top(), restTop - 8);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&lifting, &leave);
    EXPECT_DOUBLE_EQ(lifting.pictureRect().top(), restTop);

    WallpaperCard still(WallpaperCardOptions::detailsDialog(), m_root.get());
    still.resize(280, 200);
    const double top = still.pictureRect().top();
    QCoreApplication::sendEvent(&still, &enter);
    EXPECT_DOUBLE_EQ(still.pictureRect().top(), top);
}

TEST_F(CardsTest, BusyVeilOnEveryCardOfTheWallpaperBeingApplied)
{
    signIn(kUserEmail);
    runTask(services::UserStorage::instance().init(QStringLiteral("user-1")));
    const auto seeded = seededWallpaper();
    WallpaperCard first(WallpaperCardOptions::catalogue(), m_root.get());
    WallpaperCard second(WallpaperCardOptions::catalogue(), m_root.get());
    WallpaperCard other(WallpaperCardOptions::catalogue(), m_root.get());
    first.setWallpaper(seeded);
    second.setWallpaper(seeded);
    other.setWallpaper(wallpaper("other"));
    EXPECT_FALSE(first.showsBusyVeil());

    host->silent.insert("setWallpaper");
    auto applying = workspace::WallpaperService::instance().apply(seeded, std::nullopt, std::nullopt);
    ASSERT_TRUE(pumpUntil([&] { return !host->held.empty(); }));
    EXPECT_TRUE(first.showsBusyVeil());
    EXPECT_TRUE(second.showsBusyVeil());
    EXPECT_FALSE(other.showsBusyVeil());
    auto* veil = first.findChild<QWidget*>(QStringLiteral("WallpaperCardBusyVeil"));
    ASSERT_TRUE(veil);
    EXPECT_FALSE(veil->isHidden());
    host->held.front()->success(engine::Value(true));
    ASSERT_TRUE(pumpUntil([&] { return !workspace::WallpaperService::instance().applyingId(); }));
    EXPECT_FALSE(first.showsBusyVeil());
    EXPECT_TRUE(veil->isHidden());
}

TEST_F(CardsTest, FavoriteToggleFollowsTheControllerAndUndoesARefusal)
{
    showRoot();
    signIn(kUserEmail);
    const auto seeded = seededWallpaper();
    auto card = std::make_unique<WallpaperCard>(WallpaperCardOptions::catalogue(), m_root.get());
    card->setGeometry(0, 0, 280, 233);
    card->setWallpaper(seeded);
    card->show();
    auto& favorites = catalogue::FavoritesPageController::instance();

    QTest::mouseClick(card.get(), Qt::LeftButton, {}, card->favoriteButtonRect().center().toPoint());
    EXPECT_TRUE(favorites.isFavorite(seeded)); // at once, before the server answered
    ASSERT_TRUE(pumpUntil([&] { return !serverRequests(QStringLiteral("/me/favorites/") + seeded.id).isEmpty(); }));
    EXPECT_EQ(overlay() ? overlay()->snackBars().current() : nullptr, nullptr);

    addFault({{"method", "DELETE"}, {"path", "/me/favorites/*"}, {"status", 500}});
    auto toggling = card->toggleFavorite();
    EXPECT_FALSE(favorites.isFavorite(seeded));
    ASSERT_TRUE(pumpUntil([&] { return overlay() && overlay()->snackBars().current(); }));
    EXPECT_TRUE(favorites.isFavorite(seeded)); // put back
    EXPECT_EQ(overlay()->snackBars().current()->message(),
              QStringLiteral("Failed to update favorite status. Please try again."));
    overlay()->snackBars().hideCurrent(true);

    // A card removed while its toggle runs shows nothing.
    auto late = card->toggleFavorite();
    card.reset();
    ASSERT_TRUE(pumpUntil([&] { return favorites.isFavorite(seeded); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(overlay()->snackBars().current(), nullptr);
}

TEST_F(CardsTest, GridColumnsAndCardsOnlyNearTheView)
{
    const kit::GridGeometry geometry;
    struct Case {
        int width;
        int columns;
    } cases[] = {{200, 1}, {280, 1}, {281, 2}, {584, 2}, {585, 3}, {1192, 4}, {1193, 5}, {1200, 5}, {1800, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(geometry.columns(c.width), c.columns);
        EXPECT_LE(geometry.cellWidth(c.width), 280.0);
    }

    std::vector<services::WallpaperModel> items;
    for (int i = 0; i < 200; ++i) {
        items.push_back(wallpaper(QString::number(i)));
    }
    auto* grid = new catalogue::WallpaperCardGrid(WallpaperCardOptions::catalogue(), QMargins(40, 0, 40, 0));
    QStringList taps;
    grid->setOnTap([&](const services::WallpaperModel& w, WallpaperCard&) { taps << w.id; });
    grid->setItems(items);
    auto* body = new frame::PageScrollBody(grid, QMargins());
    body->setParent(m_root.get());
    body->setGeometry(m_root->rect());
    showRoot();
    EXPECT_EQ(grid->columns(), 5);
    EXPECT_LT(grid->createdCells(), 60);
    ASSERT_TRUE(grid->cardAt(0));
    EXPECT_TRUE(grid->cardAt(0)->isShownVisible());
    QTest::mouseClick(grid->cardAt(7), Qt::LeftButton, {}, QPoint(100, 60));
    EXPECT_EQ(taps, QStringList{"7"});
}

} // namespace
} // namespace app::testing
