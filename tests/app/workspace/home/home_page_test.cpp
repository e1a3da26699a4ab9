/*
 * Checks the home page and its monitor map: where the tiles sit, how selection drives the side
 * panel, merging and unmerging, the hint and merge bar, and the stills of video tiles. Tests put
 * monitors and configs into the shared controller and service, build a page or a bare map on them,
 * and act through taps, the merge dialog or the page's own methods. The look is read from the
 * page's accessors, and changes to the desktop from the calls the fake host recorded. Tests that
 * compare those calls clear the record once the page is shown, so that only the action counts.
 */
#include "home_test_support.h"

#include "engine/api/plugin_registry.h"
#include "services/app/module_plugins.h"
#include "support/fake_facilities.h"
#include "support/widget_shots.h"

#include "kit/widgets/animation.h"
#include "kit/widgets/overlay_host.h"
#include "workspace/home/display_layout_map.h"
#include "workspace/home/home_page.h"
#include "workspace/home/home_page_controller.h"
#include "workspace/dialogs/merge_displays_dialog.h"
#include "workspace/home/monitor_tile.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace app::testing {
namespace {

using workspace::DisplayLayoutMap;
using workspace::HomePage;
using workspace::MonitorTile;

// One monitor arrangement with the map size it is drawn in and the exact, unrounded result
// expected.
struct LayoutCase {
    const char* name;
    ValueList monitors;
    QSizeF map;
    double scale;
    std::vector<QRectF> tiles; // in the content box
};

TEST_F(HomePageTest, TilesSitAtTheScaledPlaceOfEveryMonitor)
{
    // The expected scale is the smaller of (map width - 40) / total width and (map height - 60) /
    // total height. In the second case the monitors span 3200 × 1280, so 960 / 3200 = 0.3 and 340
    // / 1280 = 0.2656, and the height decides. The raised monitor at y -200 becomes the top of the
    // box, which puts the first one at 200 × 0.2656 = 53.125.
    const std::vector<LayoutCase> cases = {
        {"one monitor",
         {monitorEntry(0, 0, 1920, 1080, true)},
         {1000, 400},
         340.0 / 1080,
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
        {"stacked",
         {monitorEntry(0, 0, 1920, 1080, true), monitorEntry(0, 1080, 1920, 1080)},
         {600, 400},
         340.0 / 2160,
         {QRectF(0, 0, 1920 * 340.0 / 2160, 340.0 / 2), QRectF(0, 170, 1920 * 340.0 / 2160, 170)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setMonitors(c.monitors);
        // The map is built alone with empty arguments and no page behind it; such a map must offer
        // no taps, as checked for each tile below.
        DisplayLayoutMap map({}, std::nullopt);
        map.resize(c.map.toSize());
        map.show();
        QCoreApplication::processEvents();
        const auto& geometry = map.geometry();
        // The scale is held to a tighter tolerance than the lengths, because it is multiplied by
        // monitor sizes in the thousands.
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
    // Merges the two right-hand monitors, given in reverse order, so that the frame has to come
    // from their positions and not from the order of the indices.
    workspace::WallpaperService::instance().merge({2, 1});
    DisplayLayoutMap map({}, std::nullopt);
    map.resize(1000, 400);
    map.show();
    QCoreApplication::processEvents();
    const auto& g = map.geometry();
    const double s = g.scale;
    // The three monitors span 5120 × 1280, so the width decides: 960 / 5120 = 0.1875, less than
    // 340 / 1280.
    EXPECT_NEAR(s, 960.0 / 5120, 1e-9);
    ASSERT_TRUE(g.frame.has_value());
    // The members reach from x 1920 to 5120 and from y -200 to 1080, which is the full height of
    // the layout. With 4 added on each side the frame is at 356, -4 and measures 608 × 248.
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
    // With a single monitor there is nothing to choose, so the page selects it by itself, and its
    // tile takes no taps that could close the panel.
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
    // A closed panel takes no width at all, which leaves the whole page to the map.
    EXPECT_EQ(page->panelArea()->width(), 0);

    tap(page->map()->tiles()[1]);
    EXPECT_EQ(page->controller().selectedMonitor(), 1);
    EXPECT_EQ(page->panelKey(), "monitor_1");
    EXPECT_EQ(page->panelArea()->width(), HomePage::kPanelWidth);
    EXPECT_TRUE(page->map()->tiles()[1]->options().selected);
    EXPECT_FALSE(page->map()->tiles()[0]->options().selected);

    // The second tap on the same tile clears the selection instead of selecting it again.
    tap(page->map()->tiles()[1]);
    EXPECT_EQ(page->controller().selectedMonitor(), std::nullopt);
    EXPECT_EQ(page->panelKey(), "");
}

TEST_F(HomePageTest, UnpluggedSelectionCountsAsNone)
{
    setMonitors(
        {monitorEntry(0, 0, 1920, 1080, true), monitorEntry(1920, 0, 1920, 1080), monitorEntry(3840, 0, 1920, 1080)});
    HomePage* page = showPage();
    tap(page->map()->tiles()[2]);
    EXPECT_EQ(page->panelKey(), "monitor_2");
    // The list changes under a page that is already open, as when a monitor is unplugged. The
    // selected index 2 no longer exists, so the panel must close and neither remaining tile may
    // look selected.
    workspace::MonitorController::instance().setMonitors(workspace::MonitorModel::fromEntries(
        {monitorEntry(0, 0, 1920, 1080, true), monitorEntry(1920, 0, 1920, 1080)}));
    QCoreApplication::processEvents();
    EXPECT_EQ(page->map()->tiles().size(), 2u);
    EXPECT_EQ(page->panelKey(), "");
    EXPECT_FALSE(page->map()->tiles()[0]->options().selected);
    EXPECT_FALSE(page->map()->tiles()[1]->options().selected);
}

TEST_F(HomePageTest, MergeThroughTheDialogThenUnmergeSendsTheHostCalls)
{
    setMonitors({monitorEntry(0, 0, 1920, 1080, true), monitorEntry(1920, 0, 1920, 1080)});
    const QString image = mediaFile(QStringLiteral("a.jpg"));
    workspace::WallpaperService::instance().setCurrentWallpaper(image, false, std::nullopt);
    // Finishes the work started by the new wallpaper before the page is shown and the host's
    // record is cleared.
    settle();
    HomePage* page = showPage();
    host->calls.clear();

    // No captures: the frame holds its parameters, so the task may outlive this test's locals if an assertion
    // ends the test early (the page's window goes and the dialog ends without a result).
    auto merged = std::make_shared<bool>(false);
    auto run = [](HomePage* target, std::shared_ptr<bool> done) -> QCoro::Task<> {
        co_await target->mergeDisplays();
        *done = true;
    };
    // The returned task is kept in a local for as long as the dialog is in use.
    auto merging = run(page, merged);
    kit::OverlayHost* overlay = kit::OverlayHost::find(m_window.get());
    // The comma expression looks the overlay up again on each pass and then tests it, since it may
    // not exist before the first dialog.
    ASSERT_TRUE(pumpUntil(
        [&] { return overlay = kit::OverlayHost::find(m_window.get()), overlay && !overlay->dialogs().empty(); }));
    auto* dialog = qobject_cast<workspace::MergeDisplaysDialog*>(overlay->dialogs().front());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->warningShown());
    dialog->merge(); // fewer than two: ignored
    EXPECT_FALSE(dialog->isFinished());
    // Monitor 1 is chosen before monitor 0, and the host calls below must list the indices in that
    // order, {1, 0}.
    dialog->toggle(1);
    dialog->toggle(0);
    EXPECT_FALSE(dialog->warningShown());
    tap(dialog->mergeButton());
    ASSERT_TRUE(pumpUntil([&] { return *merged; }));

    const std::string path = image.toStdString();
    // Merging first spans the image in Stretch mode, then sends zoom and offset, even when these
    // are still at 1.0 and 0. All three calls name the members.
    EXPECT_EQ(host->changingCalls(),
              (std::vector<std::string>{
                  callText("setWallpaper",
                           ValueMap{{"path", path}, {"mode", "Stretch"}, {"monitorIndices", ValueList{1, 0}}}),
                  callText("setWallpaperZoom",
                           ValueMap{{"zoom", 1.0},
                                    {"path", path},
                                    {"mode", "Stretch"},
                                    {"isVideo", false},
                                    {"monitorIndices", ValueList{1, 0}}}),
                  callText("setWallpaperOffset",
                           ValueMap{{"offsetX", std::int32_t{0}},
                                    {"offsetY", std::int32_t{0}},
                                    {"path", path},
                                    {"mode", "Stretch"},
                                    {"isVideo", false},
                                    {"monitorIndices", ValueList{1, 0}}})}));
    EXPECT_EQ(page->panelKey(), "merged");
    // The group is selected under its smallest index, 0, although monitor 1 was chosen first.
    EXPECT_EQ(page->controller().selectedMonitor(), 0);
    EXPECT_FALSE(page->map()->tiles()[0]->options().tappable);

    host->calls.clear();
    drive(page->unmergeDisplays());
    ASSERT_EQ(host->changingCalls().size(), 1u);
    // After the unmerge the image goes out once in Fill mode and without indices, so it is meant
    // for the whole desktop.
    EXPECT_EQ(host->changingCalls()[0], callText("setWallpaper", ValueMap{{"path", path}, {"mode", "Fill"}}));
    EXPECT_EQ(page->controller().selectedMonitor(), std::nullopt);
    EXPECT_EQ(page->panelKey(), "");
}

TEST_F(HomePageTest, MergingTwoAndZeroTakesMonitorZeroAndUnmergeSendsEveryStoredConfig)
{
    setMonitorCount(3);
    auto& ws = workspace::WallpaperService::instance();
    const QString a = mediaFile(QStringLiteral("a.jpg"));
    const QString b = mediaFile(QStringLiteral("b.mp4"));
    workspace::MonitorConfig first;
    first.monitorIndex = 0;
    first.type = "image";
    first.path = a;
    // Values other than the defaults, so that the merged calls show which monitor's config they
    // were taken from.
    first.zoom = 1.4;
    first.offsetX = 12;
    first.offsetY = -8;
    workspace::MonitorConfig third;
    third.monitorIndex = 2;
    third.type = "video";
    third.path = b;
    ws.putMonitorConfig(0, first);
    ws.putMonitorConfig(2, third);
    HomePage* page = showPage();
    host->calls.clear();

    auto merged = std::make_shared<bool>(false);
    auto run = [](HomePage* target, std::shared_ptr<bool> done) -> QCoro::Task<> {
        co_await target->mergeDisplays();
        *done = true;
    };
    auto merging = run(page, merged);
    kit::OverlayHost* overlay = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        overlay = kit::OverlayHost::find(m_window.get());
        return overlay && !overlay->dialogs().empty();
    }));
    auto* dialog = qobject_cast<workspace::MergeDisplaysDialog*>(overlay->dialogs().front());
    ASSERT_NE(dialog, nullptr);
    // Monitor 2, the one with the video, is chosen first, so taking the first choice instead of
    // the smallest index would show up as the wrong file.
    dialog->toggle(2);
    dialog->toggle(0);
    tap(dialog->mergeButton());
    ASSERT_TRUE(pumpUntil([&] { return *merged; }));

    const std::string path = a.toStdString();
    // The indices keep the click order {2, 0}, while path, zoom 1.4 and offsets 12 and -8 all come
    // from monitor 0.
    EXPECT_EQ(host->changingCalls(),
              (std::vector<std::string>{
                  callText("setWallpaper",
                           ValueMap{{"path", path}, {"mode", "Stretch"}, {"monitorIndices", ValueList{2, 0}}}),
                  callText("setWallpaperZoom",
                           ValueMap{{"zoom", 1.4},
                                    {"path", path},
                                    {"mode", "Stretch"},
                                    {"isVideo", false},
                                    {"monitorIndices", ValueList{2, 0}}}),
                  callText("setWallpaperOffset",
                           ValueMap{{"offsetX", std::int32_t{12}},
                                    {"offsetY", std::int32_t{-8}},
                                    {"path", path},
                                    {"mode", "Stretch"},
                                    {"isVideo", false},
                                    {"monitorIndices", ValueList{2, 0}}})}));
    // The service's current wallpaper follows the group too: monitor 0's image, no video, in
    // Stretch mode.
    EXPECT_EQ(ws.currentPath(), a);
    EXPECT_FALSE(ws.isVideo());
    EXPECT_EQ(ws.mode(), "Stretch");
    EXPECT_EQ(page->panelKey(), "merged");
    EXPECT_EQ(page->controller().selectedMonitor(), 0);
    EXPECT_TRUE(page->map()->tiles()[0]->options().mergedMember);
    EXPECT_FALSE(page->map()->tiles()[1]->options().mergedMember);
    EXPECT_TRUE(page->map()->tiles()[2]->options().mergedMember);
    // While a group exists, a monitor outside it can't be selected by a tap either; this comes
    // back after the unmerge.
    EXPECT_FALSE(page->map()->tiles()[1]->options().tappable);

    host->calls.clear();
    drive(page->unmergeDisplays());
    // Built after the unmerge from the configs the service holds then, so the expected layout
    // includes whatever merging and unmerging did to them.
    ValueList layout;
    for (const auto& config : ws.monitorConfigs().values()) {
        layout.push_back(config.toChannelValue());
    }
    // Monitor 1 never had a config, and neither step may have made one for it.
    ASSERT_EQ(ws.monitorConfigs().size(), 2);
    EXPECT_EQ(host->changingCalls(),
              (std::vector<std::string>{callText("applyPerMonitorLayout", ValueMap{{"layout", layout}})}));
    EXPECT_FALSE(workspace::MonitorController::instance().hasMergedGroup());
    EXPECT_EQ(ws.mode(), "Fill");
    EXPECT_EQ(page->panelKey(), "");
    EXPECT_TRUE(page->map()->tiles()[1]->options().tappable);
}

TEST_F(HomePageTest, ClosingTheMergeDialogChangesNothing)
{
    setMonitorCount(2);
    HomePage* page = showPage();
    host->calls.clear();
    auto ended = std::make_shared<bool>(false);
    auto run = [](HomePage* target, std::shared_ptr<bool> done) -> QCoro::Task<> {
        co_await target->mergeDisplays();
        *done = true;
    };
    auto merging = run(page, ended);
    kit::OverlayHost* overlay = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        overlay = kit::OverlayHost::find(m_window.get());
        return overlay && !overlay->dialogs().empty();
    }));
    auto* dialog = qobject_cast<workspace::MergeDisplaysDialog*>(overlay->dialogs().front());
    ASSERT_NE(dialog, nullptr);
    // Two monitors are chosen so that a merge would be possible; only the way the dialog is left
    // prevents it.
    dialog->toggle(0);
    dialog->toggle(1);
    // The close button is found by its object name, which the dialog has to keep for this test.
    tap(dialog->findChild<QPushButton*>(QStringLiteral("closeButton")));
    // Closing must also end the page's coroutine, or the page would wait for an answer forever.
    ASSERT_TRUE(pumpUntil([&] { return *ended; }));
    EXPECT_FALSE(workspace::MonitorController::instance().hasMergedGroup());
    EXPECT_TRUE(host->changingCalls().empty());
    EXPECT_EQ(page->panelKey(), "");
}

