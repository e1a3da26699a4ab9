// apply without a local file: the wallpaper is downloaded from the dev back end into our private folder first.
#include "rest/rest_test_support.h"
#include "workspace_test_support.h"

#include <sys/stat.h>
#include <unistd.h>

namespace app::testing {
namespace {

using workspace::WallpaperService;

// Joins the REST fixture, whose back end serves the download, with a fake desktop host that only
// records calls. Two 1920 × 1080 monitors side by side are the possible targets.
class ApplyDownloadTest : public RestTest {
protected:
    void SetUp() override
    {
        RestTest::SetUp();
        host = std::make_unique<FakeHost>();
        workspace::NativeDesktopService::instance().attach(host->router.moduleEnd());
        workspace::MonitorController::instance().setMonitors({{true, 1920, 1080, 0, 0}, {false, 1920, 1080, 1920, 0}});
    }
    void TearDown() override
    {
        // The base fixture is torn down while the fake host still exists, because the desktop
        // service is attached to that host's router.
        RestTest::TearDown();
        host.reset();
    }

    // Runs one apply to its end and rethrows its failure on the caller's stack. The exception is
    // raised inside a coroutine, so it has to be carried out by hand before EXPECT_THROW can see
    // it.
    void apply(const services::WallpaperModel& wallpaper, std::optional<int> index)
    {
        bool done = false;
        std::exception_ptr failure;
        auto body = [&]() -> QCoro::Task<> {
            try {
                auto applying = WallpaperService::instance().apply(wallpaper, std::nullopt, index);
                co_await std::move(applying);
            } catch (...) {
                failure = std::current_exception();
            }
            done = true;
        };
        // The coroutine starts at once and runs up to its first wait, so the settle wait can be
        // ended by moving the clock afterwards.
        auto running = body();
        // Only the settle wait: the REST client's own waits stay where they are.
        m_clock->advance(WallpaperService::kSettleDelay);
        // The download takes real time that the fake clock does not cover, so a real timer limits
        // the wait to 20 seconds.
        QElapsedTimer timer;
        timer.start();
        while (!done && timer.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        ASSERT_TRUE(done);
        if (failure) {
            std::rethrow_exception(failure);
        }
    }

    std::unique_ptr<FakeHost> host;
};

TEST_F(ApplyDownloadTest, TheFileLandsInAPrivateFolderAndIsSentByItsPath)
{
    services::WallpaperModel wallpaper;
    // Only the id is filled in; the model names no file, so apply has to fetch one.
    wallpaper.id = firstWallpaperId();
    ASSERT_FALSE(wallpaper.id.isEmpty());
    apply(wallpaper, 1);

    // The folder name carries the effective user id, which keeps the folders of different users
    // apart in a shared temporary folder.
    const QString folder =
        kit::StandardFolders::instance().temporary() + QStringLiteral("/dusklane-%1/downloads").arg(::geteuid());
    const QString file = folder + QLatin1Char('/') + wallpaper.id + QStringLiteral(".jpg");
    ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    // Checks the downloads folder and its parent, since both must be closed to other users.
    for (const QString& level : {folder, QFileInfo(folder).absolutePath()}) {
        struct stat info { };
        // lstat does not follow a link, so a symbolic link in place of a folder would be judged by
        // its own mode. The mask also covers the set-id and sticky bits, which must be clear.
        ASSERT_EQ(::lstat(QFile::encodeName(level).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0700u) << level.toStdString();
    }
    EXPECT_EQ(host->calls,
              std::vector<std::string>{
                  callText("setStaticWallpaperForMonitor",
                           ValueMap{{"path", file.toStdString()}, {"monitorIndex", 1}, {"mode", "Fill"}})});
    EXPECT_EQ(WallpaperService::instance().configFor(1).path, file);
}

TEST_F(ApplyDownloadTest, AFailedDownloadChangesNothingAndSendsNothing)
{
    services::WallpaperModel wallpaper;
    wallpaper.id = QStringLiteral("no-such-wallpaper");
    kit::LogCapture log;
    // The failure reaches the caller as a kit::Failure, and by then no host call, no stored config
    // and no applying mark may be left.
    EXPECT_THROW(apply(wallpaper, std::nullopt), kit::Failure);
    EXPECT_TRUE(host->calls.empty());
    EXPECT_TRUE(WallpaperService::instance().monitorConfigs().empty());
    EXPECT_FALSE(WallpaperService::instance().applyingId());
    EXPECT_TRUE(log.contains(QStringLiteral("[WallpaperService] Erro ao aplicar wallpaper: ")));
}

} // namespace
} // namespace app::testing
