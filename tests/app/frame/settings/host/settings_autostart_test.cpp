// Launch on start-up from the settings page down to the desktop's autostart entry: the module's channel client
// against the host's real channel handler, whose Run key is the autostart folder.
#include "frame_test_support.h"
#include "shell_fixture.h"

#include "engine/message_router.h"
#include "frame/settings/settings_page.h"
#include "frame/settings/settings_tiles.h"
#include "ui/theme_binding.h"
#include "host/platform/linux/autostart_registry.h"
#include "host/shell/wallpaper_channel.h"
#include "kit/core/log.h"
#include "kit/widgets/overlay_host.h"
#include "kit/widgets/snack_bar.h"
#include "kit/widgets/toggle_switch.h"
#include "services/settings/settings_controller.h"
#include "workspace/native_desktop_service.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

namespace app::testing {
namespace {

using frame::SettingsPage;
using services::SettingsController;

// Fields are destroyed in reverse order of declaration, so the channel goes before the registry,
// the router and the session it was registered with. Keep that order when adding fields.
class SettingsAutostartTest : public FrameKitTest {
protected:
    void SetUp() override
    {
        FrameKitTest::SetUp();
        frame::bindThemeToSettings();
        // The space in this path is what puts the quoting of the Exec value to the test below.
        m_session.startup.setModuleFileName(u"/opt/Dusk Lane/dusklane");
        m_autostart = std::make_unique<host::platform::linux_desktop::AutostartRegistry>(m_session.desktop.registry(),
                                                                                         autostartFolder());
        m_channel =
            host::RegisterWallpaperChannel(m_router.hostEnd(), m_session.engines, *m_autostart, m_session.startup);
        // The host's handler is registered on its end of the router before the module's service
        // attaches to the other end, so a click on the switch finds both ends in place.
        workspace::NativeDesktopService::instance().attach(m_router.moduleEnd());
    }

    void TearDown() override
    {
        // Writes that ended just now still resume their callers through the event loop.
        auto idle = kit::SerialFileWriter::instance().waitIdle();
        runUntilDone(std::move(idle));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        FrameKitTest::TearDown();
        m_channel.reset();
    }

    [[nodiscard]] QString autostartFolder() const { return m_dir.filePath(QStringLiteral("config/autostart")); }
    [[nodiscard]] QString entryPath() const { return autostartFolder() + QStringLiteral("/dusklane.desktop"); }

    // Polls in real time. The condition is tested before the first event pass, so one that already
    // holds returns true at once; false comes back only when it still fails after more than
    // timeoutMs.
    template <class F>
    static bool pumpUntil(F&& condition, int timeoutMs = 15000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            if (timer.elapsed() > timeoutMs) {
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }

    static void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }

    host::testing::SimSession m_session;
    engine::MessageRouter m_router;
    std::unique_ptr<host::platform::linux_desktop::AutostartRegistry> m_autostart;
    std::unique_ptr<host::WallpaperChannel> m_channel;
};

TEST_F(SettingsAutostartTest, TheSwitchAddsAndRemovesTheAutostartEntry)
{
    auto* page = new SettingsPage(m_root.get());
    page->resize(m_root->size());
    showRoot();
    kit::ToggleSwitch* toggle = page->launchTile()->toggle();
    // Switch and folder must both start off, or an entry already there would end the wait after
    // the first click at once.
    ASSERT_FALSE(toggle->isChecked());
    ASSERT_FALSE(QFile::exists(entryPath()));

    click(toggle);
    // Waits for the file, not for the setting: the file appears only once the request has gone
    // through the channel to the host's registry.
    ASSERT_TRUE(pumpUntil([&] { return QFile::exists(entryPath()); }));
    QFile entry(entryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QByteArray text = entry.readAll();
    EXPECT_TRUE(text.contains("Name=Dusklane\n")) << text.constData();
    // The line break in the searched text pins the end of the line, so an argument after the
    // closing quote would fail the check.
    EXPECT_TRUE(text.contains("Exec=\"/opt/Dusk Lane/dusklane\"\n")) << text.constData();
    EXPECT_TRUE(SettingsController::instance().launchOnStartup());
    EXPECT_TRUE(toggle->isChecked());

    click(toggle);
    ASSERT_TRUE(pumpUntil([&] { return !QFile::exists(entryPath()); }));
    EXPECT_FALSE(SettingsController::instance().launchOnStartup());
    EXPECT_FALSE(toggle->isChecked());
}

TEST_F(SettingsAutostartTest, AnAutostartFolderThatCannotBeMadeLeavesTheSwitchOffAndSaysSo)
{
    // A file where the folder should be: the host cannot create it (whatever the user's rights).
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("config"))));
    {
        // Opening for writing creates the empty file, and the end of the block closes it before
        // the page is built.
        QFile blocker(autostartFolder());
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    auto* page = new SettingsPage(m_root.get());
    page->resize(m_root->size());
    showRoot();
    kit::LogCapture log;
    kit::ToggleSwitch* toggle = page->launchTile()->toggle();
    click(toggle);
    // The setting is off before the click as well as after a refusal, so this wait alone does not
    // show that the host was asked. The log line and the snack message below do.
    ASSERT_TRUE(pumpUntil([&] { return !SettingsController::instance().launchOnStartup(); }));
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_FALSE(QFile::exists(entryPath()));
    EXPECT_TRUE(log.contains(QStringLiteral("Failed to modify startup registry key")));
    kit::OverlayHost* overlay = kit::OverlayHost::find(page->window());
    ASSERT_NE(overlay, nullptr);
    ASSERT_NE(overlay->snackBars().current(), nullptr);
    EXPECT_EQ(overlay->snackBars().current()->message(), QStringLiteral("Failed to modify startup registry key"));
    // The file keeps the truth too.
    auto idle = kit::SerialFileWriter::instance().waitIdle();
    // The queue is drained before the file is opened, because a write still waiting would leave
    // older contents on disk. The searched text has no space after the colon, so it also relies on
    // compact JSON.
    runUntilDone(std::move(idle));
    QFile settingsFile(SettingsController::instance().globalSettingsPath());
    ASSERT_TRUE(settingsFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(settingsFile.readAll().contains("\"launchOnStartup\":false"));
}

} // namespace
} // namespace app::testing
