#pragma once

#include "catalogue_test_support.h"

#include "catalogue/creator/creator_page_controller.h"
#include "catalogue/creator/creator_panel_page.h"
#include "catalogue/creator/queued_file_tile.h"
#include "catalogue/creator/upload_details_card.h"
#include "catalogue/creator/upload_details_section.h"
#include "catalogue/creator/upload_drop_zone.h"
#include "catalogue/creator/upload_queue_bar.h"
#include "catalogue/creator/upload_thumbnail.h"
#include "engine/api/plugin_registry.h"
#include "kit/widgets/animation.h"
#include "kit/widgets/overlay_host.h"
#include "kit/widgets/snack_bar.h"
#include "kit/style/stock_style.h"
#include "services/settings/app_localizations.h"
#include "services/app/module_plugins.h"
#include "services/settings/settings_controller.h"
#include "support/fake_facilities.h"
#include "support/widget_shots.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace app::testing {

using test_support::saveWidgetShot;

// Video stills that are real JPEGs (or none when `succeed` is off).
class JpegVideoThumbnail final : public engine::VideoThumbnail {
public:
    std::vector<Request> requests;
    bool succeed = true;

    void createJpeg(Request request, std::function<void(std::optional<std::string>)> done) override
    {
        requests.push_back(request);
        const bool ok = succeed;
        QTimer::singleShot(0, [request = std::move(request), done = std::move(done), ok] {
            if (!ok) {
                done(std::nullopt);
                return;
            }
            QImage still(request.width, request.height, QImage::Format_RGB32);
            still.fill(QColor(40, 90, 160));
            const bool written = still.save(QString::fromStdString(request.outputPath), "JPEG", request.quality);
            done(written ? std::optional<std::string>(request.outputPath) : std::nullopt);
        });
    }
};

// The creator panel page offscreen in a 1280 x 800 window, over the dev back end (the paging catalogue: 124 tags,
// 6 collections) with the creator signed in, and the host's drop, dialog and still facilities faked.
class CreatorPageTest : public CatalogueTest {
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        kit::setAnimationDurationFactor(0.0);
        m_registry.add<engine::FileDrop>(m_drop);
        m_registry.add<engine::FileDialog>(m_dialog);
        m_registry.add<engine::VideoThumbnail>(m_stills);
        services::setPluginRegistry(&m_registry);
        signIn(kCreatorEmail);
        makeRoot(services::AppLocalizations::english());
    }

    void TearDown() override
    {
        m_root.reset();
        // Waits still pending on the fake clock (debounces, snack bars) end now, against gone widgets.
        m_clock->advance(std::chrono::hours(1));
        pump(200);
        services::setPluginRegistry(nullptr);
        CatalogueTest::TearDown();
    }

    void makeRoot(const services::AppLocalizations& language)
    {
        m_root = std::make_unique<QWidget>();
        m_root->resize(1280, 800);
        QPalette palette = m_root->palette();
        palette.setColor(QPalette::Window, QColor::fromRgba(0xFF0A0A0A));
        m_root->setPalette(palette);
        m_root->setAutoFillBackground(true);
        useLanguage(language);
        kit::applyStockStyle(m_root.get());
    }

    // The settings' language and the window's scope (as the app root keeps them).
    void useLanguage(const services::AppLocalizations& language)
    {
        services::SettingsController::instance().setLanguage(language.localeName());
        services::AppLocalizations::installScope(m_root.get(), language);
    }

    // Builds the page in the window and waits for its first tag page and the collections.
    catalogue::CreatorPanelPage& openPage()
    {
        auto* layout = new QVBoxLayout(m_root.get());
        layout->setContentsMargins(0, 0, 0, 0);
        m_page = new catalogue::CreatorPanelPage();
        layout->addWidget(m_page);
        m_root->show();
        EXPECT_TRUE(waitFor([&] {
            return !creator().tagsLoading().value() && !creator().collectionsLoading().value() &&
                !creator().collections().value().empty();
        }));
        QCoreApplication::processEvents();
        clearRequests();
        return *m_page;
    }

    [[nodiscard]] catalogue::CreatorPageController& creator() const { return m_page->controller(); }
    [[nodiscard]] catalogue::UploadDropZone& zone() const { return *m_page->dropZone(); }
    [[nodiscard]] catalogue::UploadQueueBar& bar() const { return *m_page->queueBar(); }
    [[nodiscard]] QList<catalogue::UploadDetailsCard*> cards() const { return m_page->detailsSection()->cards(); }

    // A point of the window at the centre of `widget`.
    static engine::FileDrop::Point centreOf(QWidget* widget)
    {
        const QPoint at = widget->mapTo(widget->window(), widget->rect().center());
        return {static_cast<double>(at.x()), static_cast<double>(at.y())};
    }

    void dropOnZone(const QStringList& paths)
    {
        std::vector<std::string> list;
        for (const QString& path : paths) {
            list.push_back(path.toStdString());
        }
        const auto at = centreOf(&zone());
        m_drop->enter(at);
        m_drop->drop(list, at);
        QCoreApplication::processEvents();
    }

    QString image(const QString& name, QColor color = QColor(200, 120, 60))
    {
        const QString path = m_dir.filePath("uploads/" + name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage picture(64, 36, QImage::Format_RGB32);
        picture.fill(color);
        EXPECT_TRUE(picture.save(path, "PNG"));
        return path;
    }

    static void click(QWidget* widget)
    {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        QCoreApplication::processEvents();
    }

    // Runs the event loop for a while (pictures decoding, replies landing) without moving the fake clock.
    static void pump(int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
        }
    }

    template <class T>
    T* topDialog() const
    {
        auto* host = kit::OverlayHost::find(m_root.get());
        if (!host) {
            return nullptr;
        }
        // The open one on top; an ended dialog is still listed while it fades out.
        const auto dialogs = host->dialogs();
        for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it) {
            if (!(*it)->isFinished()) {
                return qobject_cast<T*>(*it);
            }
        }
        return nullptr;
    }

    [[nodiscard]] kit::SnackBar* snackBar() const
    {
        auto* host = kit::OverlayHost::find(m_root.get());
        return host ? host->snackBars().current() : nullptr;
    }

    std::shared_ptr<test_support::FakeFileDrop> m_drop = std::make_shared<test_support::FakeFileDrop>();
    std::shared_ptr<test_support::FakeFileDialog> m_dialog = std::make_shared<test_support::FakeFileDialog>();
    std::shared_ptr<JpegVideoThumbnail> m_stills = std::make_shared<JpegVideoThumbnail>();
    engine::PluginRegistry m_registry;
    std::unique_ptr<QWidget> m_root;
    catalogue::CreatorPanelPage* m_page = nullptr;
};

} // namespace app::testing
