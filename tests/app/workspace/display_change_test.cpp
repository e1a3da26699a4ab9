/*
 * Checks what the wallpaper service does when the host reports a display change: what it sends to
 * the desktop again, what it keeps and what it saves. A test starts the service with a number of
 * monitors, stores configs or a merged group, alters the fake host's monitor list and then fires
 * onDisplayChanged as the host would. The list has to be altered before the notice, because the
 * handler fetches it with getMonitors. Results are read from the recorded host calls, the log, the
 * service and the state file.
 */
#include "workspace_test_support.h"

namespace app::testing {
namespace {

using workspace::MergedDisplayConfig;
using workspace::MonitorConfig;
using workspace::MonitorController;
using workspace::SavedWallpaperState;
using workspace::WallpaperService;

// Sets only what an image needs; the remaining fields keep their defaults. The same helper builds
// stored configs and expected ones, so the two match in those defaults.
MonitorConfig image(int index, const QString& path, const QString& mode = QStringLiteral("Fill"))
{
    MonitorConfig c;
    c.monitorIndex = index;
    c.type = "image";
    c.path = path;
    c.mode = mode;
    return c;
}

class DisplayChangeTest : public WorkspaceTest {
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        signIn();
    }
    WallpaperService& service() { return WallpaperService::instance(); }

    // Starts with `count` monitors and an initialized service; the start-up calls are forgotten.
    void start(int count)
    {
        // The count is set before the service initializes, so this becomes the layout that later
        // changes are measured against.
        host->setMonitorCount(count);
        initialize();
        ASSERT_TRUE(service().initialized());
        host->calls.clear();
    }

    // Plays the host's notice and returns the handler's reply. Settling before the return lets
    // callers look at host calls and saved state at once.
    MethodReply displayChanged()
    {
        MethodReply reply = host->callModule("onDisplayChanged", true);
        settle();
        return reply;
    }

