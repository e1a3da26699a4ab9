// The module's channel client and WallpaperService against the host's real channel handler over the simulated
// desktop, in one process.
#include "workspace_test_support.h"

#include "channel_fixture.h"

#include "workspace/panel/panel_target.h"

namespace app::testing {
namespace {

using workspace::NativeDesktopService;
using workspace::WallpaperService;

class WorkspaceSeamTest : public WorkspaceTest {
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        attachToHost();
        signIn();
    }
    void TearDown() override
    {
        WorkspaceTest::TearDown();
        desk.reset();
    }

    void attachToHost() { NativeDesktopService::instance().attach(desk->router.moduleEnd()); }

    // The module starting again while the host keeps running: fresh singletons over the same folders.
    void restartModule()
    {
        settle();
        kit::resetSingletonsForTests();
        kit::setClock(m_clock);
        kit::StandardFolders::instance().setApplicationSupport(m_dir.filePath(QStringLiteral("support")));
        kit::StandardFolders::instance().setTemporary(m_dir.filePath(QStringLiteral("tmp")));
        attachToHost();
        signIn();
    }

    static bool showsOnSomeMonitor(const workspace::NativeWallpapers& native, const QString& path)
    {
        QString wanted = path;
        wanted.replace(QLatin1Char('/'), QLatin1Char('\\'));
        return std::any_of(native.begin(), native.end(),
                           [&](const auto& entry) { return entry.second.compare(wanted, Qt::CaseInsensitive) == 0; });
    }

    std::unique_ptr<host::testing::ChannelSetup> desk = std::make_unique<host::testing::ChannelSetup>();
};

TEST_F(WorkspaceSeamTest, ApplyAnImageToMonitorOneReadItBackAndRestoreIt)
{
    initialize();
    ASSERT_TRUE(WallpaperService::instance().initialized());
    ASSERT_EQ(workspace::MonitorController::instance().monitorCount(), 2);
    EXPECT_EQ(workspace::MonitorController::instance().monitors()[1].width, 1280);

    const QString image = QString::fromUtf8(host::testing::ChannelSetup::kImage);
    services::WallpaperModel model;
    model.id = QStringLiteral("beach");
    drive(WallpaperService::instance().apply(model, image, 1));
    EXPECT_EQ(WallpaperService::instance().configFor(1).path, image);

    const auto native = drive(NativeDesktopService::instance().getRealNativeWallpapers());
    ASSERT_TRUE(native);
    EXPECT_TRUE(showsOnSomeMonitor(*native, image));

    restartModule();
    initialize();
    auto& service = WallpaperService::instance();
    ASSERT_TRUE(service.initialized());
    EXPECT_EQ(service.currentPath(), image);
    EXPECT_EQ(service.configFor(1).path, image);
    EXPECT_EQ(service.configFor(1).type, "image");
    const auto after = drive(NativeDesktopService::instance().getRealNativeWallpapers());
    ASSERT_TRUE(after);
    EXPECT_TRUE(showsOnSomeMonitor(*after, image));

    // A failing host call reaches the caller as the host's own error text.
    try {
        drive(service.apply(model, QStringLiteral("C:/Videos/gone.mp4"), 1));
        ADD_FAILURE() << "no failure";
    } catch (const workspace::ChannelCallError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("ERROR: Video wallpaper for monitor failed: File not found"));
    }
    EXPECT_EQ(service.configFor(1).path, image);
    EXPECT_FALSE(service.isVideo());
}

TEST_F(WorkspaceSeamTest, AVideoOnOneMonitorRunsInARenderWindowAndIsAdoptedAfterARestart)
{
    initialize();
    const QString video = QString::fromUtf8(host::testing::ChannelSetup::kVideo);
    services::WallpaperModel model;
    model.id = QStringLiteral("clip");
    drive(WallpaperService::instance().apply(model, video, 0));
    EXPECT_EQ(desk->contexts().size(), 1u);

    restartModule();
    initialize();
    auto& service = WallpaperService::instance();
    ASSERT_TRUE(service.initialized());
    EXPECT_TRUE(service.isVideo());
    EXPECT_EQ(service.currentPath()->compare(QString(video).replace('/', '\\'), Qt::CaseInsensitive), 0);
    EXPECT_EQ(service.configFor(0).type, "video");
}

