/*
 * Exercises what a page puts in front of the user beyond its own content: snack bars, opened
 * links, overlay dialogs and the language switch. Links go to a scripted opener found through the
 * global plugin registry, and their failures are read back from the snack bar currently shown.
 * Bars live on the test clock, so advance() ends them without waiting. Dialogs are awaited by
 * small coroutines that write into locals of the test, and those locals must outlive every wait.
 * The language tests click the codes and check that the settings, the selector and a page around
 * it follow.
 */
#include "frame_test_support.h"

#include "engine/api/plugin_registry.h"
#include "engine/api/plugins/url_opener.h"
#include "ui/app_snack_bar.h"
#include "ui/external_link.h"
#include "ui/language_scope.h"
#include "frame/accounts/language_selector.h"
#include "ui/page_header.h"
#include "kit/core/liveness.h"
#include "kit/widgets/overlay_host.h"
#include "kit/widgets/snack_bar.h"
#include "services/app/module_plugins.h"
#include "services/settings/settings_controller.h"

#include <QScopeGuard>
#include <QTest>
#include <QVBoxLayout>

#include <stdexcept>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace app::testing {
namespace {

// The URL-opening facility as the host offers it, scripted: the can-open answer, a failure, and the URLs it got.
class FakeUrlOpener final : public engine::UrlOpener {
public:
    bool canOpenAnswer = true;
    bool openAnswer = true;
    // When set, canOpen() throws it, whatever canOpenAnswer says; a test that needs the plain
    // answer again has to reset it.
    std::optional<std::string> failure;
    // Mutable because canOpen() is const and still has to record its calls.
    mutable std::vector<std::string> asked;
    std::vector<std::string> opened;

    bool canOpen(const std::string& url) const override
    {
        // Recorded before the throw, so a failed query counts as asked too.
        asked.push_back(url);
        if (failure) {
            throw std::runtime_error(*failure);
        }
        return canOpenAnswer;
    }
    bool open(const std::string& url) override
    {
        opened.push_back(url);
        return openAnswer;
    }
};

// Fills the root with one page and registers the scripted opener. The page is laid out edge to
// edge, so a point of the root that hits no overlay hits the page.
class FrameMessagesTest : public FrameKitTest {
protected:
    void SetUp() override
    {
        FrameKitTest::SetUp();
        m_opener = std::make_shared<FakeUrlOpener>();
        m_registry.add<engine::UrlOpener>(m_opener);
        services::setPluginRegistry(&m_registry);
        m_page = new QWidget(m_root.get());
        m_page->setObjectName(QStringLiteral("Page"));
        auto* layout = new QVBoxLayout(m_root.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_page);
        showRoot();
    }
    void TearDown() override
    {
        // The registry is a member, so the global pointer to it has to go before the fixture does.
        services::setPluginRegistry(nullptr);
        FrameKitTest::TearDown();
    }

    // Returns null both when the window has no overlay host and when the host shows no bar, so
    // tests can use it before anything was shown.
    [[nodiscard]] kit::SnackBar* currentSnackBar() const
    {
        kit::OverlayHost* host = kit::OverlayHost::find(m_root.get());
        return host ? host->snackBars().current() : nullptr;
    }

    std::shared_ptr<FakeUrlOpener> m_opener;
    engine::PluginRegistry m_registry;
    // A QPointer, because one test deletes the page halfway and the later uses must see null.
    QPointer<QWidget> m_page;
};

TEST_F(FrameMessagesTest, AppSnackBarShowsAtTheBottomForFourSecondsAndNotForAGoneContext)
{
    // The markup in the message must come out as typed: the label is in plain text mode, so a
    // message cannot format itself.
    frame::showAppSnackBar(m_page, QStringLiteral("Saved <b>now</b>"), QColor::fromRgba(kit::palette::kGreen));
    kit::SnackBar* bar = currentSnackBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->message(), QStringLiteral("Saved <b>now</b>"));
    EXPECT_EQ(bar->label()->textFormat(), Qt::PlainText);
    EXPECT_EQ(bar->background(), QColor::fromRgba(kit::palette::kGreen));
    const QRect geometry(bar->mapTo(m_root.get(), QPoint(0, 0)), bar->size());
    EXPECT_EQ(geometry.left(), 0);
    EXPECT_EQ(geometry.width(), m_root->width());
    EXPECT_EQ(geometry.bottom() + 1, m_root->height());

