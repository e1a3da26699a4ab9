/*
 * Applies wallpapers through the WallpaperService singleton and compares three things afterwards:
 * the calls the fake host recorded, the service's state in memory, and the state saved on disk.
 * The fixture signs in and sets up two monitors, and its helpers run each apply coroutine to its
 * end before the test goes on. The target index, the merged group, the current mode and the file
 * extension together decide which host method is called and with what mode. Later tests cover
 * overlapping applies, rollback after a host error and the folder used for downloads.
 */
#include "workspace_test_support.h"

#include "workspace/detail/private_folder.h"

#include <QSignalSpy>

namespace app::testing {
namespace {

using workspace::MonitorConfig;
using workspace::MonitorController;
using workspace::WallpaperService;

// The thumbnail address is built from the id, so a test can tell by it which model was stored: id
// w-2 gives a name ending in w-2.jpg.
services::WallpaperModel wallpaper(const QString& id = QStringLiteral("w-1"))
{
    services::WallpaperModel model;
    model.id = id;
    model.thumbnailUrl = QStringLiteral("https://cdn/") + id + QStringLiteral(".jpg");
    return model;
}

class ApplyTest : public WorkspaceTest {
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        signIn();
        setMonitors(2);
    }

    // Places the monitors side by side in one row: a count of 3 gives offsets 0, 1920 and 3840,
    // with the leading flag true for the first entry alone.
    void setMonitors(int count)
    {
        std::vector<workspace::MonitorModel> list;
        for (int i = 0; i < count; ++i) {
            list.push_back({i == 0, 1920, 1080, i * 1920, 0});
        }
        MonitorController::instance().setMonitors(list);
    }

    WallpaperService& service() { return WallpaperService::instance(); }

    // An empty index means all monitors. An error thrown by the service comes out of this call,
    // which the rollback test relies on.
    void apply(const QString& path, std::optional<int> index, const QString& id = QStringLiteral("w-1"))
    {
        drive(service().apply(wallpaper(id), path, index));
    }