// A video the host's engine cannot play, applied to one monitor and to all: each apply fails with the host's
// error, nothing of it is kept in memory or in state.dat, the monitor goes on playing what it played, and the
// next start restores that.
TEST_F(WorkspaceSeamTest, AVideoTheHostCannotPlayIsRecordedNowhere)
{
    initialize();
    const QString video = QString::fromUtf8(host::testing::ChannelSetup::kVideo);
    services::WallpaperModel model;
    model.id = QStringLiteral("clip");
    drive(WallpaperService::instance().apply(model, video, 0));
    ASSERT_EQ(desk->contexts().size(), 1u);
    const auto playing = desk->contexts().front();
    const auto before = WallpaperService::instance().snapshot();

    const QString broken = QStringLiteral("C:/Videos/cut.mp4");
    desk->session.desktop.files().writeFile(u"C:\\Videos\\cut.mp4", "ftyp, and then nothing");
    desk->session.desktop.media().setUnplayable("file:///C:/Videos/cut.mp4");
    model.id = QStringLiteral("cut");
    for (const std::optional<int> monitor : {std::optional<int>(0), std::optional<int>()}) {
        SCOPED_TRACE(monitor ? "one monitor" : "all monitors");
        EXPECT_THROW(drive(WallpaperService::instance().apply(model, broken, monitor)), workspace::ChannelCallError);
        EXPECT_EQ(WallpaperService::instance().snapshot(), before);
        EXPECT_EQ(savedOnDisk(), before);
        ASSERT_EQ(desk->contexts().size(), 1u);
        EXPECT_EQ(desk->contexts().front(), playing);
    }

    restartModule();
    initialize();
    EXPECT_EQ(
        WallpaperService::instance().configFor(0).path.compare(QString(video).replace('/', '\\'), Qt::CaseInsensitive),
        0)
        << WallpaperService::instance().configFor(0).path.toStdString();
}

// A monitor that was there when its wallpaper was set and is gone now: the panel's layout of the others still
// reaches the host, and the gone monitor's config stays stored for its return.
TEST_F(WorkspaceSeamTest, ALayoutLeavesOutTheConfigOfAMonitorThatIsGone)
{
    initialize();
    auto& service = WallpaperService::instance();
    ASSERT_EQ(workspace::MonitorController::instance().monitorCount(), 2);
    const QString image = QString::fromUtf8(host::testing::ChannelSetup::kImage);
    for (int index : {0, 1, 2}) {
        workspace::MonitorConfig config;
        config.monitorIndex = index;
        config.type = QStringLiteral("image");
        config.path = image;
        service.putMonitorConfig(index, config);
    }
    const auto target = workspace::PanelTarget::current(1, false);
    target.storeOffsets(40, 0);
    target.applyOffsets();
    pumpUntil([&] { return desk->contexts().size() == 2u; }, 2000);

    const auto contexts = desk->contexts();
    ASSERT_EQ(contexts.size(), 2u);
    for (const auto& context : contexts) {
        EXPECT_EQ(context->offsetX, context->monitorIndex == 1 ? 40 : 0) << context->monitorIndex;
    }
    EXPECT_EQ(service.configFor(2).path, image);
}

// The host draws a still's offsets with the last zoom it was sent and its zoom with the last offsets. After a new
// picture (zoom 1, offsets 0 in the state) the next offset or zoom must not bring back those of the old one.
TEST_F(WorkspaceSeamTest, AStillIsDrawnWithTheZoomAndOffsetsOfItsOwnState)
{
    initialize();
    auto& service = WallpaperService::instance();
    const auto& handler = desk->channel->handler();
    const QString image = QString::fromUtf8(host::testing::ChannelSetup::kImage);
    service.setCurrentWallpaper(image, false, std::nullopt);
    service.merge({0, 1});
    const auto panel = [] { return workspace::PanelTarget::current(0, true); };

    panel().storeZoom(0.8);
    panel().applyZoom(0.8);
    settle();
    service.setCurrentWallpaper(image, false, std::nullopt);
    panel().storeOffsets(-100, 100);
    panel().applyOffsets();
    settle();
    EXPECT_DOUBLE_EQ(handler.rememberedZoom(), 1.0);
    EXPECT_EQ(handler.rememberedOffset().offsetX, -100);
    EXPECT_EQ(handler.rememberedOffset().offsetY, 100);

    service.setCurrentWallpaper(image, false, std::nullopt);
    panel().storeZoom(1.5);
    panel().applyZoom(1.5);
    settle();
    EXPECT_DOUBLE_EQ(handler.rememberedZoom(), 1.5);
    EXPECT_EQ(handler.rememberedOffset().offsetX, 0);
    EXPECT_EQ(handler.rememberedOffset().offsetY, 0);
}

} // namespace
} // namespace app::testing