    const QImage image = test_support::saveWidgetShot(m_root.get(), QStringLiteral("snack_bar_green"));
    // Sampled in the bottom left corner, away from the message text.
    EXPECT_TRUE(colorNear(image.pixelColor(4, m_root->height() - 4), QColor::fromRgba(kit::palette::kGreen)));

    // One millisecond short of four seconds and then the last one, which pins the duration
    // exactly.
    advance(3999ms);
    EXPECT_NE(currentSnackBar(), nullptr);
    advance(1ms);
    EXPECT_EQ(currentSnackBar(), nullptr);

    QPointer<QWidget> gone = new QWidget(m_root.get());
    // The QPointer is null from here on, so the call gets a context that no longer exists and must
    // drop the message.
    delete gone.data();
    frame::showAppSnackBar(gone, QStringLiteral("late"), Qt::red);
    EXPECT_EQ(currentSnackBar(), nullptr);
}

TEST_F(FrameMessagesTest, SnackBarsQueueOneAfterTheOther)
{
    auto& messenger = kit::OverlayHost::of(m_page).snackBars();
    messenger.show(QStringLiteral("first"), Qt::darkGreen, 3s);
    messenger.show(QStringLiteral("second"), Qt::darkRed, 4s);
    EXPECT_EQ(currentSnackBar()->message(), QStringLiteral("first"));
    // Only waiting bars are counted, not the one on screen.
    EXPECT_EQ(messenger.queued(), 1);
    advance(3s);
    ASSERT_NE(currentSnackBar(), nullptr);
    EXPECT_EQ(currentSnackBar()->message(), QStringLiteral("second"));
    // The second bar's four seconds start when it appears, not when it was queued, so it goes 7 s
    // after both were requested.
    advance(4s);
    EXPECT_EQ(currentSnackBar(), nullptr);
}

TEST_F(FrameMessagesTest, SnackBarLeavesThePageBelowClickable)
{
    frame::showAppSnackBar(m_page, QStringLiteral("hello"), Qt::darkGreen);
    // childAt() returns the topmost widget at a point: high up that must still be the page, and
    // only near the bottom edge the bar.
    EXPECT_EQ(m_root->childAt(QPoint(100, 100)), m_page.data());
    EXPECT_NE(m_root->childAt(QPoint(100, m_root->height() - 5)), m_page.data());
}

TEST_F(FrameMessagesTest, ExternalLinkOpensWhatThePlatformCanOpen)
{
    runUntilDone(frame::openExternalLink(m_page, QStringLiteral("https://example.com/a b")));
    ASSERT_EQ(m_opener->opened.size(), 1u);
    // The space reaches the opener percent-encoded.
    EXPECT_EQ(m_opener->opened.front(), "https://example.com/a%20b");
    EXPECT_EQ(currentSnackBar(), nullptr);
}

