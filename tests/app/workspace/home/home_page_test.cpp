#include "workspace_test_support.h"

#include "kit/animation.h"
#include "kit/overlay_host.h"
#include "workspace/display_layout_map.h"
#include "workspace/home_page.h"
#include "workspace/home_page_controller.h"
#include "workspace/merge_displays_dialog.h"
#include "workspace/monitor_tile.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace app::testing {
namespace {

using workspace::DisplayLayoutMap;
using workspace::HomePage;
using workspace::MonitorTile;

class HomePageTest : public WorkspaceTest {
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        kit::setAnimationDurationFactor(0);
    }

    void TearDown() override
    {
        m_window.reset();
        WorkspaceTest::TearDown();
    }

    void setMonitors(const ValueList& monitors)
    {
        host->monitors = monitors;
        if (!workspace::WallpaperService::instance().initialized()) {
            initialize();
        } else {
            workspace::MonitorController::instance().setMonitors(workspace::MonitorModel::fromEntries(monitors));
        }
    }

    HomePage* showPage()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(1400, 900);
        auto* page = new HomePage(m_window.get());
        page->setGeometry(0, 0, 1400, 900);
        m_window->show();
        QCoreApplication::processEvents();
        return page;
    }

    static void tap(QWidget* widget)
    {
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        QCoreApplication::processEvents();
    }

    std::unique_ptr<QWidget> m_window;
};

struct LayoutCase {
    const char* name;
    ValueList monitors;
    QSizeF map;
    double scale;
    std::vector<QRectF> tiles; // in the content box
};

