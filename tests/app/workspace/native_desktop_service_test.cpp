/*
 * Pins down the service's side of the channel: the arguments it sends, what it makes of good, bad
 * and absent replies, and how calls from the host reach it. A scripted host records calls as text
 * and answers from what a test puts in its fields. A test sets those first, drives the returned
 * task to its end, then compares the recorded calls, the result or the log. Setting a wallpaper
 * raises on failure, while a query gives an empty optional.
 */
#include "workspace_test_support.h"

#include "services/settings/settings_controller.h"

namespace app::testing {
namespace {

using workspace::ChannelCallError;
using workspace::MonitorConfig;
using workspace::NativeDesktopService;

class NativeDesktopServiceTest : public WorkspaceTest {
protected:
    NativeDesktopService& client() { return NativeDesktopService::instance(); }
};

// Every operation: the method name, the keys in order, and the kind of every value (int32 indices, reals as
// doubles even when whole).
TEST_F(NativeDesktopServiceTest, EveryOperationSendsItsExactArguments)
{
    // Three fields are set; the others show up in the expected text with their defaults, such as
    // mode Fill, zoom 1.0 and muted true.
    MonitorConfig layoutEntry;
    layoutEntry.monitorIndex = 1;
    layoutEntry.type = "video";
    layoutEntry.path = "/v.mp4";
    // Rows hold functions, not tasks: a QCoro task starts running when it is created, which here
    // must wait until the loop has cleared the recorded calls. Some rows also pin conversions:
    // volumes are clamped to 0 to 1, so 1.7 goes out as 1.0 and -0.2 as 0.0, and the whole number
    // 2 given as a speed goes out as 2.0.
    const std::vector<std::pair<std::function<QCoro::Task<>()>, std::string>> rows = {
        {[&] { return client().setWallpaper("/a b/ç.jpg", "Fit"); },
         R"(setWallpaper {"path": "/a b/ç.jpg", "mode": "Fit"})"},
        {[&] { return client().setVideoWallpaper("/v.mp4", "Fill"); },
         R"(setVideoWallpaper {"path": "/v.mp4", "mode": "Fill"})"},
        {[&] { return client().setStaticWallpaperForMonitor("/a.jpg", 1, "Center"); },
         R"(setStaticWallpaperForMonitor {"path": "/a.jpg", "monitorIndex": 1, "mode": "Center"})"},
        {[&] { return client().setVideoWallpaperForMonitor("/v.mp4", 2, "Stretch"); },
         R"(setVideoWallpaperForMonitor {"path": "/v.mp4", "monitorIndex": 2, "mode": "Stretch"})"},
        {[&] {
             // A group uses the single-monitor method: its first index goes out as monitorIndex
             // and the full list as monitorIndices, so {1, 2} gives 1 and [1, 2].
             return client().setVideoWallpaperForGroup("/v.mp4", {1, 2}, "Stretch");
         },
         R"(setVideoWallpaperForMonitor {"path": "/v.mp4", "monitorIndex": 1, "monitorIndices": [1, 2], )"
         R"("mode": "Stretch"})"},
        {[&] { return client().setVideoWallpaperMode("Fit"); }, R"(setVideoWallpaperMode {"mode": "Fit"})"},
        {[&] { return client().setWallpaperMode("Center"); }, R"(setWallpaperMode {"mode": "Center"})"},
        {[&] { return client().applyPerMonitorLayout({layoutEntry}); },
         R"(applyPerMonitorLayout {"layout": [{"monitorIndex": 1, "type": "video", "path": "/v.mp4", "mode": "Fill", )"
         R"("thumbnailUrl": "", "zoom": 1.0, "offsetX": 0, "offsetY": 0, "playbackSpeed": 1.0, "isMuted": true, )"
         R"("volume": 1.0}]})"},
        {[&] { return client().applyPerMonitorLayout({}); }, R"(applyPerMonitorLayout {"layout": []})"},
        {[&] { return client().setWallpaperZoom(false, "Fill", "/a.jpg", 2.0); },
         R"(setWallpaperZoom {"zoom": 2.0, "path": "/a.jpg", "mode": "Fill", "isVideo": false})"},
        {[&] { return client().setWallpaperOffset(true, "Fit", -4, 9, "/v.mp4"); },
         R"(setWallpaperOffset {"offsetX": -4, "offsetY": 9, "path": "/v.mp4", "mode": "Fit", "isVideo": true})"},
        {[&] { return client().setVideoSpeed(2); }, R"(setVideoSpeed {"speed": 2.0})"},
        {[&] { return client().setVideoMuted(false); }, R"(setVideoMuted {"muted": false})"},
        {[&] { return client().setVideoVolume(1.7); }, R"(setVideoVolume {"volume": 1.0})"},
        {[&] { return client().setVideoVolume(-0.2); }, R"(setVideoVolume {"volume": 0.0})"},
        {[&] { return client().setVideoVolume(0.5); }, R"(setVideoVolume {"volume": 0.5})"},
        {[&] { return client().setVideoMutedForMonitor(1, true); },
         R"(setVideoMutedForMonitor {"monitorIndex": 1, "muted": true})"},
        {[&] { return client().setVideoVolumeForMonitor(0, 3.0); },
         R"(setVideoVolumeForMonitor {"monitorIndex": 0, "volume": 1.0})"},
        {[&] { return client().setLaunchOnStartup(true); }, R"(setLaunchOnStartup {"enable": true})"},
    };
    for (const auto& [operation, expected] : rows) {
        SCOPED_TRACE(expected);
        host->calls.clear();
        drive(operation());
        // The whole list is compared, so a second, unexpected call fails the row as well.
        EXPECT_EQ(host->calls, std::vector<std::string>{expected});
    }
    // Queries carry no arguments, which the host records as null and not as an empty map.
    host->calls.clear();
    (void)drive(client().getMonitors());
    (void)drive(client().getRealNativeWallpapers());
    (void)drive(client().getVideoWallpaperState());
    EXPECT_EQ(
        host->calls,
        (std::vector<std::string>{"getMonitors null", "getRealNativeWallpapers null", "getVideoWallpaperState null"}));
}

// The four wallpaper-setting calls pass every failure on; the others log it and complete.
TEST_F(NativeDesktopServiceTest, FailuresAreLoggedAndOnlySettingCallsRaise)
{
    // Pairs the text expected in the exception and the log with the reply that causes it: an error
    // reply gains the prefix "ERROR: ", a missing method reads "not implemented".
    const std::vector<std::pair<const char*, MethodReply>> failures = {
        {"ERROR: No image path provided", FakeHost::error("No image path provided")},
        {"not implemented", MethodReply::notImplemented()},
    };
    for (const auto& [text, reply] : failures) {
        SCOPED_TRACE(text);
        // A new capture for each reply, so the comparison of all lines below sees this round's
        // messages alone.
        kit::LogCapture log;
        host->fixed["setWallpaper"] = reply;
        host->fixed["setWallpaperMode"] = reply;
        // Caught by hand instead of with EXPECT_THROW, because the message is checked too.
        try {
            drive(client().setWallpaper("/a.jpg", "Fill"));
            ADD_FAILURE() << "setWallpaper did not raise";
        } catch (const ChannelCallError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(text));
        }
        EXPECT_NO_THROW(drive(client().setWallpaperMode("Fit")));
        // Both failures are logged, including the one that was also raised, so exactly two lines
        // are expected, in call order.
        EXPECT_EQ(log.lines(),
                  (QStringList{QStringLiteral("[NativeDesktopService] Erro em setWallpaper: ") + text,
                               QStringLiteral("[NativeDesktopService] Erro em setWallpaperMode: ") + text}));
    }
}

TEST_F(NativeDesktopServiceTest, QueriesGiveTheirFallbacks)
{
    // Covers both integer widths as keys, and a null path, which must come out as an empty string
    // and not drop the monitor.
    host->native = ValueMap{{0, Value()}, {std::int64_t{1}, "C:\\w\\b.jpg"}};
    const auto native = drive(client().getRealNativeWallpapers());
    ASSERT_TRUE(native);
    EXPECT_EQ(*native, (workspace::NativeWallpapers{{0, ""}, {1, "C:\\w\\b.jpg"}}));

    // Three wrong shapes: a text key, a number as path, and a list where a map belongs. This query
    // treats them like a failed call, with a log line and no value.
    for (const Value& bad : {Value(ValueMap{{"0", "x"}}), Value(ValueMap{{0, 5}}), Value(ValueList{})}) {
        SCOPED_TRACE(engine::debugString(bad));
        kit::LogCapture log;
        host->native = bad;
        EXPECT_FALSE(drive(client().getRealNativeWallpapers()));
        EXPECT_TRUE(log.contains(QStringLiteral("[NativeDesktopService] Erro em getRealNativeWallpapers: ")));
    }
    host->native = Value();
    // A null reply counts as success with no entries. An empty optional would not equal the empty
    // map, so this tells the two cases apart.
    EXPECT_EQ(drive(client().getRealNativeWallpapers()), workspace::NativeWallpapers{});

    // Fixed replies stand in for the host's own answers, so the three queries now meet a failed
    // call instead of odd data.
    host->fixed["getMonitors"] = FakeHost::error("boom");
    host->fixed["getVideoWallpaperState"] = MethodReply::notImplemented();
    host->fixed["getRealNativeWallpapers"] = FakeHost::error("boom");
    EXPECT_FALSE(drive(client().getMonitors()));
    EXPECT_FALSE(drive(client().getVideoWallpaperState()));
    EXPECT_FALSE(drive(client().getRealNativeWallpapers()));

    // Replies of the wrong shape are the caller's problem.
    host->fixed["getMonitors"] = MethodReply::success(ValueList{ValueMap{{"width", 1.5}}});
    // The call itself succeeded, so there is no fallback: a width of 1.5 is refused and the
    // failure reaches the caller. The number 1 for "active" below is likewise not taken as true.
    EXPECT_THROW((void)drive(client().getMonitors()), kit::Failure);
    host->fixed["getVideoWallpaperState"] = MethodReply::success(ValueMap{{"active", 1}});
    EXPECT_THROW((void)drive(client().getVideoWallpaperState()), kit::Failure);
    host->fixed["getVideoWallpaperState"] = MethodReply::success(ValueMap{{"active", true}, {"path", "/v.mp4"}});
    const auto state = drive(client().getVideoWallpaperState());
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->active);
    EXPECT_EQ(state->path, "/v.mp4");
    // The reply had no "mode" key; it reads as empty text instead of failing like a value of the
    // wrong type.
    EXPECT_EQ(state->mode, "");
}