    // Builds the expected call with the configs' own toChannelValue, so comparisons test which
    // configs are sent and in what order, not how a config is encoded.
    static std::string layoutCall(const std::vector<MonitorConfig>& configs)
    {
        engine::ValueList entries;
        for (const auto& c : configs) {
            entries.push_back(c.toChannelValue());
        }
        return callText("applyPerMonitorLayout", ValueMap{{"layout", entries}});
    }
};

TEST_F(DisplayChangeTest, AMonitorRemovedAndPluggedBack)
{
    start(3);
    const auto a = image(0, "/w/a.jpg");
    const auto b = image(1, "/w/b.jpg");
    const auto c = image(2, "/w/c.jpg");
    service().putMonitorConfig(0, a);
    service().putMonitorConfig(1, b);
    service().putMonitorConfig(2, c);
    // Lets the writes caused by the stored configs finish, so that a higher count later can only
    // come from the display change.
    settle();
    const int writes = kit::SerialFileWriter::instance().completedWrites();

    host->setMonitorCount(2);
    kit::LogCapture log;
    EXPECT_EQ(displayChanged(), MethodReply::success(Value()));
    EXPECT_EQ(log.lines(),
              (QStringList{QStringLiteral("[WallpaperService] Display change detected by native layer."),
                           QStringLiteral("[WallpaperService] Topologia mudou: 3 → 2 monitores."),
                           QStringLiteral("[WallpaperService] 1 config(s) preservado(s) de monitores ausentes.")}));
    // The list is read first, then only the configs of monitors still present are sent, in index
    // order.
    EXPECT_EQ(host->calls, (std::vector<std::string>{"getMonitors null", layoutCall({a, b})}));
    // The config of the missing monitor 2 is kept, which is what lets it be sent again when the
    // monitor returns.
    EXPECT_EQ(service().monitorConfigs().size(), 3);
    EXPECT_EQ(savedOnDisk(), service().snapshot());
    EXPECT_GT(kit::SerialFileWriter::instance().completedWrites(), writes);

    host->calls.clear();
    // Monitor 2 is back, and its kept config joins the layout without being stored again.
    host->setMonitorCount(3);
    displayChanged();
    EXPECT_EQ(host->calls, (std::vector<std::string>{"getMonitors null", layoutCall({a, b, c})}));
}

TEST_F(DisplayChangeTest, AMergedPairLosesAMonitor)
{
    start(2);
    service().putMonitorConfig(0, image(0, "/w/a.jpg", "Stretch"));
    service().merge({0, 1});
    service().setZoom(1.5);
    service().setOffsetX(40);
    // Merging moved the service to Stretch, so the Fill expected further down is a real change.
    ASSERT_EQ(service().mode(), "Stretch");
    host->setMonitorCount(1);
    kit::LogCapture log;
    displayChanged();
    EXPECT_TRUE(log.contains(
        QStringLiteral("[WallpaperService] Merge config invalidado: índices [0, 1] incompatíveis com 1 monitores.")));
    // Index 1 no longer exists with one monitor, so the whole group is dropped rather than shrunk
    // to {0}.
    EXPECT_FALSE(MonitorController::instance().mergedGroup());
    EXPECT_EQ(service().mode(), "Fill");
    // The remaining monitor gets the image of its config but in Fill mode, not in the config's
    // Stretch, and without a list of indices.
    EXPECT_EQ(host->changingCalls(), std::vector<std::string>{R"(setWallpaper {"path": "/w/a.jpg", "mode": "Fill"})"});
    EXPECT_FALSE(savedOnDisk().mergedConfig);
    // The group's zoom and offsets went with it: a restart must not draw them over the whole desktop.
    EXPECT_DOUBLE_EQ(savedOnDisk().zoomLevel, 1.0);
    EXPECT_EQ(savedOnDisk().offsetX, 0);
}

// A group that survives the change spans its members again at its zoom after the layout that sets the monitor
// outside it (and would leave a copy per member).
TEST_F(DisplayChangeTest, AMergedGroupThatStaysSpansItsMembersAgain)
{
    start(3);
    const QString wide = mediaFile(QStringLiteral("wide.jpg"));
    const QString own = mediaFile(QStringLiteral("own.jpg"));
    service().putMonitorConfig(0, image(0, wide, "Stretch"));
    service().putMonitorConfig(1, image(1, wide, "Stretch"));
    service().putMonitorConfig(2, image(2, own));
    service().merge({0, 1});
    service().setZoom(1.5);
    settle();
    host->calls.clear();
    // The fourth monitor has no config and the group {0, 1} is still valid, so the change must add
    // nothing to the layout and keep the group.
    host->setMonitorCount(4);
    displayChanged();
    const std::string w = wide.toStdString(), o = own.toStdString();
    // The order matters: the layout writes one copy per member, so the spanning setWallpaper has
    // to follow it, and the zoom comes after the image it applies to.
    EXPECT_EQ(host->changingCalls(),
              (std::vector<std::string>{
                  layoutCall({image(0, wide, "Stretch"), image(1, wide, "Stretch"), image(2, own)}),
                  R"(setWallpaper {"path": ")" + w + R"(", "mode": "Stretch", "monitorIndices": [0, 1]})",
                  R"(setWallpaperZoom {"zoom": 1.5, "path": ")" + w +
                      R"(", "mode": "Stretch", "isVideo": false, )"
                      R"("monitorIndices": [0, 1]})"}));
    EXPECT_TRUE(MonitorController::instance().mergedGroup());
}

TEST_F(DisplayChangeTest, TheLastMonitorShowsItsOwnImageWhileTheLastApplyWasAVideo)
{
    start(2);
    service().putMonitorConfig(0, image(0, "/w/a.jpg", "Center"));
    // The current wallpaper is now a video, while monitor 0 still has its own image. That image
    // and its Center mode must win once monitor 0 is the only one left.
    service().setCurrentWallpaper("/w/clip.mp4", true, std::nullopt);
    host->setMonitorCount(1);
    displayChanged();
    EXPECT_EQ(host->changingCalls(),
              std::vector<std::string>{R"(setWallpaper {"path": "/w/a.jpg", "mode": "Center"})"});
    EXPECT_EQ(service().mode(), "Center");
}

// Without a config of monitor 0 the current wallpaper is sent, as a video when it is one.
TEST_F(DisplayChangeTest, TheLastMonitorWithoutAConfigShowsTheCurrentWallpaper)
{
    start(2);
    service().setCurrentWallpaper("/w/clip.mp4", true, std::nullopt);
    // Set to a mode other than Fill so that the expected fall back to Fill can be seen.
    service().setMode("Stretch");
    host->setMonitorCount(1);
    displayChanged();
    EXPECT_EQ(host->changingCalls(),
              std::vector<std::string>{R"(setVideoWallpaper {"path": "/w/clip.mp4", "mode": "Fill"})"});
    EXPECT_EQ(service().mode(), "Fill");
}