TEST_F(FrameMessagesTest, ExternalLinkMessagesInEveryLanguage)
{
    struct Case {
        services::AppLocalizations language;
        QString cannot;
        QString errorPrefix;
    };
    const Case cases[] = {
        {services::AppLocalizations::english(), QStringLiteral("Could not open the link."),
         QStringLiteral("Error opening link: ")},
        {services::AppLocalizations::portuguese(), QStringLiteral("Não foi possível abrir o link."),
         QStringLiteral("Erro ao abrir o link: ")},
        {services::AppLocalizations::spanish(), QStringLiteral("No se pudo abrir el enlace."),
         QStringLiteral("Error al abrir el enlace: ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language.localeName().toStdString());
        setLanguage(c.language);

        m_opener->canOpenAnswer = false;
        // The previous round left a failure behind, and that would win over canOpenAnswer.
        m_opener->failure.reset();
        runUntilDone(frame::openExternalLink(m_page, QStringLiteral("https://example.com/")));
        ASSERT_NE(currentSnackBar(), nullptr);
        EXPECT_EQ(currentSnackBar()->message(), c.cannot);
        EXPECT_EQ(currentSnackBar()->background(), QColor::fromRgb(0xFF9800));
        test_support::saveWidgetShot(m_root.get(), QStringLiteral("link_cannot_open_") + c.language.localeName());
        advance(3999ms);
        EXPECT_NE(currentSnackBar(), nullptr) << "4 s";
        advance(1ms);
        EXPECT_EQ(currentSnackBar(), nullptr);

        // Makes canOpen() throw. The exception's text is shown unchanged after the translated
        // prefix.
        m_opener->failure = "handler crashed";
        runUntilDone(frame::openExternalLink(m_page, QStringLiteral("https://example.com/")));
        ASSERT_NE(currentSnackBar(), nullptr);
        EXPECT_EQ(currentSnackBar()->message(), c.errorPrefix + QStringLiteral("handler crashed"));
        EXPECT_EQ(currentSnackBar()->background(), QColor::fromRgb(0xFF5252));
        // Lets this bar run out, or the next language's message would queue behind it and the
        // wrong one would be read.
        advance(4s);
    }
    EXPECT_TRUE(m_opener->opened.empty());
}

TEST_F(FrameMessagesTest, ExternalLinkOpensOnlyWebAddresses)
{
    setLanguage(services::AppLocalizations::spanish());
    // Other schemes, an address with no scheme, one with no host, and an empty one. The opener
    // would say yes to each of them, so the refusal has to come from openExternalLink() itself.
    for (const QString& url :
         {QStringLiteral("file:///etc/passwd"), QStringLiteral("javascript:alert(1)"), QStringLiteral("steam://run/1"),
          QStringLiteral("example.com/page"), QStringLiteral("https://"), QStringLiteral("")}) {
        SCOPED_TRACE(url.toStdString());
        runUntilDone(frame::openExternalLink(m_page, url));
        ASSERT_NE(currentSnackBar(), nullptr);
        EXPECT_EQ(currentSnackBar()->message(), QStringLiteral("No se pudo abrir el enlace."));
        advance(4s);
    }
    // The refused addresses do not even reach the can-open question.
    EXPECT_TRUE(m_opener->asked.empty());
    EXPECT_TRUE(m_opener->opened.empty());
}

TEST_F(FrameMessagesTest, ExternalLinkStaysSilentForAPageClosedWhileItWaitsOrWithoutLocalisation)
{
    m_opener->canOpenAnswer = false;
    // The answer will be "cannot open", which normally brings up a message; with the page gone
    // there is nowhere to show it.
    auto task = frame::openExternalLink(m_page, QStringLiteral("https://example.com/"));
    delete m_page.data(); // the page leaves while the platform is asked
    runUntilDone(std::move(task));
    EXPECT_EQ(m_opener->asked.size(), 1u);
    EXPECT_EQ(currentSnackBar(), nullptr);

    // A widget outside any localisation scope: nothing shown either.
    QWidget stray;
    m_opener->failure = "boom";
    runUntilDone(frame::openExternalLink(&stray, QStringLiteral("https://example.com/")));
    EXPECT_EQ(kit::OverlayHost::find(&stray), nullptr);
}

TEST_F(FrameMessagesTest, ExternalLinkWithoutAnOpenerReportsTheError)
{
    // A missing registry takes the same route as a throwing opener: error prefix first, then the
    // reason.
    services::setPluginRegistry(nullptr);
    runUntilDone(frame::openExternalLink(m_page, QStringLiteral("https://example.com/")));
    ASSERT_NE(currentSnackBar(), nullptr);
    EXPECT_EQ(currentSnackBar()->message(), QStringLiteral("Error opening link: no URL opener is registered"));
}

TEST_F(FrameMessagesTest, AHandlerThatFailsToStartCountsAsCouldNotOpen)
{
    // canOpen() still says yes and only the launch fails; the user gets the same message as for a
    // link that cannot be opened.
    m_opener->openAnswer = false;
    runUntilDone(frame::openExternalLink(m_page, QStringLiteral("https://example.com/")));
    ASSERT_NE(currentSnackBar(), nullptr);
    EXPECT_EQ(currentSnackBar()->message(), QStringLiteral("Could not open the link."));
}

TEST_F(FrameMessagesTest, TermsOfUseOpensTheSitePage)
{
    runUntilDone(frame::openTermsOfUse(m_page));
    ASSERT_EQ(m_opener->opened.size(), 1u);
    const QString opened = QString::fromStdString(m_opener->opened.front());
    // Only the end of the address is fixed here. The second check catches a doubled slash where
    // the site's base and the path are joined.
    EXPECT_TRUE(opened.endsWith(QStringLiteral("/legal/app-terms-of-use/terms.html"))) << opened.toStdString();
    EXPECT_FALSE(opened.contains(QStringLiteral("//legal")));
}

class TestDialog : public kit::OverlayDialog {
public:
    // A fixed size makes the centred position predictable: x = (1280 - 400) / 2 = 440 and y = (800
    // - 200) / 2 = 300.
    TestDialog() { setFixedSize(400, 200); }
};

TEST_F(FrameMessagesTest, DialogsResolveWithTheirResultOrNothing)
{
    auto& host = kit::OverlayHost::of(m_page);
    std::optional<QVariant> result;
    bool done = false;
    // The coroutine uses the lambda's captures after it resumes, so `run` itself, and not just the
    // captured locals, must stay alive until each task is done.
    auto run = [&](kit::OverlayDialog* dialog, kit::DialogOptions options) -> QCoro::Task<> {
        result = co_await host.showDialog(dialog, options);
        done = true;
    };

    auto* dialog = new TestDialog();
    auto task = run(dialog, {});
    QCoreApplication::processEvents();
    EXPECT_EQ(host.dialogs().size(), 1);
    EXPECT_EQ(QRect(dialog->mapTo(m_root.get(), QPoint(0, 0)), dialog->size()), QRect(440, 300, 400, 200)) << "centred";
    EXPECT_NE(m_root->childAt(QPoint(5, 5)), m_page.data()) << "the barrier takes the page's input";
    test_support::saveWidgetShot(m_root.get(), QStringLiteral("dialog_barrier"));
    dialog->finish(QStringLiteral("picked"));
    runUntilDone(std::move(task));
    EXPECT_TRUE(done);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->toString(), QStringLiteral("picked"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(host.dialogs().isEmpty());
    // With the dialog finished the barrier is gone too, and the same point reaches the page again.
    EXPECT_EQ(m_root->childAt(QPoint(5, 5)), m_page.data());

    for (const bool dismissible : {true, false}) {
        SCOPED_TRACE(dismissible);
        done = false;
        QPointer<TestDialog> next = new TestDialog();
        auto again = run(next, kit::DialogOptions{dismissible});
        QCoreApplication::processEvents();
        // The point (5, 5) lies outside the centred dialog, so the click lands on the barrier.
        QTest::mouseClick(m_root->childAt(QPoint(5, 5)), Qt::LeftButton, {}, QPoint(5, 5));
        QCoreApplication::processEvents();
        // The barrier click ends the dismissible dialog only. The other one must still be waiting,
        // and Escape then closes it.
        EXPECT_EQ(done, dismissible);
        if (!dismissible) {
            QTest::keyClick(next, Qt::Key_Escape);
        }
        runUntilDone(std::move(again));
        // In the first round the result still held "picked" from above, so an empty one shows that
        // the dismissal wrote it.
        EXPECT_FALSE(result.has_value());
    }
}

TEST_F(FrameMessagesTest, ADialogWhoseWindowGoesEndsWithNothing)
{
    auto* window = new QWidget();
    window->resize(800, 600);
    window->show();
    // Starts with a value, so that finding it empty later proves the await returned nothing rather
    // than never returned.
    std::optional<QVariant> result = QVariant(1);
    bool done = false;
    auto run = [&]() -> QCoro::Task<> {
        result = co_await kit::OverlayHost::of(window).showDialog(new TestDialog());
        done = true;
    };
    auto task = run();
    // The dialog belongs to this window's overlay and goes with it, while the coroutine is still
    // waiting.
    delete window;
    runUntilDone(std::move(task));
    EXPECT_TRUE(done);
    EXPECT_FALSE(result.has_value());
}

// At quit the window and its dialogs are destroyed after the event loop's last turn: the coroutines awaiting them
// must end then and there, and a continuation whose owner is going (the window itself, a page of it) must see it
// gone. A dialog destroyed alone ends its wait the same way and its barrier goes.
TEST_F(FrameMessagesTest, AwaitedDialogsEndAtOnceWhenTheyAreDestroyedAndTheirOwnersReadAsGone)
{
    // What one awaiting coroutine observed. The count of resumes shows both a wait that never
    // ended (0) and one resumed twice (2); ownerAlive is what the guard said after the await.
    struct Seen {
        int resumes = 0;
        bool ownerAlive = true;
        std::optional<QVariant> result;
    };
    // Captures nothing, so the coroutine depends only on its parameters. `seen` is a reference,
    // and the object behind it must outlive the wait.
    const auto awaitDialog = [](QWidget* owner, Seen& seen) -> QCoro::Task<> {
        // Taken before the await, while the owner surely exists; asked again after it, when the
        // owner may be in the middle of its destruction.
        const kit::LivenessGuard guard(owner);
        auto showing = kit::OverlayHost::of(owner).showDialog(new TestDialog());
        seen.result = co_await std::move(showing);
        seen.ownerAlive = static_cast<bool>(guard);
        ++seen.resumes;
    };
    // The three ways a wait can end here: the window is destroyed with both dialogs open, it is
    // destroyed just after one dialog was finished, or one dialog is destroyed by itself.
    enum class End { WindowGoes, FinishedThenWindowGoes, DialogAloneGoes };
    for (const End end : {End::WindowGoes, End::FinishedThenWindowGoes, End::DialogAloneGoes}) {
        SCOPED_TRACE(static_cast<int>(end));
        QPointer<QWidget> window = new QWidget();
        window->resize(800, 600);
        auto* page = new QWidget(window);
        window->show();
        Seen byWindow;
        Seen byPage;
        // Whatever happens below, no wait outlives the locals it writes to.
        const auto drain = qScopeGuard([&] {
            // Ends whatever is still waiting. The pointer is null if the test already deleted the
            // window, and deleting null does nothing. The guard is declared after both Seen
            // values, so it runs before they are destroyed, also when an ASSERT leaves early. The
            // loop is bounded, so a wait that never ends cannot hang the run.
            delete window.data();
            for (int i = 0; i < 200 && (byWindow.resumes == 0 || byPage.resumes == 0); ++i) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            }
        });
        auto windowWaits = awaitDialog(window, byWindow);
        auto pageWaits = awaitDialog(page, byPage);
        QCoreApplication::processEvents();
        kit::OverlayHost* host = kit::OverlayHost::find(window);
        ASSERT_NE(host, nullptr);
        const QList<kit::OverlayDialog*> dialogs = host->dialogs();
        // Window and page share one host, so both dialogs are listed there in the order they were
        // shown: [0] is the window's and [1] the page's.
        ASSERT_EQ(dialogs.size(), 2);

        if (end == End::DialogAloneGoes) {
            delete dialogs[1];
            // Checked with no event processing since the delete: the coroutine must have resumed
            // inside the dialog's destructor. Its owner, the page, is untouched and reads as
            // alive.
            EXPECT_EQ(byPage.resumes, 1) << "ended without another turn";
            EXPECT_TRUE(byPage.ownerAlive);
            EXPECT_FALSE(byPage.result.has_value());
            QCoreApplication::processEvents();
            EXPECT_EQ(host->dialogs().size(), 1);
            // Forces pending deleteLater() calls through, as processEvents() can leave them
            // waiting. Only then can the remaining barriers be counted.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(host->findChildren<QWidget*>(QStringLiteral("DialogBarrier")).size(), 1) << "its barrier went";
            dialogs[0]->finish(QStringLiteral("picked"));
            // Unlike a destroyed dialog, a finished one resumes its waiter on a later turn, so
            // turns are run until that happens.
            for (int i = 0; i < 200 && byWindow.resumes == 0; ++i) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            }
            EXPECT_EQ(byWindow.resumes, 1);
            EXPECT_TRUE(byWindow.ownerAlive);
            EXPECT_EQ(byWindow.result.value_or(QVariant()).toString(), QStringLiteral("picked"));
            QCoreApplication::processEvents();
            EXPECT_TRUE(host->isHidden()) << "no barrier left over the window";
            continue;
        }
        if (end == End::FinishedThenWindowGoes) {
            dialogs[0]->finish(QStringLiteral("picked")); // its resume is still queued when the window goes
        }
        // The checks that follow run no event loop turn first, so both waits must have ended
        // during this delete.
        delete window.data();
        EXPECT_EQ(byWindow.resumes, 1) << "the window's wait ended with it";
        EXPECT_EQ(byPage.resumes, 1) << "the page's wait ended with it";
        // The window is only partly destroyed when its waiter resumes, and the guard must already
        // report it as gone, or the continuation would touch a dying widget.
        EXPECT_FALSE(byWindow.ownerAlive) << "a continuation saw its window as alive while it was being destroyed";
        EXPECT_FALSE(byPage.ownerAlive);
        EXPECT_FALSE(byPage.result.has_value());
        if (end == End::FinishedThenWindowGoes) {
            // A result given before the window went is kept: the early resume delivers "picked"
            // and not an empty result.
            EXPECT_EQ(byWindow.result.value_or(QVariant()).toString(), QStringLiteral("picked"));
        } else {
            EXPECT_FALSE(byWindow.result.has_value());
        }
        // Gives the resume queued by finish() its turn. The coroutine has already completed, so
        // the count must stay at 1.
        QCoreApplication::processEvents();
        EXPECT_EQ(byWindow.resumes, 1) << "the queued resume found nothing left to do";
    }
}

using LanguageSelectorTest = FrameKitTest;

TEST_F(LanguageSelectorTest, ShowsTheCurrentLanguageAndSwitchesIt)
{
    auto& settings = services::SettingsController::instance();
    // The settings are a shared instance, so the starting language is set explicitly instead of
    // relying on what an earlier test left.
    settings.setLanguage(QStringLiteral("pt"));
    auto* selector = new frame::LanguageSelector(m_root.get());
    selector->move(20, 20);
    showRoot();

    struct Expect {
        QString language;
        QString label;
    };
    for (const Expect& e : {Expect{QStringLiteral("pt"), QStringLiteral("Idioma: ")},
                            Expect{QStringLiteral("es"), QStringLiteral("Idioma: ")},
                            Expect{QStringLiteral("en"), QStringLiteral("Language: ")}}) {
        SCOPED_TRACE(e.language.toStdString());
        // The first row is already the current language and is checked as built; the other two are
        // reached by a click on their code.
        if (settings.languageCode() != e.language) {
            kit::TextLabel* code = selector->codeLabel(e.language);
            QTest::mouseClick(code, Qt::LeftButton, {}, code->rect().center());
        }
        // The caption is the same in Portuguese and Spanish, so the language code is what tells
        // those two rows apart.
        EXPECT_EQ(settings.languageCode(), e.language);
        selector->adjustSize();
        test_support::saveWidgetShot(m_root.get(), QStringLiteral("language_selector_") + e.language);
        EXPECT_EQ(selector->label()->text(), e.label);
        EXPECT_EQ(selector->label()->palette().color(QPalette::WindowText), QColor::fromRgb(0x525252));
        EXPECT_EQ(selector->label()->font().pixelSize(), 12);
        for (const QString& language : {QStringLiteral("en"), QStringLiteral("pt"), QStringLiteral("es")}) {
            kit::TextLabel* code = selector->codeLabel(language);
            // Checked for all three codes, so the one that was current before must also have lost
            // its weight and its white colour.
            const bool current = language == e.language;
            EXPECT_EQ(code->text(), language.toUpper());
            EXPECT_EQ(code->font().weight(), current ? QFont::DemiBold : QFont::Normal) << language.toStdString();
            EXPECT_EQ(code->palette().color(QPalette::WindowText),
                      current ? QColor(Qt::white) : QColor::fromRgb(0x525252));
        }
    }
    // "|" with 6 px on each side.
    const auto separators = selector->findChildren<kit::TextLabel*>(QStringLiteral("LanguageSelectorSeparator"));
    ASSERT_EQ(separators.size(), 2);
    // right() is the last column inside the label, so + 1 gives its outer edge, and the difference
    // is the bare gap.
    EXPECT_EQ(separators[0]->x() - (selector->codeLabel(QStringLiteral("en"))->geometry().right() + 1), 6);
    EXPECT_EQ(selector->codeLabel(QStringLiteral("pt"))->x() - (separators[0]->geometry().right() + 1), 6);
}

} // namespace
} // namespace app::testing

