// The live desktop of the test display: an apply from WallpaperService reaches the real root window.
#include "workspace_test_support.h"

#include "live_fixture.h"

namespace app::testing {
namespace {

using testing_support::Eventually;
using testing_support::X11TestDisplay;
using workspace::WallpaperService;

// Joins the workspace to a host session on a real X display. Without such a display the test is
// skipped, not failed.
class WorkspaceLiveTest : public WorkspaceTest {
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        display = X11TestDisplay::fromEnvironment();
        if (!display) {
            // Returns from SetUp() and the test body is not run, but TearDown() still is; the
            // session is then null and resetting it does nothing.
            GTEST_SKIP() << "no live test display (scripts/test starts one)";
        }
        ASSERT_TRUE(display->resetLayout());
        // Set before the session is created, so that code reading DISPLAY from there on finds the
        // test display.
        qputenv("DISPLAY", display->name().toLocal8Bit());
        ASSERT_TRUE(folder.isValid());
        session = std::make_unique<host::testing::LiveSession>(*display, folder.path());
        workspace::NativeDesktopService::instance().attach(session->router.moduleEnd());
        signIn();
    }
    void TearDown() override
    {
        WorkspaceTest::TearDown();
        session.reset();
    }

    // The session is built from the display and the folder path; declared last, it would also be
    // destroyed before them.
    std::optional<X11TestDisplay> display;
    QTemporaryDir folder;
    std::unique_ptr<host::testing::LiveSession> session;
};

TEST_F(WorkspaceLiveTest, AnImageAppliedToMonitorOneIsOnTheRootWindow)
{
    initialize();
    ASSERT_TRUE(WallpaperService::instance().initialized());
    ASSERT_EQ(workspace::MonitorController::instance().monitorCount(), 3);
    const auto second = workspace::MonitorController::instance().monitors()[1];
    // The later sample points rely on this geometry: index 1 covers x from 1920 to 3199 and y from
    // 0 to 1023.
    ASSERT_EQ(QRect(second.left, second.top, second.width, second.height), QRect(1920, 0, 1280, 1024));

    const QColor colour(210, 40, 150);
    // 640 by 512 is exactly half of the monitor's 1280 by 1024, so the picture has the same shape
    // as the screen it goes to.
    QImage picture(640, 512, QImage::Format_RGB32);
    picture.fill(colour);
    const QString path = m_dir.filePath(QStringLiteral("media/live.png"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    // PNG is lossless, so the colour in the file is the one compared with the screen.
    ASSERT_TRUE(picture.save(path, "PNG"));

    services::WallpaperModel model;
    model.id = QStringLiteral("live");
    drive(WallpaperService::instance().apply(model, path, 1));
    EXPECT_EQ(WallpaperService::instance().configFor(1).path, path);

    const auto shows = [&](QPoint point) {
        // The root pixmap may be absent, and the point must lie inside it before pixel() is
        // called. The colour is compared by nearness, not equality.
        const auto root = display->rootPixmap();
        return root && root->rect().contains(point) && host::testing::Near(root->pixel(point), colour.rgb());
    };
    // x is 1920 + 640 = 2560 and y is 512, the centre of the second monitor. The call returns
    // before the picture need be on screen, so the check is repeated for a while.
    EXPECT_TRUE(Eventually([&] { return shows({1920 + 640, 512}); }));
    // This point lies left of x = 1920, outside the target monitor. Checked after the wait, it
    // shows that the picture was not spread over the whole desktop.
    EXPECT_FALSE(shows({960, 540}));
    const auto native = drive(workspace::NativeDesktopService::instance().getRealNativeWallpapers());
    ASSERT_TRUE(native);
    // Looks for the path under whichever index the host reports, without checking the index
    // itself.
    EXPECT_TRUE(std::any_of(native->begin(), native->end(), [&](const auto& entry) { return entry.second == path; }));
}

} // namespace
} // namespace app::testing
