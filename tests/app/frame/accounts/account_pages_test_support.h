#pragma once

#include "accounts_test_support.h"

#include "engine/api/plugins/url_opener.h"
#include "engine/api/plugin_registry.h"
#include "ui/account_controls.h"
#include "ui/language_scope.h"
#if __has_include("ui/route_stack.h")
#include "ui/route_stack.h"
#define DUSKLANE_TEST_ROUTES 1
#endif
#include "kit/widgets/animation.h"
#include "kit/widgets/overlay_host.h"
#include "kit/widgets/snack_bar.h"
#include "kit/style/stock_style.h"
#include "services/settings/app_localizations.h"
#include "services/app/module_plugins.h"
#include "services/app/url_launcher.h"
#include "support/widget_shots.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

namespace app::testing {

// Records what would be opened in the browser.
class RecordingUrlOpener final : public engine::UrlOpener {
public:
    bool canOpen(const std::string&) const override { return true; }
    bool open(const std::string& url) override
    {
        opened.push_back(QString::fromStdString(url));
        return true;
    }
    std::vector<QString> opened;
};

// The account pages in a window of 1280 x 800 under a route stack, offscreen, with animations off, the stock
// style and an English localisation scope; the dev back end in-process; the services started (nobody signed in).
class AccountPagesTest : public AccountsTest {
protected:
    void SetUp() override
    {
        AccountsTest::SetUp();
        kit::setAnimationDurationFactor(0.0);
        m_opener = std::make_shared<RecordingUrlOpener>();
        m_registry.add<engine::UrlOpener>(m_opener);
        services::setPluginRegistry(&m_registry);
        services::UrlLauncher::instance().setOpener(m_opener);
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, 800);
        setLanguage("en");
        kit::applyStockStyle(m_window.get());
#ifdef DUSKLANE_TEST_ROUTES
        m_routes = new frame::RouteStack(m_window.get());
        m_routes->setGeometry(m_window->rect());
#endif
        startSession();
    }

    void TearDown() override
    {
        m_window.reset();
        m_clock->advance(std::chrono::hours(1));
        QCoreApplication::processEvents();
        services::setPluginRegistry(nullptr);
        AccountsTest::TearDown();
    }

    void setLanguage(const char* code)
    {
        services::SettingsController::instance().setLanguage(QString::fromLatin1(code));
        services::AppLocalizations::installScope(m_window.get(),
                                                 services::AppLocalizations::forLanguage(QString::fromLatin1(code)));
        // As the window's language scope does it: a handler may delete widgets of the list.
        frame::sendLanguageChange(m_window.get());
        pump();
    }

    // Shows `page` as the first route and lets it lay out.
    template <class Page>
    Page* showFirst(Page* page)
    {
#ifdef DUSKLANE_TEST_ROUTES
        m_routes->setFirst(page);
#else
        delete m_first;
        m_first = page;
        page->setParent(m_window.get());
        page->setGeometry(m_window->rect());
        page->show();
#endif
        m_window->show();
        pump();
        return page;
    }

    static void pump()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
        }
    }

    static void type(frame::AccountField* field, const QString& text)
    {
        field->edit()->setFocus();
        QTest::keyClicks(field->edit(), text);
        pump();
    }
    static void enter(frame::AccountField* field)
    {
        QTest::keyClick(field->edit(), Qt::Key_Return);
        pump();
    }
    static void click(QWidget* widget)
    {
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        pump();
    }

    // The snack bar on screen (null when none).
    [[nodiscard]] kit::SnackBar* snack() const
    {
        kit::OverlayHost* host = kit::OverlayHost::find(m_window.get());
        return host ? host->snackBars().current() : nullptr;
    }

    // After the server has answered a request whose page is gone: one more round trip through the client, so
    // the late answer lands (and is dropped) before the test ends.
    void finishPendingRequests()
    {
        runTask(api().get(QStringLiteral("/wallpapers?limit=1")));
        // The answer to a request of the page can come after this one, on another connection.
        EXPECT_TRUE(waitUntil([this] { return api().requestsInFlight() == 0; }));
        pump();
        settle();
    }

    [[nodiscard]] int requestCount(const QString& request)
    {
        return static_cast<int>(requestsSeen().count(request));
    }

    engine::PluginRegistry m_registry;
    std::shared_ptr<RecordingUrlOpener> m_opener;
    std::unique_ptr<QWidget> m_window;
#ifdef DUSKLANE_TEST_ROUTES
    frame::RouteStack* m_routes = nullptr;
#else
    QPointer<QWidget> m_first;
#endif
};

} // namespace app::testing