namespace app::testing {
namespace {

// A page that re-reads its texts when the language changes.
class TranslatedPage : public QWidget {
public:
    explicit TranslatedPage(QWidget* parent) : QWidget(parent)
    {
        auto* layout = new QVBoxLayout(this);
        // Created with an empty title; retranslate() fills it in, so the first text and every
        // later one come by the same path.
        header = new frame::PageHeader(QString());
        layout->addWidget(header);
        selector = new frame::LanguageSelector();
        layout->addWidget(selector);
        layout->addStretch(1);
        retranslate();
    }
    void retranslate()
    {
        // The texts are given in the order English, Portuguese, Spanish, and the language is
        // looked up from this widget on each call rather than stored.
        header->setTitle(services::AppLocalizations::of(this).text({"Settings", "Configurações", "Configuración"}));
    }
    frame::PageHeader* header = nullptr;
    frame::LanguageSelector* selector = nullptr;

protected:
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::LanguageChange) {
            retranslate();
        }
        // Passed on for every event, the language change included, so QWidget's own handling is
        // kept.
        QWidget::changeEvent(event);
    }
};

TEST_F(LanguageSelectorTest, ATapOnACodeSwitchesTheWholeInterface)
{
    // Installed before the page is built, because the page's constructor already looks up its
    // language.
    frame::installLanguageScope(m_root.get());
    auto* page = new TranslatedPage(m_root.get());
    page->resize(1280, 400);
    showRoot();
    EXPECT_EQ(page->header->titleLabel()->text(), QStringLiteral("Settings"));
    // English is the starting language and comes last, so each of the three taps is a real change.
    for (const auto& [code, title] :
         {std::pair{"es", "Configuración"}, std::pair{"pt", "Configurações"}, std::pair{"en", "Settings"}}) {
        SCOPED_TRACE(code);
        kit::TextLabel* label = page->selector->codeLabel(QString::fromLatin1(code));
        QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
        EXPECT_EQ(services::AppLocalizations::of(page).localeName(), QString::fromLatin1(code));
        // The title changes through the page's changeEvent(), so this shows that the switch
        // reached a widget which knows nothing of the selector's click.
        EXPECT_EQ(page->header->titleLabel()->text(), QString::fromUtf8(title));
        EXPECT_EQ(page->selector->codeLabel(QString::fromLatin1(code))->font().weight(), QFont::DemiBold);
    }
}

} // namespace
} // namespace app::testing