TEST_F(HomePageTest, TilesSitAtTheScaledPlaceOfEveryMonitor)
{
    const std::vector<LayoutCase> cases = {
        {"one monitor", {monitorEntry(0, 0, 1920, 1080, true)}, {1000, 400}, 340.0 / 1080,
         {QRectF(0, 0, 1920 * 340.0 / 1080, 340)}},
        {"two side by side, one raised",
         {monitorEntry(0, 0, 1920, 1080, true), monitorEntry(1920, -200, 1280, 1024)},
         {1000, 400},
         340.0 / 1280,
         {QRectF(0, 200 * 340.0 / 1280, 1920 * 340.0 / 1280, 1080 * 340.0 / 1280),
          QRectF(1920 * 340.0 / 1280, 0, 1280 * 340.0 / 1280, 1024 * 340.0 / 1280)}},
        {"three of mixed sizes at negative positions",
         {monitorEntry(-2560, 0, 2560, 1440), monitorEntry(0, 0, 1920, 1080, true), monitorEntry(1920, 360, 1080, 720)},
         {1000, 400},
         960.0 / 5560,
         {QRectF(0, 0, 2560 * 960.0 / 5560, 1440 * 960.0 / 5560),
          QRectF(2560 * 960.0 / 5560, 0, 1920 * 960.0 / 5560, 1080 * 960.0 / 5560),
          QRectF(4480 * 960.0 / 5560, 360 * 960.0 / 5560, 1080 * 960.0 / 5560, 720 * 960.0 / 5560)}},
        {"stacked", {monitorEntry(0, 0, 1920, 1080, true), monitorEntry(0, 1080, 1920, 1080)}, {600, 400},
         340.0 / 2160, {QRectF(0, 0, 1920 * 340.0 / 2160, 340.0 / 2), QRectF(0, 170, 1920 * 340.0 / 2160, 170)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setMonitors(c.monitors);
        DisplayLayoutMap map({}, std::nullopt);
        map.resize(c.map.toSize());
        map.show();
        QCoreApplication::processEvents();
        const auto& geometry = map.geometry();
        EXPECT_NEAR(geometry.scale, c.scale, 1e-9);
        ASSERT_EQ(geometry.tiles.size(), c.tiles.size());
        ASSERT_EQ(map.tiles().size(), c.tiles.size());
        const QPointF origin = map.contentOrigin();
        // The content box is centred in the map.
        EXPECT_NEAR(origin.x() * 2 + geometry.contentSize.width(), c.map.width(), 1e-6);
        EXPECT_NEAR(origin.y() * 2 + geometry.contentSize.height(), c.map.height(), 1e-6);
        for (size_t i = 0; i < c.tiles.size(); ++i) {
            SCOPED_TRACE(i);
            const QRectF& want = c.tiles[i];
            const QRectF& got = geometry.tiles[i];
            EXPECT_NEAR(got.x(), want.x(), 1e-6);
            EXPECT_NEAR(got.y(), want.y(), 1e-6);
            EXPECT_NEAR(got.width(), want.width(), 1e-6);
            EXPECT_NEAR(got.height(), want.height(), 1e-6);
            // The widget sits there (rounded to pixels).
            EXPECT_EQ(map.tiles()[i]->geometry(), want.translated(origin).toRect());
            EXPECT_FALSE(map.tiles()[i]->options().tappable);
        }
    }
}

TEST_F(HomePageTest, MergedFrameSurroundsTheGroupFourLarger)
{
    setMonitors({monitorEntry(0, 0, 1920, 1080, true), monitorEntry(1920, -200, 1280, 1024),
                 monitorEntry(3200, 0, 1920, 1080)});
    workspace::WallpaperService::instance().merge({2, 1});
    DisplayLayoutMap map({}, std::nullopt);
    map.resize(1000, 400);
    map.show();
    QCoreApplication::processEvents();
    const auto& g = map.geometry();
    const double s = g.scale;
    EXPECT_NEAR(s, 960.0 / 5120, 1e-9);
    ASSERT_TRUE(g.frame.has_value());
    EXPECT_NEAR(g.frame->x(), 1920 * s - 4, 1e-6);
    EXPECT_NEAR(g.frame->y(), 0 * s - 4, 1e-6);
    EXPECT_NEAR(g.frame->width(), 3200 * s + 8, 1e-6);
    EXPECT_NEAR(g.frame->height(), 1280 * s + 8, 1e-6);
    EXPECT_FALSE(map.tiles()[0]->options().mergedMember);
    EXPECT_TRUE(map.tiles()[1]->options().mergedMember);
    EXPECT_TRUE(map.tiles()[2]->options().mergedMember);
}

TEST_F(HomePageTest, OneMonitorOpensItsPanelWithoutTaps)
{
    setMonitors({monitorEntry(0, 0, 1920, 1080, true)});
    HomePage* page = showPage();
    EXPECT_TRUE(page->panelOpen());
    EXPECT_EQ(page->panelKey(), "monitor_0");
    EXPECT_EQ(page->panelArea()->width(), HomePage::kPanelWidth);
    ASSERT_EQ(page->map()->tiles().size(), 1u);
    EXPECT_FALSE(page->map()->tiles()[0]->options().tappable);
    EXPECT_TRUE(page->map()->tiles()[0]->options().selected);
}

TEST_F(HomePageTest, TappingATileSelectsItAndTappingAgainCloses)
{
    setMonitors({monitorEntry(0, 0, 1920, 1080, true), monitorEntry(1920, 0, 1920, 1080)});
    HomePage* page = showPage();
    EXPECT_FALSE(page->panelOpen());
    EXPECT_EQ(page->panelKey(), "");
    EXPECT_EQ(page->panelArea()->width(), 0);

    tap(page->map()->tiles()[1]);
    EXPECT_EQ(page->controller().selectedMonitor(), 1);
    EXPECT_EQ(page->panelKey(), "monitor_1");
    EXPECT_EQ(page->panelArea()->width(), HomePage::kPanelWidth);
    EXPECT_TRUE(page->map()->tiles()[1]->options().selected);
    EXPECT_FALSE(page->map()->tiles()[0]->options().selected);

    tap(page->map()->tiles()[1]);
    EXPECT_EQ(page->controller().selectedMonitor(), std::nullopt);
    EXPECT_EQ(page->panelKey(), "");
}

TEST_F(HomePageTest, UnpluggedSelectionCountsAsNone)
{
    setMonitors({monitorEntry(0, 0, 1920, 1080, true), monitorEntry(1920, 0, 1920, 1080),
                 monitorEntry(3840, 0, 1920, 1080)});
    HomePage* page = showPage();
    tap(page->map()->tiles()[2]);
    EXPECT_EQ(page->panelKey(), "monitor_2");
    workspace::MonitorController::instance().setMonitors(
        workspace::MonitorModel::fromEntries({monitorEntry(0, 0, 1920, 1080, true), monitorEntry(1920, 0, 1920, 1080)}));
    QCoreApplication::processEvents();
    EXPECT_EQ(page->map()->tiles().size(), 2u);
    EXPECT_EQ(page->panelKey(), "");
    EXPECT_FALSE(page->map()->tiles()[0]->options().selected);
    EXPECT_FALSE(page->map()->tiles()[1]->options().selected);
}

TEST_F(HomePageTest, DISABLED_MergeThroughTheDialogThenUnmergeSendsTheHostCalls)
{
    setMonitors({monitorEntry(0, 0, 1920, 1080, true), monitorEntry(1920, 0, 1920, 1080)});
    const QString image = mediaFile(QStringLiteral("a.jpg"));
    workspace::WallpaperService::instance().setCurrentWallpaper(image, false, std::nullopt);
    settle();
    HomePage* page = showPage();
    host->calls.clear();

    bool merged = false;
    auto merging = [&]() -> QCoro::Task<> {
        co_await page->mergeDisplays();
        merged = true;
    }();
    kit::OverlayHost* overlay = kit::OverlayHost::find(m_window.get());
    ASSERT_TRUE(pumpUntil([&] { return overlay = kit::OverlayHost::find(m_window.get()), overlay && !overlay->dialogs().empty(); }));
    auto* dialog = qobject_cast<workspace::MergeDisplaysDialog*>(overlay->dialogs().front());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->warningShown());
    dialog->merge(); // fewer than two: ignored
    EXPECT_FALSE(dialog->isFinished());
    dialog->toggle(1);
    dialog->toggle(0);
    EXPECT_FALSE(dialog->warningShown());
    tap(dialog->mergeButton());
    ASSERT_TRUE(pumpUntil([&] { return merged; }));

    const std::string path = image.toStdString();
    EXPECT_EQ(host->changingCalls(),
              (std::vector<std::string>{
                  "setWallpaper {mode: \"Stretch\", path: \"" + path + "\"}",
                  "setWallpaperZoom {isVideo: false, mode: \"Stretch\", path: \"" + path + "\", zoom: 1.0}",
                  "setWallpaperOffset {isVideo: false, mode: \"Stretch\", offsetX: 0, offsetY: 0, path: \"" + path +
                      "\"}"}));
    EXPECT_EQ(page->panelKey(), "merged");
    EXPECT_EQ(page->controller().selectedMonitor(), 0);
    EXPECT_FALSE(page->map()->tiles()[0]->options().tappable);

    host->calls.clear();
    drive(page->unmergeDisplays());
    ASSERT_EQ(host->changingCalls().size(), 1u);
    EXPECT_EQ(host->changingCalls()[0], "setWallpaper {mode: \"Fill\", path: \"" + path + "\"}");
    EXPECT_EQ(page->controller().selectedMonitor(), std::nullopt);
    EXPECT_EQ(page->panelKey(), "");
}

} // namespace
} // namespace app::testing