    // Fields not set here keep the defaults of MonitorConfig. The default thumbnail belongs to id
    // w-1, so a test that applies another id must pass its own.
    static MonitorConfig expectedConfig(int index, const QString& type, const QString& path, const QString& mode,
                                        const QString& thumbnail = QStringLiteral("https://cdn/w-1.jpg"))
    {
        MonitorConfig config;
        config.monitorIndex = index;
        config.type = type;
        config.path = path;
        config.mode = mode;
        config.thumbnailUrl = thumbnail;
        return config;
    }
};

// All monitors: the host first, the global state after; zoom and offsets of every stored config start at 1 and 0.
TEST_F(ApplyTest, AllMonitorsImageAndVideo)
{
    // Zoom and offset are moved off their defaults first, so the 1.0 and 0 expected below prove a
    // reset.
    service().setZoom(2.0);
    service().setOffsetX(40);
    settle();
    apply(QStringLiteral("/w/beach.jpg"), std::nullopt);
    // Comparing the whole list also proves that both monitors are served by one call, with no
    // further call per monitor.
    EXPECT_EQ(host->calls, std::vector<std::string>{R"(setWallpaper {"path": "/w/beach.jpg", "mode": "Fill"})"});
    ASSERT_EQ(service().monitorConfigs().size(), 2);
    EXPECT_EQ(*service().monitorConfigs().find(0), expectedConfig(0, "image", "/w/beach.jpg", "Fill"));
    EXPECT_EQ(*service().monitorConfigs().find(1), expectedConfig(1, "image", "/w/beach.jpg", "Fill"));
    EXPECT_EQ(service().currentPath(), QStringLiteral("/w/beach.jpg"));
    EXPECT_FALSE(service().isVideo());
    // After an image for all monitors the global thumbnail is empty although each config holds
    // one; the video below does set it.
    EXPECT_FALSE(service().thumbnailUrl());
    EXPECT_DOUBLE_EQ(service().zoomLevel(), 1.0);
    EXPECT_EQ(service().offsetX(), 0);
    EXPECT_FALSE(service().applyingId());
    EXPECT_EQ(savedOnDisk(), service().snapshot());

    host->calls.clear();
    // The upper-case extension still selects the video method, and the new id shows that the
    // thumbnail follows the latest apply.
    apply(QStringLiteral("/w/clip.MP4"), std::nullopt, QStringLiteral("w-2"));
    EXPECT_EQ(host->calls, std::vector<std::string>{R"(setVideoWallpaper {"path": "/w/clip.MP4", "mode": "Fill"})"});
    EXPECT_TRUE(service().isVideo());
    EXPECT_EQ(service().thumbnailUrl(), QStringLiteral("https://cdn/w-2.jpg"));
    EXPECT_EQ(service().monitorConfigs().find(1)->type, "video");
    EXPECT_EQ(savedOnDisk(), service().snapshot());
}

// With both monitors merged, the call for all monitors carries Stretch where the unmerged test
// gets Fill. The global mode and both stored configs take the same value, and the call has no list
// of monitors because the group is the whole desktop.
TEST_F(ApplyTest, AllMonitorsWhileMergedUseStretch)
{
    service().merge({0, 1});
    apply(QStringLiteral("/w/beach.jpg"), std::nullopt);
    EXPECT_EQ(host->calls, std::vector<std::string>{R"(setWallpaper {"path": "/w/beach.jpg", "mode": "Stretch"})"});
    EXPECT_EQ(service().mode(), "Stretch");
    EXPECT_EQ(service().monitorConfigs().find(0)->mode, "Stretch");
    EXPECT_EQ(service().monitorConfigs().find(1)->mode, "Stretch");
}

// The mode of a single apply comes from the target's stored config if it has one, here Fit for
// monitor 1. Without one the global mode is used, as the second half shows with Center for monitor
// 0.
TEST_F(ApplyTest, OneMonitorKeepsItsOwnModeAndStoresBeforeSending)
{
    service().putMonitorConfig(1, expectedConfig(1, "image", "/w/old.jpg", "Fit"));
    QStringList order;
    QObject::connect(&service(), &WallpaperService::changed, [&] { order << QStringLiteral("changed"); });
    apply(QStringLiteral("/w/beach.jpg"), 1);
    EXPECT_EQ(host->calls,
              std::vector<std::string>{
                  R"(setStaticWallpaperForMonitor {"path": "/w/beach.jpg", "monitorIndex": 1, "mode": "Fit"})"});
    EXPECT_EQ(*service().monitorConfigs().find(1), expectedConfig(1, "image", "/w/beach.jpg", "Fit"));
    // Applying to monitor 1 must not create a config for monitor 0; the second half also depends
    // on monitor 0 having none.
    EXPECT_FALSE(service().monitorConfigs().contains(0));
    EXPECT_EQ(service().currentPath(), QStringLiteral("/w/beach.jpg"));
    EXPECT_FALSE(order.isEmpty());
    EXPECT_EQ(savedOnDisk(), service().snapshot());

    host->calls.clear();
    service().setMode("Center");
    apply(QStringLiteral("/w/clip.mov"), 0, QStringLiteral("w-2"));
    EXPECT_EQ(host->calls,
              std::vector<std::string>{
                  R"(setVideoWallpaperForMonitor {"path": "/w/clip.mov", "monitorIndex": 0, "mode": "Center"})"});
    EXPECT_EQ(*service().monitorConfigs().find(0),
              expectedConfig(0, "video", "/w/clip.mov", "Center", QStringLiteral("https://cdn/w-2.jpg")));
    EXPECT_TRUE(service().isVideo());
    EXPECT_EQ(savedOnDisk(), service().snapshot());
}

// With monitors 0, 1, 2 and the group {1, 2}: the group's members get "Stretch" and one video or picture spans
// them (one call naming the whole group, not a copy per member, nor a span of the whole desktop); a monitor outside it is a single apply with its own mode.
TEST_F(ApplyTest, MergedGroup)
{
    setMonitors(3);
    service().merge({1, 2});
    // Monitor 2 is the target, yet the call carries monitorIndex 1 and the list [1, 2]: the target
    // serves to find the group.
    apply(QStringLiteral("/w/clip.mp4"), 2);
    EXPECT_EQ(host->calls,
              std::vector<std::string>{R"(setVideoWallpaperForMonitor {"path": "/w/clip.mp4", "monitorIndex": 1, )"
                                       R"("monitorIndices": [1, 2], "mode": "Stretch"})"});
    EXPECT_EQ(*service().monitorConfigs().find(1), expectedConfig(1, "video", "/w/clip.mp4", "Stretch"));
    EXPECT_EQ(*service().monitorConfigs().find(2), expectedConfig(2, "video", "/w/clip.mp4", "Stretch"));
    EXPECT_FALSE(service().monitorConfigs().contains(0));

    host->calls.clear();
    // A picture for a group uses the same host method as one for all monitors; the monitorIndices
    // entry is what limits it to the group.
    apply(QStringLiteral("/w/beach.jpg"), 1);
    EXPECT_EQ(host->calls,
              std::vector<std::string>{R"(setWallpaper {"path": "/w/beach.jpg", "mode": "Stretch", )"
                                       R"("monitorIndices": [1, 2]})"});
    EXPECT_EQ(service().monitorConfigs().find(2)->type, "image");

    host->calls.clear();
    // Monitor 0 has no config of its own, so the Fit set here is the mode its call must carry.
    service().setMode("Fit");
    service().setZoom(1.5);
    apply(QStringLiteral("/w/other.jpg"), 0);
    EXPECT_EQ(host->calls,
              std::vector<std::string>{
                  R"(setStaticWallpaperForMonitor {"path": "/w/other.jpg", "monitorIndex": 0, "mode": "Fit"})"});
    // The group still shows its picture at its zoom: the globals it restores from do not follow monitor 0.
    EXPECT_EQ(service().currentPath(), QStringLiteral("/w/beach.jpg"));
    EXPECT_EQ(service().zoomLevel(), 1.5);
    EXPECT_EQ(savedOnDisk(), service().snapshot());
}

// The last extension decides, whatever its case: a.mp4.jpg is an image, and a file named mp4
// without a dot is no video. Each row checks the static helper and a real apply, so the two cannot
// drift apart.
TEST_F(ApplyTest, VideoKindComesFromTheExtension)
{
    const std::vector<std::pair<const char*, bool>> rows = {
        {"/w/a.mp4", true}, {"/w/a.MP4", true},      {"/w/a.avi", true},  {"/w/a.MoV", true},
        {"/w/a.wmv", true}, {"/w/a.mp4.jpg", false}, {"/w/a.png", false}, {"/w/mp4", false},
    };
    for (const auto& [path, video] : rows) {
        SCOPED_TRACE(path);
        EXPECT_EQ(WallpaperService::isVideoPath(QString::fromUtf8(path)), video);
        host->calls.clear();
        apply(QString::fromUtf8(path), 1);
        // Stops the test here if nothing was recorded, since front() on an empty vector is
        // undefined.
        ASSERT_EQ(host->calls.size(), 1u);
        // Searching backwards from position 0 can match at the start alone, so a result of 0 means
        // the call begins with that method name.
        EXPECT_EQ(host->calls.front().rfind(video ? "setVideoWallpaperForMonitor" : "setStaticWallpaperForMonitor", 0),
                  0u);
        EXPECT_EQ(service().isVideo(), video);
    }
}

// The global mode changes to Stretch and the host is told so first, while the monitor's own call
// still carries Per-Monitor, the mode in force when the apply began.
TEST_F(ApplyTest, AVideoWhileThePerMonitorModeSwitchesToStretch)
{
    service().setMode("Per-Monitor");
    apply(QStringLiteral("/w/clip.mp4"), 1);
    // Waits for both calls, so the comparison below does not depend on when the mode call reaches
    // the host.
    ASSERT_TRUE(pumpUntil([&] { return host->calls.size() == 2; }));
    EXPECT_EQ(service().mode(), "Stretch");
    EXPECT_EQ(host->calls,
              (std::vector<std::string>{
                  R"(setVideoWallpaperMode {"mode": "Stretch"})",
                  R"(setVideoWallpaperForMonitor {"path": "/w/clip.mp4", "monitorIndex": 1, "mode": "Per-Monitor"})"}));
}

TEST_F(ApplyTest, ASecondApplyDuringTheSettleWaitAndAMissingMonitorAreIgnored)
{
    // An accepted apply changes the id twice, once when it is set and once when it is cleared, so
    // the count shows whether an ignored apply touched it.
    QSignalSpy busy(&service(), &WallpaperService::applyingIdChanged);
    bool firstDone = false;
    // The lambda stays in a named local because its captures live in the lambda object, not in the
    // coroutine; a temporary would be gone when the coroutine resumes.
    auto firstBody = [&]() -> QCoro::Task<> {
        auto applying = service().apply(wallpaper(QStringLiteral("w-1")), QStringLiteral("/w/a.jpg"), 0);
        co_await std::move(applying);
        firstDone = true;
    };
    // The coroutine starts at once and runs to its first suspension, so the applying id is already
    // set on the next line without the event loop.
    auto first = firstBody();
    EXPECT_EQ(service().applyingId(), QStringLiteral("w-1"));
    // This apply ends while the first is still waiting. It must leave no host call and no config
    // for monitor 1.
    drive(service().apply(wallpaper(QStringLiteral("w-2")), QStringLiteral("/w/b.jpg"), 1));
    ASSERT_TRUE(pumpUntil([&] { return firstDone; }));
    EXPECT_EQ(host->calls,
              std::vector<std::string>{
                  R"(setStaticWallpaperForMonitor {"path": "/w/a.jpg", "monitorIndex": 0, "mode": "Fill"})"});
    EXPECT_EQ(busy.count(), 2);
    EXPECT_FALSE(service().monitorConfigs().contains(1));

    kit::LogCapture log;
    host->calls.clear();
    // With two monitors the valid indices are 0 and 1. The check comes before the applying id is
    // set, so the signal count stays at 2.
    apply(QStringLiteral("/w/c.jpg"), 2);
    EXPECT_EQ(log.lines(),
              QStringList{QStringLiteral("[WallpaperService] Monitor 2 não existe (2 monitores ativos). Ignorando.")});
    EXPECT_TRUE(host->calls.empty());
    EXPECT_FALSE(service().applyingId());
    EXPECT_EQ(busy.count(), 2);
}

// A failed apply puts back what it changed, in memory and in state.dat, and passes the error on.
TEST_F(ApplyTest, AFailedApplyRestoresWhatItChanged)
{
    // Gives the rollback real values to restore: a stored config, zoom 1.5 and offset -8 differ
    // from the defaults, so a plain reset would not pass.
    apply(QStringLiteral("/w/first.jpg"), 0);
    service().setZoom(1.5);
    service().setOffsetY(-8);
    struct Row {
        const char* name;
        std::string method;
        QString path;
        std::optional<int> index;
        // The empty default lets the loop call this for each row; an unset std::function would
        // throw instead.
        std::function<void()> before = [] {};
    };
    // The order of the rows matters. The merge in the fourth row stays in force, which makes the
    // fifth a group apply although it names monitor 1 like the second.
    const std::vector<Row> rows = {
        {"single image", "setStaticWallpaperForMonitor", "/w/new.jpg", 1},
        {"single video", "setVideoWallpaperForMonitor", "/w/new.mp4", 1},
        {"all monitors", "setWallpaper", "/w/new.jpg", std::nullopt},
        {"all monitors merged", "setVideoWallpaper", "/w/new.mp4", std::nullopt,
         [this] {
             service().merge({0, 1});
         }},
        {"group video", "setVideoWallpaperForMonitor", "/w/new.mp4", 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        row.before();
        settle();
        // Taken after the row's own step, so a merge counts as state to keep and just the effects
        // of the apply must be undone.
        const auto before = service().snapshot();
        kit::LogCapture log;
        // The error waits under the method this row should call, so choosing another method would
        // also fail the row.
        host->queued[row.method].push_back(FakeHost::error("refused"));
        EXPECT_THROW(apply(row.path, row.index), workspace::ChannelCallError);
        EXPECT_FALSE(service().applyingId());
        EXPECT_EQ(service().snapshot(), before);
        EXPECT_EQ(savedOnDisk(), before);
        EXPECT_TRUE(log.contains(QStringLiteral("[WallpaperService] Erro ao aplicar wallpaper: ERROR: refused")));
    }
}

TEST_F(ApplyTest, DownloadsGoToAPrivateFolderOfOurs)
{
    const QString temporary = m_dir.filePath(QStringLiteral("tmp"));
    const QString folder = drive(workspace::detail::privateDownloadFolder());
    EXPECT_TRUE(folder.startsWith(temporary + QStringLiteral("/dusklane-")));
    QFileInfo info(folder);
    EXPECT_TRUE(info.isDir());
    // Masks out the owner's bits: what matters is that group and others have no right at all.
    EXPECT_EQ(info.permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther |
                   QFileDevice::ExeGroup | QFileDevice::WriteGroup),
              QFileDevice::Permissions{});
    // A folder of ours left open to others is closed again.
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                              QFileDevice::ReadOther | QFileDevice::ExeOther);
    // The existing folder is reused under the same path, with its rights tightened again.
    EXPECT_EQ(drive(workspace::detail::privateDownloadFolder()), folder);
    // A new QFileInfo is needed because the earlier one may still hold the permissions it cached.
    EXPECT_FALSE(QFileInfo(folder).permissions() & QFileDevice::ReadOther);

    // A link planted where our folder goes is refused.
    const QString parent = QFileInfo(folder).absolutePath();
    // The real folder has to go first, since a link cannot be created under a name that exists.
    ASSERT_TRUE(QDir(parent).removeRecursively());
    const QString elsewhere = m_dir.filePath(QStringLiteral("elsewhere"));
    // The link's target exists, so the refusal expected below cannot come from a dangling link.
    QDir().mkpath(elsewhere);
    ASSERT_TRUE(QFile::link(elsewhere, parent));
    EXPECT_THROW((void)drive(workspace::detail::privateDownloadFolder()), kit::Failure);
    // The refusal must come before anything is created through the link.
    EXPECT_FALSE(QFileInfo::exists(elsewhere + QStringLiteral("/downloads")));
}

} // namespace
} // namespace app::testing