TEST_F(NativeDesktopServiceTest, AHostThatNeverAnswersFailsTheCallAfterTheTimeOut)
{
    // A short limit keeps the test quick, since both calls below have to wait it out.
    client().setReplyTimeout(std::chrono::milliseconds(30));
    // The host leaves these two methods unanswered: one that raises and one that falls back.
    host->silent = {"setWallpaper", "getMonitors"};
    kit::LogCapture log;
    try {
        drive(client().setWallpaper("/a.jpg", "Fill"));
        ADD_FAILURE() << "no failure";
    } catch (const ChannelCallError& e) {
        // The kind lets a caller tell a missing reply from an error sent by the host.
        EXPECT_EQ(e.kind(), ChannelCallError::Kind::NoReply);
    }
    // The same time-out in a query does not raise: the result is empty and the log gives "no
    // reply" as the reason.
    EXPECT_FALSE(drive(client().getMonitors()));
    EXPECT_TRUE(log.contains(QStringLiteral("[NativeDesktopService] Erro em getMonitors: no reply")));
}

TEST_F(NativeDesktopServiceTest, WithoutAChannelEveryCallFails)
{
    // With the channel gone, the split between the calls stays as it is: setting a wallpaper
    // raises, the query gives no value. The empty call list shows that neither reached the host.
    client().detach();
    EXPECT_THROW(drive(client().setVideoWallpaper("/v.mp4", "Fill")), ChannelCallError);
    EXPECT_FALSE(drive(client().getMonitors()));
    EXPECT_TRUE(host->calls.empty());
}