TEST_F(DisplayChangeTest, OnlyAResolutionChange)
{
    start(2);
    service().putMonitorConfig(0, image(0, "/w/a.jpg"));
    settle();
    const QByteArray before = readFile(statePath());
    const int writes = kit::SerialFileWriter::instance().completedWrites();
    // Still two monitors, but the first is now 2560 wide and the second starts at x 2560, where
    // the first ends.
    host->monitors = ValueList{monitorEntry(0, 0, 2560, 1440, true), monitorEntry(2560, 0, 1920, 1080)};
    kit::LogCapture log;
    displayChanged();
    EXPECT_TRUE(log.contains(
        QStringLiteral("[WallpaperService] Display change detectado mas contagem de monitores inalterada (2).")));
    // The monitor model takes the new size even though nothing is sent or saved.
    EXPECT_EQ(MonitorController::instance().monitors().front().width, 2560);
    EXPECT_TRUE(host->changingCalls().empty());
    // The unchanged write count shows that the file was not even rewritten with equal content,
    // which comparing the bytes alone would miss.
    EXPECT_EQ(kit::SerialFileWriter::instance().completedWrites(), writes);
    EXPECT_EQ(readFile(statePath()), before);
}

TEST_F(DisplayChangeTest, NoMonitorsOrAnUnreadableListChangeNothing)
{
    start(2);
    service().merge({0, 1});
    settle();
    const auto saved = savedOnDisk();
    // Three ways to get no usable list: an empty one, an error reply, and an entry that holds
    // nothing but a fractional `left`.
    for (const MethodReply& reply : {MethodReply::success(ValueList{}), FakeHost::error("boom"),
                                     MethodReply::success(ValueList{ValueMap{{"left", 1.5}}})}) {
        SCOPED_TRACE(engine::debugString(reply.result));
        host->queued["getMonitors"].push_back(reply);
        kit::LogCapture log;
        // A list that can't be used is no error for the host; the notice is still answered with
        // success, and monitors, group and saved state stay as they were.
        EXPECT_EQ(displayChanged().kind, MethodReply::Kind::Success);
        EXPECT_EQ(MonitorController::instance().monitorCount(), 2);
        EXPECT_TRUE(MonitorController::instance().hasMergedGroup());
        EXPECT_EQ(savedOnDisk(), saved);
    }
    kit::LogCapture log;
    // The unreadable entry once more, this time for the log line it must leave.
    host->queued["getMonitors"].push_back(MethodReply::success(ValueList{ValueMap{{"left", 1.5}}}));
    displayChanged();
    EXPECT_TRUE(log.contains(QStringLiteral("[WallpaperService] Erro ao re-fetch monitors: ")));
}

TEST_F(DisplayChangeTest, AFailedResendIsTheAnswerAndNothingIsWritten)
{
    start(3);
    service().putMonitorConfig(1, image(1, "/w/b.jpg"));
    settle();
    const QByteArray before = readFile(statePath());
    host->setMonitorCount(2);
    // The queued error is used up by one call, so the second display change gets the host's usual
    // reply.
    host->queued["setStaticWallpaperForMonitor"].push_back(FakeHost::error("SetStaticWallpaperForMonitor failed"));
    // Here a failed resend does reach the host as an error, with "ERROR: " put before the original
    // message. Only monitor 1 has a config, so it is sent by setStaticWallpaperForMonitor and not
    // as a layout.
    EXPECT_EQ(displayChanged(), FakeHost::error("ERROR: SetStaticWallpaperForMonitor failed"));
    EXPECT_EQ(readFile(statePath()), before);
    // The handler stays: the next change runs again.
    host->setMonitorCount(3);
    EXPECT_EQ(displayChanged().kind, MethodReply::Kind::Success);
    EXPECT_EQ(host->changingCalls().back(),
              R"(setStaticWallpaperForMonitor {"path": "/w/b.jpg", "monitorIndex": 1, "mode": "Fill"})");
}

TEST_F(DisplayChangeTest, DerivedEntriesWithoutAWallpaperAreNotSent)
{
    start(3);
    service().setMonitorVolume(2, 0.5); // no wallpaper: a derived "none" config
    service().putMonitorConfig(0, image(0, "/w/a.jpg"));
    service().putMonitorConfig(1, image(1, "/w/b.jpg"));
    host->setMonitorCount(4);
    displayChanged();
    // Monitor 2 has an entry only because of its volume and monitor 3 has none, so the layout
    // lists just monitors 0 and 1.
    EXPECT_EQ(host->changingCalls(),
              std::vector<std::string>{layoutCall({image(0, "/w/a.jpg"), image(1, "/w/b.jpg")})});
}

TEST_F(DisplayChangeTest, OtherHostCallsAreAnsweredAndIgnored)
{
    start(2);
    // A method the handler does not know is still answered with an empty success and causes no
    // host call.
    EXPECT_EQ(host->callModule("somethingElse", Value()), MethodReply::success(Value()));
    EXPECT_TRUE(host->calls.empty());
}

} // namespace
} // namespace app::testing
