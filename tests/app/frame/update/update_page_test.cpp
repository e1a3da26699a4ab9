/*
 * Runs the update page over the real update service, which reads its manifest from a development
 * server on this machine or fails to reach one. The fixture starts that server with a chosen
 * version and points the site settings at it; a test then runs a check and reads the page. Pages
 * share the one service, so a single check changes each open page. The running version has to be
 * learnt through init first, because both the "same version" manifest and the expected texts are
 * made from it.
 */
#include "frame_test_support.h"

#include "devserver/dev_server.h"
#include "frame/update/update_icons.h"
#include "frame/update/update_page.h"
#include "kit/widgets/text_label.h"
#include "services/rest/env_config.h"
#include "services/app/module_plugins.h"
#include "services/app/update_service.h"
#include "support/fake_facilities.h"
#include "support/user_input.h"

#include "engine/api/plugin_registry.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTextDocument>

namespace app::testing {
namespace {

using frame::UpdatePage;
using services::UpdateService;

// The update page over the real UpdateService reading the dev back end's manifest.
class UpdatePageTest : public FrameKitTest {
protected:
    // The server exists only if a test called startServer, and it is stopped before the base class
    // takes its own parts down.
    void TearDown() override
    {
        if (m_server) {
            m_server->stop();
        }
        FrameKitTest::TearDown();
    }

    // Starts a server whose manifest offers the given version and notes, then makes it the site. A
    // test that already has one running stops it first, since the new server replaces the old in
    // m_server.
    void startServer(const std::string& manifestVersion, std::vector<std::string> notes)
    {
        dusklane::devserver::DevServerOptions options;
        // Port 0 lets the system pick a free port, so the real number can be read from the server
        // only after start.
        options.port = 0;
        options.dataDir = m_dir.filePath(QStringLiteral("server")).toStdString();
        options.testMode = true;
        options.userPassword = "test-only-password-7";
        options.creatorPassword = "test-only-password-7";
        options.adminPassword = "test-only-password-7";
        options.passwordIterations = 1000;
        options.seedWallpapers = 0;
        options.seedVideos = 0;
        options.compactMedia = true;
        options.manifestVersion = manifestVersion;
        options.manifestNotes = std::move(notes);
        options.logSink = [](const std::string&) {};
        m_server = std::make_unique<dusklane::devserver::DevServer>(std::move(options));
        m_server->start();
        pointSiteAt(QStringLiteral("http://127.0.0.1:%1").arg(m_server->port()));
    }

    // Both base addresses go to the same place, so the API and the site are reachable or
    // unreachable together.
    static void pointSiteAt(const QString& site)
    {
        services::EnvConfig::instance().setValues(
            {{QStringLiteral("API_BASE_URL"), site}, {QStringLiteral("SITE_BASE_URL"), site}});
    }

    // The callback decides the kind of page: with one it is the gate and can offer "Continue",
    // without one it is the shell's page and has no such button.
    UpdatePage* makePage(std::function<void()> onContinue = {})
    {
        auto* page = new UpdatePage(std::move(onContinue), m_root.get());
        page->resize(m_root->size());
        page->show();
        showRoot();
        return page;
    }

    // The label's text is HTML, so it goes through a document to compare only what the user reads.
    // The cast is unchecked: the widget passed in must be a QLabel.
    static QString plain(QWidget* label)
    {
        QTextDocument doc;
        doc.setHtml(static_cast<QLabel*>(label)->text());
        return doc.toPlainText();
    }

