#pragma once

#include "catalogue_test_support.h"
#include "workspace/workspace_test_support.h"

#include "catalogue/cards/wallpaper_card.h"
#include "kit/widgets/animation.h"
#include "kit/images/image_loader.h"
#include "kit/widgets/overlay_host.h"
#include "kit/widgets/snack_bar.h"
#include "services/settings/settings_controller.h"
#include "support/widget_shots.h"
#include "workspace/monitor_controller.h"
#include "workspace/wallpaper_service.h"

#include <QTest>
#include <QWidget>

#include <memory>

namespace app::testing {

// Real widgets offscreen over the dev back end (in-process, 3 seeded wallpapers) and a scripted host on the
// wallpaper channel: fresh singletons and folders, animations off, the kit's fake clock, and a 1280 x 800 root
// with an English localisation scope.
class CardsTest : public RestTest {
protected:
    void SetUp() override
    {
        RestTest::SetUp();
        kit::setAnimationDurationFactor(0.0);
        host = std::make_unique<FakeHost>();
        host->setMonitorCount(1);
        workspace::NativeDesktopService::instance().attach(host->router.moduleEnd());
        m_root = std::make_unique<QWidget>();
        m_root->resize(1280, 800);
        QPalette palette = m_root->palette();
        palette.setColor(QPalette::Window, QColor::fromRgba(0xFF0A0A0A));
        m_root->setPalette(palette);
        m_root->setAutoFillBackground(true);
        services::AppLocalizations::installScope(m_root.get(), services::AppLocalizations::english());
    }

    void TearDown() override
    {
        m_root.reset();
        m_clock->advance(std::chrono::hours(24));
        // Picture requests still on their way end against the live server (their cards are gone), so no
        // coroutine is left waiting when the loader goes.
        QElapsedTimer drain;
        drain.start();
        while (drain.elapsed() < 300 || (kit::ImageLoader::instance().inFlightCount() > 0 && drain.elapsed() < 20000)) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        }
        RestTest::TearDown();
        host.reset();
    }

    void showRoot()
    {
        m_root->show();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    void setMonitors(int count)
    {
        std::vector<workspace::MonitorModel> monitors;
        for (int i = 0; i < count; ++i) {
            monitors.push_back(workspace::MonitorModel{i == 0, 1920 + i * 640, 1080 + i * 360, i * 1920, 0});
        }
        workspace::MonitorController::instance().setMonitors(monitors);
        host->setMonitorCount(count);
    }

    // Pumps events (and steps the fake clock over pending waits) until the condition holds.
    template <class F>
    bool pumpUntil(F&& condition, int timeoutMs = 30000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            if (timer.elapsed() > timeoutMs) {
                return false;
            }
            if (m_clock->pendingDelays() > 0) {
                m_clock->advance(std::chrono::milliseconds(400));
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        }
        return true;
    }

    static services::WallpaperModel wallpaper(const QString& id, const QString& thumbnail = {},
                                              std::optional<QString> preview = std::nullopt,
                                              services::WallpaperTypeEnum type = services::WallpaperTypeEnum::imagem)
    {
        services::WallpaperModel w;
        w.id = id;
        w.title = QStringLiteral("Wallpaper ") + id;
        w.thumbnailUrl = thumbnail;
        w.previewUrl = preview;
        w.type = type;
        return w;
    }

    // The first seeded wallpaper of the dev back end, as the catalogue lists it.
    services::WallpaperModel seededWallpaper(int position = 0)
    {
        const auto list = runTask(api().get(QStringLiteral("/wallpapers?limit=10")));
        const auto items = services::listAnswer(list);
        EXPECT_TRUE(items && static_cast<int>(items->size()) > position);
        return services::WallpaperModel::fromJson((*items)[static_cast<std::size_t>(position)]);
    }

    [[nodiscard]] kit::OverlayHost* overlay() const { return kit::OverlayHost::find(m_root.get()); }

    std::unique_ptr<FakeHost> host;
    std::unique_ptr<QWidget> m_root;
};

} // namespace app::testing