// The hint and the merge bar by the monitors, each on its own: the hint 32 below the map only while two or more
// unmerged monitors have none selected; the merge bar 24 below what is above it whenever there are two or more,
// with the merge button, or the group chip and the unmerge button when merged. With no monitor known yet the page
// is a lone progress indicator.
TEST_F(HomePageTest, HintAndMergeBarFollowTheMonitors)
{
    // `select` is the monitor to select after the page is shown, and `merge` asks for a group of
    // monitors 0 and 1. The last three fields say what must then be visible.
    struct Case {
        const char* name;
        int monitors;
        std::optional<int> select;
        bool merge;
        bool hint;
        bool bar;
        bool mergedChip;
    };
    const std::vector<Case> cases = {
        {"one monitor", 1, std::nullopt, false, false, false, false},
        {"two, none selected", 2, std::nullopt, false, true, true, false},
        {"two, one selected", 2, 1, false, false, true, false},
        {"two merged", 2, std::nullopt, true, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setMonitorCount(c.monitors);
        auto& ws = workspace::WallpaperService::instance();
        // The group lives in a singleton that outlasts each page, so a case that wants no group
        // first drops one left by an earlier case. This happens before the page is built, which
        // therefore starts in the state under test.
        if (c.merge) {
            ws.merge({0, 1});
        } else if (workspace::MonitorController::instance().hasMergedGroup()) {
            ws.unmerge();
        }
        HomePage* page = showPage();
        if (c.select) {
            page->selectMonitor(*c.select);
            QCoreApplication::processEvents();
        }
        EXPECT_FALSE(page->waitingView()->isVisible());
        EXPECT_TRUE(page->map()->isVisible());
        EXPECT_EQ(page->hint()->isVisible(), c.hint);
        EXPECT_EQ(page->mergeBar()->isVisible(), c.bar);
        if (c.bar) {
            // The chip and the unmerge button come together, and the merge button shows exactly
            // when they do not.
            EXPECT_EQ(page->mergedChip()->isVisible(), c.mergedChip);
            EXPECT_EQ(page->unmergeButton()->isVisible(), c.mergedChip);
            EXPECT_EQ(page->mergeButton()->isVisible(), !c.mergedChip);
            // The gap above the bar's buttons: 24 below the hint, or below the map when the hint is hidden.
            const QWidget* above = c.hint ? page->hint() : page->map();
            // Bottom edge and button top are both mapped to the page, since the widgets may have
            // different parents.
            const int aboveBottom = above->mapTo(page, QPoint(0, above->height())).y();
            const QWidget* button = c.mergedChip ? page->unmergeButton() : page->mergeButton();
            EXPECT_EQ(button->mapTo(page, QPoint(0, 0)).y() - aboveBottom, 24);
        }
        if (c.hint) {
            const int mapBottom = page->map()->mapTo(page, QPoint(0, page->map()->height())).y();
            EXPECT_EQ(page->hint()->mapTo(page, QPoint(0, 0)).y() - mapBottom, 32);
        }
        test_support::saveWidgetShot(
            m_window.get(), QStringLiteral("home_") + QString::fromLatin1(c.name).replace(' ', '_').remove(','));
        // Closes this page so that the next case builds a fresh one without the old selection.
        m_window.reset();
    }

    // An empty list stands for monitors not known yet: only the waiting view may show, with map
    // and merge bar hidden.
    setMonitors(ValueList{});
    HomePage* page = showPage();
    EXPECT_TRUE(page->waitingView()->isVisible());
    EXPECT_FALSE(page->map()->isVisible());
    EXPECT_FALSE(page->mergeBar()->isVisible());
    test_support::saveWidgetShot(m_window.get(), QStringLiteral("home_no_monitors"));
}

// The host's video-still facility as a fake, in the registry the module uses while this lives.
struct FakeVideoStills {
    // Registers the address of a member, so the object must stay in place while it is in use. It
    // has to exist before the page that asks for stills is shown.
    FakeVideoStills()
    {
        registry.add<engine::VideoThumbnail>(thumbnails);
        services::setPluginRegistry(&registry);
    }
    // The destructor body runs before the members are destroyed, so the registry is taken out of
    // use while it still exists.
    ~FakeVideoStills() { services::setPluginRegistry(nullptr); }

    engine::PluginRegistry registry;
    std::shared_ptr<test_support::FakeVideoThumbnail> thumbnails = std::make_shared<test_support::FakeVideoThumbnail>();
};

// Stores a video config for one monitor directly in the service, without any host call being
// awaited. The tests call it before the page is built; an empty thumbnail address means the video
// has none.
void showVideo(int monitor, const QString& path, const QString& thumbnailUrl)
{
    workspace::MonitorConfig config;
    config.monitorIndex = monitor;
    config.type = "video";
    config.path = path;
    config.thumbnailUrl = thumbnailUrl;
    workspace::WallpaperService::instance().putMonitorConfig(monitor, config);
}

// A monitor playing a video without a thumbnail shows a still of that video made by the host's video-still
// facility (once per file, however often the map is rebuilt), with the "LIVE" badge; the video file itself never
// goes to the image decoder.
TEST_F(HomePageTest, AVideoTileShowsAStillFromTheHost)
{
    FakeVideoStills stills;
    auto& thumbnails = stills.thumbnails;
    setMonitorCount(2);
    const QString clip = mediaFile(QStringLiteral("clip.mp4"));
    showVideo(1, clip, {});
    HomePage* page = showPage();
    // The still arrives later than the page, so the test waits until the tile reports a source.
    ASSERT_TRUE(pumpUntil([&] { return !page->map()->tiles()[1]->stillSource().isEmpty(); }));
    // A width 10 smaller forces a new layout of the tiles, which must not ask for the same still
    // again.
    page->map()->resize(page->map()->width() - 10, page->map()->height());
    QCoreApplication::processEvents();
    // Fetched only after the resize, because a rebuilt map may have replaced its tile widgets.
    MonitorTile* tile = page->map()->tiles()[1];
    ASSERT_EQ(thumbnails->requests.size(), 1u);
    EXPECT_EQ(thumbnails->requests[0].videoPath, clip.toStdString());
    // The tile must show the very file the host was asked to write, not the video's path.
    EXPECT_EQ(tile->stillSource().toStdString(), thumbnails->requests[0].outputPath);
    EXPECT_TRUE(tile->showsLiveBadge());
    // Monitor 0 has no video config, so the badge must not appear on it.
    EXPECT_FALSE(page->map()->tiles()[0]->showsLiveBadge());
}

// One of the user's own videos carries its own file as its thumbnail: its tile still shows the host's still, and the
// video goes to the picture decoder neither as source nor as thumbnail.
TEST_F(HomePageTest, AnImportedVideoTileShowsAStillFromTheHost)
{
    FakeVideoStills stills;
    setMonitorCount(2);
    const QString clip = mediaFile(QStringLiteral("imported.mp4"));
    // The clip is given both as the video and as its own thumbnail, so a filled thumbnail field
    // alone must not stop the request for a still.
    showVideo(0, clip, clip);
    HomePage* page = showPage();
    EXPECT_TRUE(pumpUntil([&] { return !page->map()->tiles()[0]->stillSource().isEmpty(); }));
    // One request for the clip shows that the still came from the host and not from the thumbnail
    // address.
    ASSERT_EQ(stills.thumbnails->requests.size(), 1u);
    EXPECT_EQ(stills.thumbnails->requests[0].videoPath, clip.toStdString());
}

} // namespace
} // namespace app::testing
