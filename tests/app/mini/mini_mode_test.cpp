/*
 * Runs the mini window's behaviour end to end: stepping through wallpapers, following the library
 * as it shrinks, picking the first item and setting a wallpaper. Tests fill the library with
 * install(), build the window with makeMini() and act on it through clicks or its observable
 * values. Animated steps move only when step() advances the fake clock, while host calls are
 * awaited with pumpUntil(). The outcome is read from shownId(), from the window's state, or from
 * the calls the fake host recorded. install() returns the newest first, so items[0] is the
 * wallpaper downloaded last.
 */
#include "mini_test_support.h"

#include "mini/mini_empty_state.h"
#include "mini/mini_hover_controls.h"
#include "mini/mini_wallpaper_parts.h"
#include "ui/page_scroll_body.h"
#include "kit/core/log.h"
#include "kit/widgets/text_label.h"
#include "workspace/dialogs/select_monitor_dialog.h"

namespace app::testing {
namespace {

using catalogue::MiniMode;

class MiniModeTest : public MiniTest { };

TEST_F(MiniModeTest, NextAndPreviousWrapAroundWithTheContentFadedWhileTheyRun)
{
    const auto items = install(3);
    ASSERT_EQ(items.size(), 3u);
    MiniMode* mini = makeMini();
    EXPECT_EQ(shownId(), items[0].id);
    ASSERT_NE(mini->wallpaperView()->prevNextBar(), nullptr);
    // Opened beforehand so that the check after the click can tell a step that closes the menu
    // from a menu that was never open.
    mini->menuOpen().set(true);

    click(mini->wallpaperView()->prevNextBar()->nextButton());
    EXPECT_TRUE(mini->switching().value());
    EXPECT_FALSE(mini->menuOpen().value()); // a step closes the menu
    EXPECT_EQ(mini->wallpaperView()->contentOpacity(), 0.0);
    EXPECT_EQ(shownId(), items[0].id); // still fading out
    // One millisecond short of the 220 ms fade-out. The swap must come at 220 exactly, and the
    // fade-in ends 80 ms later, 300 ms in all.
    step(219);
    EXPECT_EQ(shownId(), items[0].id);
    step(1);
    EXPECT_EQ(mini->currentIndex().value(), 1);
    EXPECT_EQ(shownId(), items[1].id);
    EXPECT_EQ(mini->wallpaperView()->contentOpacity(), 0.0); // the new one starts faded
    step(80);
    EXPECT_FALSE(mini->switching().value());
    EXPECT_EQ(mini->wallpaperView()->contentOpacity(), 1.0);
    EXPECT_EQ(mini->wallpaperView()->body()->objectName(), QStringLiteral("content_") + items[1].id);

    // Forward past the end and back past the start.
    mini->currentIndex().set(2);
    click(mini->wallpaperView()->prevNextBar()->nextButton());
    step(300);
    EXPECT_EQ(shownId(), items[0].id);
    click(mini->wallpaperView()->prevNextBar()->previousButton());
    step(300);
    EXPECT_EQ(shownId(), items[2].id);

    // Two steps started together each run their own sequence.
    auto first = mini->next();
    // Started before the first step has swapped anything. From index 2 of three items the two
    // steps go 2 to 0 to 1, so items[1] is expected; a dropped second step would leave items[0].
    auto second = mini->next();
    step(220);
    step(80);
    EXPECT_EQ(shownId(), items[1].id);
    EXPECT_FALSE(mini->switching().value());
}

TEST_F(MiniModeTest, OneItemHasNoStepBarAndAShrunkListShowsItsLastItem)
{
    const auto items = install(3);
    // The library holds three wallpapers, but a given playlist limits the window to its own
    // entries.
    MiniMode* mini = makeMini(std::vector<services::WallpaperModel>{items[1]});
    EXPECT_EQ(shownId(), items[1].id);
    EXPECT_EQ(mini->wallpaperView()->prevNextBar(), nullptr);
    // makeMini() overwrites m_mini without deleting the previous window, which would stay under
    // m_root and react to the uninstalls below.
    delete mini;

    mini = makeMini();
    mini->currentIndex().set(2);
    EXPECT_EQ(shownId(), items[2].id);
    // The wallpaper shown is removed from the library: the list is shorter, the last one is shown.
    runTask(library().uninstall(items[2]));
    // The stored index is left at 2 although only two entries remain. The limit is applied when
    // choosing what to show, so index 2 of two gives the last one, items[1].
    EXPECT_EQ(mini->currentIndex().value(), 2);
    EXPECT_EQ(shownId(), items[1].id);
    // A list that shrinks to one entry drops the step bar.
    runTask(library().uninstall(items[0]));
    EXPECT_EQ(shownId(), items[1].id);
    EXPECT_EQ(mini->wallpaperView()->prevNextBar(), nullptr);
    runTask(library().uninstall(items[1]));
    ASSERT_NE(mini->emptyState(), nullptr);
    EXPECT_EQ(mini->wallpaperView(), nullptr);
}

TEST_F(MiniModeTest, AnEmptyListShowsTheEmptyStateWhoseButtonExpands)
{
    struct Case {
        const char* name;
        bool installOne;
        std::optional<std::vector<services::WallpaperModel>> playlist;
    };
    // The second case installs only seeded wallpaper 0, so number 2 stays unknown to the library.
    services::WallpaperModel notInstalled = seededWallpaper(2);
    // Both cases share one library, so the empty one has to run before the one that installs.
    for (const Case& c : {Case{"empty library", false, std::nullopt},
                          Case{"nothing of the list installed", true, std::vector{notInstalled}}}) {
        SCOPED_TRACE(c.name);
        if (c.installOne) {
            install(1);
        }
        // The callback passed by makeMini() adds to this fixture counter, which would otherwise
        // carry over from the previous case.
        expands = 0;
        MiniMode* mini = makeMini(c.playlist);
        ASSERT_NE(mini->emptyState(), nullptr);
        EXPECT_EQ(mini->emptyState()->titleLabel()->text(), "No wallpaper selected");
        EXPECT_EQ(mini->emptyState()->textLabel()->text(), "Select a wallpaper from your library to preview here.");
        EXPECT_EQ(mini->emptyState()->openLibraryButton()->text(), "Open Library");
        // Steps do nothing without items.
        auto stepping = mini->next();
        // Checked without advancing the clock: with no items the step must not even enter the
        // switching state.
        EXPECT_FALSE(mini->switching().value());
        click(mini->emptyState()->openLibraryButton());
        EXPECT_EQ(expands, 1);
        delete mini;
    }
}

TEST_F(MiniModeTest, TheFirstItemIsTheOneThePrimaryMonitorShows)
{
    const auto items = install(3);
    // Without a stored config: the global path, matched on the file name (any case, either slash).
    const auto local = runTask(library().getLocalPath(items[2]));
    ASSERT_TRUE(local);
    // Changes both case and separators, so that comparing whole paths as they stand would fail.
    // The match at index 2 also differs from index 0, where a window with no match could start
    // unnoticed.
    QString windowsPath = local->toUpper();
    windowsPath.replace('/', '\\');
    workspace::WallpaperService::instance().setCurrentWallpaper(windowsPath, false, std::nullopt);
    EXPECT_EQ(makeMini()->findInitialIndex(), 2);
    EXPECT_EQ(shownId(), items[2].id);
    delete m_mini.data();

    // A stored config of the primary monitor wins; its picture matches too.
    workspace::MonitorConfig config;
    config.type = workspace::MonitorConfig::kTypeImage;
    config.path = QStringLiteral("/elsewhere/other.jpg");
    config.thumbnailUrl = items[1].thumbnailUrl;
    // The two sources now disagree: the global path still points to item 2, while the config's
    // path matches no item and its thumbnail matches item 1. Getting 1 shows both that the config
    // comes first and that the thumbnail is enough.
    workspace::WallpaperService::instance().putMonitorConfig(0, config);
    EXPECT_EQ(makeMini()->currentIndex().value(), 1);
    delete m_mini.data();

    // The primary monitor is the second one, with no stored config: monitor 0's config is not read, the global
    // path decides.
    setMonitors(2);
    // This is a copy, so the changed primary flags take effect only once the list is handed back
    // to the controller.
    auto monitors = workspace::MonitorController::instance().monitors();
    monitors[0].isPrimary = false;
    monitors[1].isPrimary = true;
    workspace::MonitorController::instance().setMonitors(monitors);
    // Monitor 0's config is still stored and would give 1, so 2 can only come from the global
    // path.
    EXPECT_EQ(makeMini()->currentIndex().value(), 2);
}

TEST_F(MiniModeTest, SetAsWallpaperGoesThroughTheChannelWithTheLibraryFile)
{
    const auto items = install(2);
    MiniMode* mini = makeMini();
    const auto local = runTask(library().getLocalPath(items[0]));
    ASSERT_TRUE(local);
    host->calls.clear();
    click(mini->wallpaperView()->applyButton());
    ASSERT_TRUE(pumpUntil([&] { return workspace::WallpaperService::instance().currentPath() == *local; }));
    bool sent = false;
    for (const auto& call : host->calls) {
        // Recorded calls are text starting with the method name. rfind with position 0 matches
        // only at the start, and the trailing space keeps out longer names that begin the same
        // way.
        sent = sent || (call.rfind("setWallpaper ", 0) == 0 && call.find(local->toStdString()) != std::string::npos);
    }
    EXPECT_TRUE(sent) << ::testing::PrintToString(host->calls);

    // A failing host call is logged with the mini window's words; nothing is shown.
    kit::LogCapture log;
    host->fixed["setWallpaper"] = FakeHost::error("SetWallpaper failed");
    // Moves to the other wallpaper first, so that a path wrongly kept after the failed call would
    // differ from the one already set.
    click(mini->wallpaperView()->prevNextBar()->nextButton());
    step(300);
    click(mini->wallpaperView()->applyButton());
    ASSERT_TRUE(pumpUntil([&] { return log.contains("[MiniMode] Erro ao definir wallpaper: "); }));
    EXPECT_TRUE(log.contains("SetWallpaper failed"));
    EXPECT_EQ(workspace::WallpaperService::instance().currentPath(), *local);
}

TEST_F(MiniModeTest, WithTwoMonitorsTheChosenOneIsSetAndAClosedPickerSetsNothing)
{
    const auto items = install(1);
    setMonitors(2);
    MiniMode* mini = makeMini();
    host->calls.clear();
    click(mini->wallpaperView()->applyButton());
    ASSERT_TRUE(pumpUntil([&] { return overlay() && !overlay()->dialogs().empty(); }));
    overlay()->dialogs().front()->dismiss();
    // The closed picker must have left the list, or the wait after the second click could be met
    // by the old dialog.
    ASSERT_TRUE(pumpUntil([&] { return overlay()->dialogs().empty(); }));
    // There is no event to wait for when nothing should happen, so a few rounds of the loop give
    // an unwanted call time to show up.
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(host->changingCalls().empty()) << ::testing::PrintToString(host->calls);

    click(mini->wallpaperView()->applyButton());
    ASSERT_TRUE(pumpUntil([&] { return overlay() && !overlay()->dialogs().empty(); }));
    auto* picker = qobject_cast<workspace::SelectMonitorDialog*>(overlay()->dialogs().front());
    ASSERT_NE(picker, nullptr);
    QTest::mouseClick(picker->optionRow(1), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return !host->changingCalls().empty(); })) << ::testing::PrintToString(host->calls);
    const auto calls = host->changingCalls();
    // Exactly one call, and the one for a single monitor: picking a row must not also set the
    // wallpaper globally.
    ASSERT_EQ(calls.size(), 1u) << ::testing::PrintToString(calls);
    EXPECT_EQ(calls[0].rfind("setStaticWallpaperForMonitor ", 0), 0u) << calls[0];
    // Rows and monitor indexes both count from 0, so row 1 is the second monitor. The text is
    // matched with its quotes and the space after the colon, as the fake host records it.
    EXPECT_NE(calls[0].find(R"("monitorIndex": 1)"), std::string::npos) << calls[0];
}

} // namespace
} // namespace app::testing
