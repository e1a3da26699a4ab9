#pragma once

#include "cards_test_support.h"

#include "mini/mini_mode.h"
#include "mini/mini_wallpaper_view.h"
#include "engine/api/plugin_registry.h"
#include "services/library/installed_controller.h"
#include "services/app/module_plugins.h"
#include "services/accounts/user_storage.h"
#include "support/fake_window_control.h"

#include <QTest>

namespace app::testing {

// Channel-wise closeness of two colours (alpha aside).
inline ::testing::AssertionResult colorNear(const QColor& actual, const QColor& expected, int tolerance = 3)
{
    if (std::abs(actual.red() - expected.red()) <= tolerance &&
        std::abs(actual.green() - expected.green()) <= tolerance &&
        std::abs(actual.blue() - expected.blue()) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "colour " << actual.name().toStdString() << " is not near "
                                         << expected.name().toStdString();
}

// The cards fixture with a signed-in user's library and the fake window control.
class MiniTest : public CardsTest {
protected:
    void SetUp() override
    {
        CardsTest::SetUp();
        signIn(kUserEmail);
        runTask(services::UserStorage::instance().init(QStringLiteral("user-1")));
        window = std::make_shared<test_support::FakeWindowControl>();
        m_registry.add<engine::WindowControl>(window);
        services::setPluginRegistry(&m_registry);
        m_root->resize(340, 540);
        showRoot();
    }

    void TearDown() override
    {
        delete m_mini.data();
        services::setPluginRegistry(nullptr);
        CardsTest::TearDown();
    }

    static services::InstalledController& library() { return services::InstalledController::instance(); }

    // Downloads the first `count` seeded wallpapers into the library; the library lists the newest first.
    std::vector<services::WallpaperModel> install(int count)
    {
        for (int i = 0; i < count; ++i) {
            runTask(library().install(seededWallpaper(i)));
        }
        return library().installedWallpapers().value();
    }

    catalogue::MiniMode* makeMini(std::optional<std::vector<services::WallpaperModel>> playlist = std::nullopt)
    {
        m_mini = new catalogue::MiniMode([this] { ++expands; }, std::move(playlist), m_root.get());
        m_mini->setGeometry(m_root->rect());
        m_mini->show();
        QCoreApplication::processEvents();
        return m_mini;
    }

    static void click(QWidget* widget)
    {
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        QCoreApplication::processEvents();
    }

    // The wallpaper the mini window shows now (empty: the empty state).
    QString shownId() const
    {
        return m_mini && m_mini->wallpaperView() ? m_mini->wallpaperView()->wallpaper().id : QString();
    }

    // Moves the fake clock (and animations) by `ms` and lets what was waiting run.
    void step(int ms)
    {
        m_clock->advance(std::chrono::milliseconds(ms));
        kit::tickAnimations();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    std::shared_ptr<test_support::FakeWindowControl> window;
    engine::PluginRegistry m_registry;
    QPointer<catalogue::MiniMode> m_mini;
    int expands = 0;
};

} // namespace app::testing