TEST_F(NativeDesktopServiceTest, HostCallsReachTheInstalledHandler)
{
    // With no handler installed the host is told "not implemented". The same call succeeds further
    // down, so the handler makes the difference.
    EXPECT_EQ(host->callModule("onDisplayChanged", true).kind, MethodReply::Kind::NotImplemented);
    std::vector<std::string> seen;
    // The call is taken by value, so it is kept in the coroutine's own frame and would stay valid
    // across a suspension.
    client().setHostCallHandler([&seen](engine::MethodCall call) -> QCoro::Task<> {
        seen.push_back(call.method);
        if (call.method == "fail") {
            // A failure thrown in the handler goes back to the host as an error reply with the
            // same message, as the "fail" call below shows.
            throw kit::Failure(QStringLiteral("refused"));
        }
        co_return;
    });
    // The handler returns nothing, so the host gets a success reply with a null value.
    EXPECT_EQ(host->callModule("onDisplayChanged", true), MethodReply::success(Value()));
    EXPECT_EQ(host->callModule("fail", Value()), FakeHost::error("refused"));
    // The call made before the handler was installed is not in the list: it was answered at once
    // and not kept for later.
    EXPECT_EQ(seen, (std::vector<std::string>{"onDisplayChanged", "fail"}));
}

TEST_F(NativeDesktopServiceTest, LaunchOnStartUpReachesTheHostThroughTheSettings)
{
    services::SettingsController::instance().setLaunchOnStartup(true);
    // The setter hands back no task to drive, so events are pumped until the call turns up at the
    // host.
    ASSERT_TRUE(pumpUntil([&] { return !host->calls.empty(); }));
    services::SettingsController::instance().setLaunchOnStartup(false);
    // The first call had arrived before the value was switched back, so a count of 2 means one
    // call per change, in that order.
    ASSERT_TRUE(pumpUntil([&] { return host->calls.size() == 2; }));
    EXPECT_EQ(host->calls,
              (std::vector<std::string>{R"(setLaunchOnStartup {"enable": true})",
                                        R"(setLaunchOnStartup {"enable": false})"}));
}

} // namespace
} // namespace app::testing