    // Waits in real time for up to 10 seconds. The ASSERT at the end leaves only this helper, so
    // the calling test goes on after a failure.
    void waitForCheck()
    {
        QElapsedTimer waited;
        waited.start();
        while (UpdateService::instance().isChecking() && waited.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        ASSERT_FALSE(UpdateService::instance().isChecking());
    }

    std::unique_ptr<dusklane::devserver::DevServer> m_server;
};

TEST_F(UpdatePageTest, FollowsTheServiceThroughNewerSameAndUnreachableManifests)
{
    // The running version is learnt while the site is away: nothing changes.
    pointSiteAt(QStringLiteral("http://127.0.0.1:9"));
    runUntilDone(UpdateService::instance().init());
    startServer("99.0.0", {"Faster start"});
    bool continued = false;
    UpdatePage* gate = makePage([&] { continued = true; });
    // The second page has no callback and is never clicked, yet it must show the result of the
    // check that the gate starts.
    UpdatePage* shellPage = makePage();

    // Before any check: up to date, "Check for updates".
    EXPECT_NE(qobject_cast<frame::UpToDateIcon*>(gate->stateIcon()), nullptr);
    EXPECT_EQ(gate->mainButton()->text(), QStringLiteral("Check for updates"));

    // Pressing it starts the check: "Checking..." and disabled while it runs; a second press is not possible.
    gate->mainButton()->click();
    // Read straight after the click with no event handled in between, so the check must be marked
    // as running within the click itself.
    ASSERT_TRUE(UpdateService::instance().isChecking());
    EXPECT_EQ(gate->mainButton()->text(), QStringLiteral("Checking..."));
    EXPECT_FALSE(gate->mainButton()->isEnabled());
    EXPECT_TRUE(gate->mainButton()->isBusy());
    QElapsedTimer waited;
    waited.start();
    while (UpdateService::instance().isChecking() && waited.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    ASSERT_FALSE(UpdateService::instance().isChecking());

    // Newer: pulse icon, arrow line, notes box, download button; "Continue" only on the gate.
    const QString running = UpdateService::instance().currentVersion();
    ASSERT_FALSE(running.isEmpty());
    for (UpdatePage* page : {gate, shellPage}) {
        EXPECT_NE(qobject_cast<frame::UpdatePulseIcon*>(page->stateIcon()), nullptr);
        EXPECT_EQ(page->titleLabel()->text(), QStringLiteral("New version available"));
        EXPECT_EQ(plain(page->versionLabel()), QStringLiteral("Current: v%1  →  New: v99.0.0").arg(running));
        ASSERT_NE(page->notesBox(), nullptr);
        // The two lines of notes, 1.5 times their 13 px apart.
        const auto notesTexts = page->notesBox()->findChildren<kit::TextLabel*>();
        ASSERT_EQ(notesTexts.size(), 2);
        // Two lines at 13 times 1.5, or 19.5 px each, make 39 px.
        EXPECT_EQ(notesTexts[1]->height(), 39);
        EXPECT_EQ(page->mainButton()->text(), QStringLiteral("Download update"));
        EXPECT_TRUE(page->mainButton()->isEnabled());
    }
    ASSERT_NE(gate->continueButton(), nullptr);
    EXPECT_EQ(gate->continueButton()->text(), QStringLiteral("Continue with current version"));
    EXPECT_EQ(shellPage->continueButton(), nullptr);
    gate->continueButton()->click();
    EXPECT_TRUE(continued);
    test_support::saveWidgetShot(gate, QStringLiteral("update_page_available_en"));

    // The site unreachable: the check fails and the page shows what it had.
    m_server->stop();
    pointSiteAt(QStringLiteral("http://127.0.0.1:9"));
    // The lambda wraps the service's call in the plain task that runUntilDone takes and is called
    // on the spot. It captures nothing, so the coroutine depends on no local variable.
    runUntilDone([]() -> QCoro::Task<> { co_await UpdateService::instance().checkForUpdate(); }());
    EXPECT_EQ(gate->titleLabel()->text(), QStringLiteral("New version available"));
    EXPECT_EQ(gate->mainButton()->text(), QStringLiteral("Download update"));

    // Same version, in Portuguese: up to date, no arrow, no notes, no "Continue".
    startServer(running.toStdString(), {"Faster start"});
    setLanguage(services::AppLocalizations::portuguese());
    runUntilDone([]() -> QCoro::Task<> { co_await UpdateService::instance().checkForUpdate(); }());
    EXPECT_NE(qobject_cast<frame::UpToDateIcon*>(gate->stateIcon()), nullptr);
    EXPECT_EQ(gate->titleLabel()->text(), QStringLiteral("Você está atualizado!"));
    EXPECT_EQ(plain(gate->versionLabel()), QStringLiteral("Atual: v%1").arg(running));
    // The box and the button were there before this check, so the page takes parts away again.
    // Fetch them from the page after a check and do not keep their pointers.
    EXPECT_EQ(gate->notesBox(), nullptr);
    EXPECT_EQ(gate->continueButton(), nullptr);
    EXPECT_EQ(gate->mainButton()->text(), QStringLiteral("Verificar atualizações"));
    test_support::saveWidgetShot(gate, QStringLiteral("update_page_up_to_date_pt"));
}

// The page drawn and clickable where a user sees it: each main control is what lies under its own centre in the
// window, the main button is painted there, and clicks at those points do what the button says.
TEST_F(UpdatePageTest, MainControlsAreOnTopAndAnswerClicksForEveryManifest)
{
    // Stands in for the system's browser: addresses the page opens are recorded and compared with
    // the service's download address.
    auto opener = std::make_shared<test_support::RecordingUrlOpener>();
    engine::PluginRegistry registry;
    registry.add<engine::UrlOpener>(opener);
    services::setPluginRegistry(&registry);

    enum class Manifest { Unreachable, Same, Newer };
    struct Case {
        const char* name;
        Manifest manifest;
        bool gate;
    };
    // In this order: the service keeps what a failed check found before.
    const std::vector<Case> cases = {
        {"unreachable, shell page", Manifest::Unreachable, false},
        {"same version, shell page", Manifest::Same, false},
        {"newer, shell page", Manifest::Newer, false},
        {"newer, update gate", Manifest::Newer, true},
    };
    const std::vector<std::pair<const char*, services::AppLocalizations>> languages = {
        {"en", services::AppLocalizations::english()},
        {"pt", services::AppLocalizations::portuguese()},
        {"es", services::AppLocalizations::spanish()},
    };
    pointSiteAt(QStringLiteral("http://127.0.0.1:9"));
    // With no manifest within reach, init still gives the running version, which the "same
    // version" case needs for its server.
    runUntilDone(UpdateService::instance().init());
    const QString running = UpdateService::instance().currentVersion();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case runs without a server. The second starts one with the running version,
        // because m_server is still empty.
        if (c.manifest != Manifest::Unreachable && !m_server) {
            startServer(c.manifest == Manifest::Newer ? "99.0.0" : running.toStdString(), {"Faster start"});
        }
        // The third case finds the running version as the latest and swaps the server for one
        // offering 99.0.0. The fourth finds 99.0.0 already known and keeps that server.
        if (c.manifest == Manifest::Newer && UpdateService::instance().latestVersion() != QStringLiteral("99.0.0")) {
            m_server->stop();
            startServer("99.0.0", {"Faster start"});
        }
        runUntilDone([]() -> QCoro::Task<> { co_await UpdateService::instance().checkForUpdate(); }());
        const bool available = c.manifest == Manifest::Newer;
        // Stops the test if the service is not in the state the case is about, since the controls
        // expected below depend on it.
        ASSERT_EQ(UpdateService::instance().updateAvailable(), available);

        for (const auto& [code, language] : languages) {
            SCOPED_TRACE(code);
            setLanguage(language);
            // Declared before the page, whose callback holds a reference to it, so the page is
            // destroyed first. The unique_ptr also removes each page from the root before the next
            // one is built there.
            bool continued = false;
            auto page = std::unique_ptr<UpdatePage>(c.gate ? makePage([&] { continued = true; }) : makePage());
            std::vector<QWidget*> controls = {page->stateIcon(), page->titleLabel(), page->versionLabel(),
                                              page->mainButton()};
            if (available) {
                controls.push_back(page->notesBox());
            }
            if (c.gate) {
                controls.push_back(page->continueButton());
            } else {
                EXPECT_EQ(page->continueButton(), nullptr);
            }
            for (QWidget* control : controls) {
                EXPECT_TRUE(test_support::onTopAtItsCentre(control));
            }
            const QImage shot = test_support::saveWidgetShot(
                m_root.get(),
                QStringLiteral("update_page_%1_%2_%3")
                    .arg(c.gate ? QStringLiteral("gate") : QStringLiteral("shell"),
                         QString::fromLatin1(c.name).section(QLatin1Char(','), 0, 0).replace(' ', '_'),
                         QString::fromLatin1(code)));
            // The accent button is painted where it is (a pixel inside its left end; lighter under the pointer).
            const QColor button = shot.pixelColor(page->mainButton()->mapTo(m_root.get(), QPoint(8, 26)));
            const QColor accent = kit::theme().accent();
            EXPECT_TRUE(colorNear(button, accent) || colorNear(button, accent.lighter(108)))
                << button.name().toStdString();

            if (available) {
                // The recorder serves all languages and cases, so an address left from an earlier
                // pass would satisfy the wait below at once.
                opener->opened.clear();
                test_support::clickAtCentre(page->mainButton());
                ASSERT_TRUE(QTest::qWaitFor([&] { return !opener->opened.empty(); }, 2000));
                EXPECT_EQ(QString::fromStdString(opener->opened.front()), UpdateService::instance().downloadUrl());
            } else {
                // The click starts a check: the service reports it running, then done.
                std::vector<bool> checking;
                // Records the running flag at each change signal. The first entry must be true,
                // which shows that the click started a check even though its result leaves the
                // page as it was.
                const auto watch = QObject::connect(&UpdateService::instance(), &UpdateService::changed, [&] {
                    checking.push_back(UpdateService::instance().isChecking());
                });
                test_support::clickAtCentre(page->mainButton());
                waitForCheck();
                // The handler writes to a vector local to this block, so it is disconnected before
                // the block ends.
                QObject::disconnect(watch);
                // Guards the next line, because front() on an empty vector is undefined.
                ASSERT_FALSE(checking.empty());
                EXPECT_TRUE(checking.front());
            }
            if (c.gate) {
                // Clicked last, after the download button, so opening the download must leave the
                // gate page usable.
                test_support::clickAtCentre(page->continueButton());
                EXPECT_TRUE(continued);
            }
        }
    }
    // The registry is a local of this test, so the services are told to drop it before it goes out
    // of scope.
    services::setPluginRegistry(nullptr);
}

} // namespace
} // namespace app::testing
