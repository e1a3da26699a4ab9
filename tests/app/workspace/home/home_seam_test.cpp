// The home page and its monitor panel against the host's real channel handler over the simulated desktop.
#include "home_test_support.h"

#include "channel_fixture.h"
#include "workspace/panel/audio_section.h"
#include "workspace/home/display_layout_map.h"
#include "workspace/home/monitor_tile.h"
#include "workspace/panel/panel_parts.h"
#include "workspace/panel/playback_speed_section.h"
#include "workspace/panel/zoom_section.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace app::testing {
namespace {

using workspace::WallpaperService;

// Swaps the scripted host for a desk whose router runs the real handler, so a test can follow a
// tap on a widget as far as the state of the render window. Results on that side are polled with
// pumpUntil, as they may lag behind the tap.
class HomePageSeamTest : public HomePageTest {
protected:
    void SetUp() override
    {
        HomePageTest::SetUp();
        // Done after the base set-up, so from here on the service's calls go to the desk's router
        // and the sign-in already finds that channel in place.
        workspace::NativeDesktopService::instance().attach(desk->router.moduleEnd());
        signIn();
    }
    void TearDown() override
    {
        // The base goes first because it deletes the window: the page and its panel are gone
        // before the desk they drive.
        HomePageTest::TearDown();
        desk.reset();
    }

    // The render window of the monitor (the layout may replace it).
    host::VideoPlayerContextPtr contextOf(int monitor)
    {
        // Searches afresh on each call instead of keeping a pointer, so a replaced render window
        // is picked up. The result is null while the monitor has none, which is why the polls
        // below test it first.
        for (const auto& context : desk->contexts()) {
            if (context->monitorIndex == monitor) {
                return context;
            }
        }
        return nullptr;
    }

    std::unique_ptr<host::testing::ChannelSetup> desk = std::make_unique<host::testing::ChannelSetup>();
};

TEST_F(HomePageSeamTest, ThePanelOfAVideoMonitorDrivesItsRenderWindow)
{
    initialize();
    ASSERT_EQ(workspace::MonitorController::instance().monitorCount(), 2);
    const QString video = QString::fromUtf8(host::testing::ChannelSetup::kVideo);
    services::WallpaperModel model;
    model.id = QStringLiteral("clip");
    // Monitor indices count from 0: index 1 is the second of the two monitors, the same one as
    // tiles()[1] below.
    drive(WallpaperService::instance().apply(model, video, 1));
    ASSERT_NE(contextOf(1), nullptr);

    workspace::HomePage* page = showPage();
    ASSERT_EQ(page->map()->tiles().size(), 2u);
    tap(page->map()->tiles()[1]);
    workspace::MonitorPanel* panel = page->panel();
    ASSERT_NE(panel, nullptr);
    // isHidden() tells whether the section itself was hidden, whatever the state of its parents.
    ASSERT_FALSE(panel->speedSection()->isHidden());

    // Capture begins after the apply, so the check at the end covers messages logged from the
    // slider drag on.
    kit::LogCapture log;
    drag(panel->speedSection()->slider(), {1.0, 1.25, 1.5});
    EXPECT_TRUE(pumpUntil([&] {
        auto context = contextOf(1);
        // 1.5 has an exact binary form, so plain equality works here; the zoom of 1.1 below needs
        // a tolerance.
        return context && context->playbackSpeed.load() == 1.5;
    }));

    // The starting value is read, not assumed, so the test holds whichever way the default goes.
    const bool mutedBefore = WallpaperService::instance().configFor(1).isMuted;
    tap(panel->audioSection()->muteRow());
    // The stored config must have changed by the time tap() returns, whereas the render window is
    // given time to follow.
    EXPECT_EQ(WallpaperService::instance().configFor(1).isMuted, !mutedBefore);
    EXPECT_TRUE(pumpUntil([&] {
        auto context = contextOf(1);
        return context && context->muted.load() == !mutedBefore;
    }));

    tap(panel->zoomSection()->plusButton());
    EXPECT_DOUBLE_EQ(WallpaperService::instance().configFor(1).zoom, 1.1);
    EXPECT_TRUE(pumpUntil([&] {
        auto context = contextOf(1);
        if (!context) {
            return false;
        }
        // The zoom is read under the layout lock, unlike the speed and mute values, which are read
        // with an atomic load().
        std::lock_guard lock(context->layoutLock);
        return std::abs(context->zoom - 1.1) < 1e-9;
    }));
    // Lets outstanding work finish first, so that a late failure is in the log before it is
    // searched.
    settle();
    EXPECT_FALSE(log.contains(QStringLiteral("Erro em"))) << log.lines().join('\n').toStdString();
}

} // namespace
} // namespace app::testing
