/*
 * Changes the wallpaper state through WallpaperService's setters and compares what the service
 * holds, what state.dat contains and which calls reached the host. The service and
 * MonitorController are singletons that work on shared state: merging through the service shows up
 * as the controller's group, and the controller's changes come back as the service's
 * notifications. A plain setter, a merge or an unmerge stays on this side, while setModeAndApply
 * also sends. Writing to disk depends on a signed-in user, so the last tests sign out and in again
 * around a change.
 */
#include "workspace_test_support.h"

#include <QSignalSpy>

#include <limits>

namespace app::testing {
namespace {

using workspace::MonitorConfig;
using workspace::MonitorController;
using workspace::WallpaperService;

// Gives each test two 1920x1080 monitors side by side, so indices 0 and 1 have a monitor behind
// them and a higher index such as 3 stands for one that is not there.
class SettersTest : public WorkspaceTest {
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        // Has to come before any setter: without a signed-in user a change stays in memory and the
        // comparisons with state.dat would fail.
        signIn();
        MonitorController::instance().setMonitors({{true, 1920, 1080, 0, 0}, {false, 1920, 1080, 1920, 0}});
    }
    WallpaperService& service() { return WallpaperService::instance(); }
};

// Each setter changes the state, writes state.dat and notifies, and sends nothing.
TEST_F(SettersTest, EachSetterChangesPersistsAndNotifiesWithoutSending)
{
    MonitorConfig silentMonitor;
    silentMonitor.monitorIndex = 1;
    silentMonitor.type = "video";
    silentMonitor.path = "/v.mp4";
    // Volume 0 with isMuted left at its default is the starting point for the later row that
    // unmutes this monitor and expects volume 1.
    silentMonitor.volume = 0.0;
    // The change and its check are separate functions so that the loop can start listening before
    // the one and look at the file after the other.
    struct Row {
        const char* name;
        std::function<void()> set;
        std::function<void()> check;
    };
    // The rows run in order on one service and build on each other. Volume 0 leaves it muted,
    // which gives the 0.4 row something to unmute; the monitor rows need the config stored by
    // putMonitorConfig; the last row expects the mode and zoom left by earlier ones. Moving or
    // removing a row can therefore break a later one.
    const std::vector<Row> rows = {
        {"setVolume 0 mutes",
         [&] {
             // Unmuted first, so that the mute found by the check can only come from
             // setVolume(0.0).
             service().setMuted(false);
             service().setVolume(0.0);
         },
         [&] {
             EXPECT_TRUE(service().isMuted());
             EXPECT_DOUBLE_EQ(service().volume(), 0.0);
         }},
        {"setVolume 0.4 unmutes", [&] { service().setVolume(0.4); },
         [&] {
             EXPECT_FALSE(service().isMuted());
             EXPECT_DOUBLE_EQ(service().volume(), 0.4);
         }},
        {"setVolume clamps", [&] { service().setVolume(7.0); }, [&] { EXPECT_DOUBLE_EQ(service().volume(), 1.0); }},
        {"setMuted", [&] { service().setMuted(true); }, [&] { EXPECT_TRUE(service().isMuted()); }},
        {"setMode", [&] { service().setMode("Center"); }, [&] { EXPECT_EQ(service().mode(), "Center"); }},
        {"setOffsetX", [&] { service().setOffsetX(-30); }, [&] { EXPECT_EQ(service().offsetX(), -30); }},
        {"setOffsetY", [&] { service().setOffsetY(12); }, [&] { EXPECT_EQ(service().offsetY(), 12); }},
        {"setZoom clamps high", [&] { service().setZoom(5.0); }, [&] { EXPECT_DOUBLE_EQ(service().zoomLevel(), 3.0); }},
        {"setZoom clamps low", [&] { service().setZoom(0.1); }, [&] { EXPECT_DOUBLE_EQ(service().zoomLevel(), 0.5); }},
        {"setVideoSpeed unclamped", [&] { service().setVideoSpeed(4.0); },
         [&] { EXPECT_DOUBLE_EQ(service().videoSpeed(), 4.0); }},
        {"putMonitorConfig", [&] { service().putMonitorConfig(1, silentMonitor); },
         [&] { EXPECT_EQ(*service().monitorConfigs().find(1), silentMonitor); }},
        {"setMonitorMuted false on volume 0 gives volume 1", [&] { service().setMonitorMuted(1, false); },
         [&] {
             // Clearing the flag alone would leave the monitor silent, as its stored volume is 0,
             // so unmuting also raises the volume to 1.
             EXPECT_FALSE(service().monitorConfigs().find(1)->isMuted);
             EXPECT_DOUBLE_EQ(service().monitorConfigs().find(1)->volume, 1.0);
         }},
        {"setMonitorVolume 0 mutes", [&] { service().setMonitorVolume(1, 0.0); },
         [&] {
             EXPECT_TRUE(service().monitorConfigs().find(1)->isMuted);
             EXPECT_DOUBLE_EQ(service().monitorConfigs().find(1)->volume, 0.0);
         }},
        {"setMonitorVolume clamps and unmutes", [&] { service().setMonitorVolume(1, 1.6); },
         [&] {
             EXPECT_FALSE(service().monitorConfigs().find(1)->isMuted);
             EXPECT_DOUBLE_EQ(service().monitorConfigs().find(1)->volume, 1.0);
             // Changing the volume edits the stored config in place: 1.6 becomes 1.0, and the path
             // put there earlier survives.
             EXPECT_EQ(service().monitorConfigs().find(1)->path, "/v.mp4");
         }},
        {"setMonitorMuted on a monitor without config stores a derived one",
         [&] { service().setMonitorMuted(0, true); },
         [&] {
             // Monitor 0 had no config, so muting it stores one built from the global state:
             // "none" because no wallpaper is set, "Center" from the setMode row and 0.5 from the
             // low clamp of setZoom.
             const MonitorConfig* stored = service().monitorConfigs().find(0);
             ASSERT_TRUE(stored);
             EXPECT_EQ(stored->type, "none");
             EXPECT_EQ(stored->mode, "Center");
             EXPECT_DOUBLE_EQ(stored->zoom, 0.5);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new spy for each row, created before the change, so notifications of earlier rows are
        // not counted.
        QSignalSpy changed(&service(), &WallpaperService::changed);
        row.set();
        // At least one, not exactly one, because a row may call two setters, as the first does.
        EXPECT_GE(changed.count(), 1);
        row.check();
        // Compares the whole state and not just the row's own field, so a setter that writes only
        // part of it fails here.
        EXPECT_EQ(savedOnDisk(), service().snapshot());
    }
    EXPECT_TRUE(host->calls.empty());
}

TEST_F(SettersTest, NumbersThatAreNotFiniteAreIgnored)
{
    // Clamping does not catch NaN, since every ordered comparison with it is false; it has to be
    // rejected before the range is applied.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    service().setZoom(nan);
    // Speed has no upper clamp, so infinity would be stored as it is if it were not refused.
    service().setVideoSpeed(inf);
    service().setVolume(nan);
    service().setMonitorVolume(1, -inf);
    EXPECT_DOUBLE_EQ(service().zoomLevel(), 1.0);
    EXPECT_DOUBLE_EQ(service().videoSpeed(), 1.0);
    EXPECT_DOUBLE_EQ(service().volume(), 1.0);
    // The refused volume must not leave a derived config behind for monitor 1, as a finite one
    // would.
    EXPECT_TRUE(service().monitorConfigs().empty());
    service().setZoom(2.0);
    EXPECT_DOUBLE_EQ(savedOnDisk().zoomLevel, 2.0);
}

TEST_F(SettersTest, ConfigForDerivesFromTheGlobalState)
{
    // An index without a monitor or a stored config still gets an answer, of type "none" while no
    // wallpaper is set.
    EXPECT_EQ(service().configFor(3).type, "none");
    service().setCurrentWallpaper("/v.mp4", true, QStringLiteral("https://t"));
    service().setVideoSpeed(2.0);
    service().setMuted(false);
    service().setVolume(0.3);
    const MonitorConfig derived = service().configFor(3);
    EXPECT_EQ(derived.monitorIndex, 3);
    EXPECT_EQ(derived.type, "video");
    EXPECT_EQ(derived.path, "/v.mp4");
    EXPECT_EQ(derived.thumbnailUrl, "https://t");
    EXPECT_DOUBLE_EQ(derived.playbackSpeed, 2.0);
    EXPECT_FALSE(derived.isMuted);
    EXPECT_DOUBLE_EQ(derived.volume, 0.3);
    // Asking for a config only derives it; unlike setMonitorMuted, it stores nothing.
    EXPECT_TRUE(service().monitorConfigs().empty());
    service().setCurrentWallpaper("/a.jpg", false, QStringLiteral("https://t"));
    EXPECT_EQ(service().configFor(0).type, "image");
    // The thumbnail passed along with an image is dropped; only the video above kept its one.
    EXPECT_EQ(service().configFor(0).thumbnailUrl, "");
}

TEST_F(SettersTest, SetModeAndApply)
{
    service().setCurrentWallpaper("/a.jpg", false, std::nullopt);
    service().setOffsetX(10);
    service().setOffsetY(-20);
    service().setZoom(2.0);
    drive(service().setModeAndApply("Fit"));
    // "Fit" sends offsets 0,0 in place of 10,-20 but keeps zoom 2.0. The order is mode, offsets,
    // zoom.
    EXPECT_EQ(
        host->calls,
        (std::vector<std::string>{
            R"(setWallpaperMode {"mode": "Fit"})",
            R"(setWallpaperOffset {"offsetX": 0, "offsetY": 0, "path": "/a.jpg", "mode": "Fit", "isVideo": false})",
            R"(setWallpaperZoom {"zoom": 2.0, "path": "/a.jpg", "mode": "Fit", "isVideo": false})"}));
    EXPECT_EQ(savedOnDisk().mode, "Fit");

    // Only offsetX is set again. offsetY then goes out as 0 and not as -20, so "Fit" cleared the
    // stored offsets too, while "Stretch" keeps the 10.
    service().setOffsetX(10);
    host->calls.clear();
    drive(service().setModeAndApply("Stretch"));
    EXPECT_EQ(
        host->calls[1],
        R"(setWallpaperOffset {"offsetX": 10, "offsetY": 0, "path": "/a.jpg", "mode": "Stretch", "isVideo": false})");

    service().setCurrentWallpaper("/v.mp4", true, std::nullopt);
    host->calls.clear();
    drive(service().setModeAndApply("Center"));
    // A video gets the one mode call, with no offsets or zoom after it.
    EXPECT_EQ(host->calls, std::vector<std::string>{R"(setVideoWallpaperMode {"mode": "Center"})"});

    // A merged group of some monitors: its picture spans its members again, nothing desktop-wide is sent, and a
    // group's video keeps its span.
    MonitorController::instance().setMonitors(
        {{true, 1920, 1080, 0, 0}, {false, 1920, 1080, 1920, 0}, {false, 1920, 1080, 3840, 0}});
    // A new picture starts at zoom 1 and offsets 0, which is why the group's calls below carry
    // neither the earlier 2.0 nor the 10.
    service().setCurrentWallpaper("/a.jpg", false, std::nullopt);
    service().merge({0, 2});
    host->calls.clear();
    drive(service().setModeAndApply("Stretch"));
    // Each call names members 0 and 2, which leaves monitor 1 alone. The picture goes first, then
    // zoom and offsets, the reverse of the order used without a group.
    EXPECT_EQ(
        host->calls,
        (std::vector<std::string>{
            R"(setWallpaper {"path": "/a.jpg", "mode": "Stretch", "monitorIndices": [0, 2]})",
            R"(setWallpaperZoom {"zoom": 1.0, "path": "/a.jpg", "mode": "Stretch", "isVideo": false, "monitorIndices": [0, 2]})",
            R"(setWallpaperOffset {"offsetX": 0, "offsetY": 0, "path": "/a.jpg", "mode": "Stretch", "isVideo": false, "monitorIndices": [0, 2]})"}));
    service().setCurrentWallpaper("/v.mp4", true, std::nullopt);
    host->calls.clear();
    drive(service().setModeAndApply("Stretch"));
    EXPECT_TRUE(host->calls.empty());
    service().unmerge();

    // Without a wallpaper only the mode changes.
    WallpaperService::instance().setCurrentWallpaper("", false, std::nullopt);
    host->calls.clear();
    drive(service().setModeAndApply("Fill"));
    EXPECT_TRUE(host->calls.empty());
    EXPECT_EQ(service().mode(), "Fill");
}

TEST_F(SettersTest, MergeAndUnmerge)
{
    MonitorConfig first;
    first.monitorIndex = 0;
    first.type = "image";
    first.path = "/a.jpg";
    first.zoom = 1.5;
    first.offsetX = 5;
    service().putMonitorConfig(0, first);
    // The two configs differ only in index and mode, so the path, zoom and offset expected of the
    // group are the same whichever member supplies them.
    MonitorConfig second = first;
    second.monitorIndex = 1;
    second.mode = "Stretch";
    service().putMonitorConfig(1, second);

    // One monitor does not make a group, so this request changes nothing.
    service().merge({1});
    EXPECT_FALSE(MonitorController::instance().mergedGroup());

    service().merge({1, 0});
    EXPECT_TRUE(service().isMerged());
    EXPECT_EQ(service().mode(), "Stretch");
    EXPECT_EQ(service().currentPath(), QStringLiteral("/a.jpg"));
    EXPECT_DOUBLE_EQ(service().zoomLevel(), 1.5);
    EXPECT_EQ(service().offsetX(), 5);
    EXPECT_EQ(*service().monitorConfigs().find(0), first); // members keep their configs
    // The indices are saved in the order given, not sorted.
    EXPECT_EQ(savedOnDisk().mergedConfig->monitorIndices, (std::vector<int>{1, 0}));

    // Member 0 was set to "Fit" after the merge: it keeps it; the "Stretch" member gets "Fill", zoom 1, offsets 0.
    service().putMonitorConfig(0, first.copyWith({.mode = "Fit"}));
    service().unmerge();
    EXPECT_FALSE(MonitorController::instance().mergedGroup());
    EXPECT_EQ(service().mode(), "Fill");
    EXPECT_DOUBLE_EQ(service().zoomLevel(), 1.0); // the group's, gone with it
    EXPECT_EQ(service().offsetX(), 0);
    EXPECT_EQ(service().monitorConfigs().find(0)->mode, "Fit");
    EXPECT_DOUBLE_EQ(service().monitorConfigs().find(0)->zoom, 1.5);
    const MonitorConfig* unmerged = service().monitorConfigs().find(1);
    EXPECT_EQ(unmerged->mode, "Fill");
    EXPECT_DOUBLE_EQ(unmerged->zoom, 1.0);
    EXPECT_EQ(unmerged->offsetX, 0);
    EXPECT_EQ(unmerged->path, "/a.jpg");
    const auto saved = savedOnDisk();
    EXPECT_FALSE(saved.mergedConfig);
    // The file must match memory after the unmerge; a group left in it would come back at the next
    // start.
    EXPECT_EQ(saved.perMonitorConfigs, service().monitorConfigs());
    EXPECT_TRUE(host->calls.empty());
}

TEST_F(SettersTest, MonitorControllerChangesReachTheServiceListeners)
{
    QSignalSpy changed(&service(), &WallpaperService::changed);
    auto& controller = MonitorController::instance();
    // A group of one is refused here without a notification, yet setMergedConfig below accepts
    // one. isMerged(1) then reports the membership, while hasMergedGroup() still says no.
    controller.setMergedGroup({2});
    EXPECT_EQ(changed.count(), 0);
    controller.setMergedConfig(workspace::MergedDisplayConfig::fromIndices({1}));
    EXPECT_FALSE(controller.hasMergedGroup());
    EXPECT_TRUE(controller.isMerged(1));
    controller.clearMergedGroup();
    controller.setMonitors({});
    // One each for setMergedConfig, clearMergedGroup and setMonitors; the refused group adds none.
    EXPECT_EQ(changed.count(), 3);
}

TEST_F(SettersTest, NothingIsWrittenWithoutASignedInUser)
{
    services::UserStorage::instance().reset();
    service().setZoom(2.0);
    // Gives a write the time to land, so that the missing file means something.
    settle();
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("support/.sys/runtime/") +
                                                  services::UserStorage::hashName("user-1") +
                                                  QStringLiteral("/data/config/state.dat"))));
    // The first change after a sign-in writes the state held in memory.
    signIn();
    // Touches only the mute flag, so a zoom of 2.0 in the file shows that the whole state is
    // written and not just the latest change.
    service().setMuted(false);
    EXPECT_DOUBLE_EQ(savedOnDisk().zoomLevel, 2.0);
}

} // namespace
} // namespace app::testing

namespace app::testing {
namespace {

// A write still waiting when the user signs out must not land in that user's file (nor in the next user's).
TEST_F(SettersTest, AWaitingWriteAfterASignOutIsDropped)
{
    auto& service = workspace::WallpaperService::instance();
    service.setZoom(2.0); // written at once
    service.setZoom(3.0); // waits for the first write
    services::UserStorage::instance().reset();
    // The waiting write has to run out while nobody is signed in; after signIn() it would find a
    // user again.
    settle();
    signIn();
    // The same user is back, so this is the same file: 2.0 landed before the sign-out, 3.0 did
    // not, and signing in wrote nothing by itself.
    EXPECT_DOUBLE_EQ(workspace::SavedWallpaperState::parse(readFile(statePath())).zoomLevel, 2.0);
}

} // namespace
} // namespace app::testing
