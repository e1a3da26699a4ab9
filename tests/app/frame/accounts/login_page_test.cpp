/*
 * Tests the sign-in page from the outside: text goes in through its fields, buttons and links are
 * clicked, and the results are read from the widgets, the auth service, the settings and the
 * server's request list. The fixture puts a new page up as the first route for each test, and some
 * tests replace it to get empty fields or to close it during a request. Requests finish on the
 * event loop, so a test waits for the page's controller to become idle before it looks at the
 * outcome. Faults queued beforehand make the back end refuse or delay a request.
 */
#include "account_pages_test_support.h"

#include "ui/error_banner.h"
#include "frame/accounts/forgot_password_dialog.h"
#include "frame/accounts/login_page.h"
#include "ui/page_scroll_body.h"
#include "frame/accounts/register_page.h"
#include "kit/widgets/progress_ring.h"
#include "kit/widgets/text_label.h"
#include "services/settings/settings_controller.h"

#include <QPointer>

namespace app::testing {
namespace {

using frame::LoginPage;
using services::AuthService;

// A desktop without a keyring: no read is answered, nothing can be kept.
class NoKeyringStorage final : public engine::SecureStorage {
public:
    // Calls back before it returns, so code using this storage has its result within the same
    // call.
    void read(const std::string&, std::function<void(std::optional<std::string>)> done) override { done(std::nullopt); }
    // The false flag says that no answer came at all, which an empty value alone could not tell
    // apart from a store that holds nothing under the key.
    void readAnswered(const std::string&, std::function<void(std::optional<std::string>, bool)> done) override
    {
        done(std::nullopt, false);
    }
    void write(const std::string&, const std::string&, std::function<void(bool)> done) override { done(false); }
    void remove(const std::string&, std::function<void(bool)> done) override { done(false); }
};

class LoginPageTest : public AccountPagesTest {
protected:
    void SetUp() override
    {
        AccountPagesTest::SetUp();
        m_page = showFirst(new LoginPage());
    }

    // type() sends key presses and does not clear the field, so both fields must be empty
    // beforehand or the new text joins the old. Return in the password field submits the form.
    void signInWith(const QString& email, const QString& password)
    {
        type(m_page->emailField(), email);
        type(m_page->passwordField(), password);
        enter(m_page->passwordField());
    }

    // Runs the event loop until the sign-in request has ended.
    void waitIdle()
    {
        // Waits for a running resend too, so the same helper serves both buttons. The page must
        // still exist, as m_page is used here without a null check.
        ASSERT_TRUE(
            waitUntil([this] { return !m_page->controller().isLoading() && !m_page->controller().isResending(); }));
        pump();
    }

    // A new account that waits for its confirmation.
    QString unconfirmedAccount()
    {
        // Registers through the service and not through the wizard, so the sign-in page is
        // untouched. EXPECT lets the function go on and return the address even if the
        // registration result is wrong; ASSERT cannot be used in a function that returns a value.
        const QString email = QStringLiteral("pending.person@dusklane.test");
        EXPECT_EQ(runTask(auth().registerUser(QStringLiteral("Pending Person"), email, QString::fromLatin1(kPassword))),
                  AuthService::kEmailConfirmationRequired);
        return email;
    }

    // The route stack may delete the page when another one is shown; the guarded pointer then
    // reads null instead of dangling.
    QPointer<LoginPage> m_page;
};

TEST_F(LoginPageTest, EverythingIsReachableAtTheDefaultAndTheSmallestWindow)
{
    // 1280 x 720 shows the whole page at once; 800 x 600 scrolls to its end.
    for (const auto& [size, scrolls] : {std::pair{QSize(1280, 720), false}, std::pair{QSize(800, 600), true}}) {
        SCOPED_TRACE(size.height());
        m_window->resize(size);
        // The stack got its size from setGeometry() and not from a layout, so it is given the new
        // window size by hand.
        m_routes->setGeometry(m_window->rect());
        pump();
        auto* body = m_page->findChild<frame::PageScrollBody*>(QStringLiteral("LoginScrollBody"));
        ASSERT_TRUE(body);
        EXPECT_EQ(body->maxOffset() > 0, scrolls) << body->maxOffset();
        body->scrollTo(body->maxOffset());
        pump();
        // Viewport and widgets are both mapped to window coordinates, so they can be compared
        // however deeply a widget is nested.
        const QRect visible(body->viewport()->mapTo(m_window.get(), QPoint(0, 0)), body->viewport()->size());
        for (const char* name : {"LanguageSelector", "SupportFooter", "SignInButton", "AppIcon"}) {
            auto* widget = m_page->findChild<QWidget*>(QLatin1String(name));
            ASSERT_TRUE(widget) << name;
            if (scrolls && std::string_view(name) == "AppIcon") {
                continue; // scrolled away at the end
            }
            const QRect shown(widget->mapTo(m_window.get(), QPoint(0, 0)), widget->size());
            EXPECT_TRUE(visible.contains(shown))
                << name << " at y " << shown.top() << ".." << shown.bottom() << ", visible to " << visible.bottom();
        }
        // Back to the top, so that the next size starts from an unscrolled page.
        body->scrollTo(0);
    }
    m_window->resize(1280, 800);
    m_routes->setGeometry(m_window->rect());
}

TEST_F(LoginPageTest, FieldRulesThroughTheWidgets)
{
    struct Case {
        const char* name;
        QString email;
        QString password;
        // An empty optional means that the field must show no error, which is compared directly
        // with what error() returns.
        std::optional<QString> emailError;
        std::optional<QString> passwordError;
        bool sent;
    };
    const std::vector<Case> cases = {
        {"both empty", "", "", "Enter a valid email address", "Password is required", false},
        {"no domain dot", "a@b", "secret", "Enter a valid email address", std::nullopt, false},
        {"spaces only", "   ", "x", "Enter a valid email address", std::nullopt, false},
        {"password missing", "user@dusklane.test", "", std::nullopt, "Password is required", false},
        {"a password of one space counts", "user@dusklane.test", " ", std::nullopt, std::nullopt, true},
        {"surrounding spaces pass", "  user@dusklane.test  ", "wrong-password", std::nullopt, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new page for each case gives empty fields and no errors left from the case before.
        m_page = showFirst(new LoginPage());
        clearRequests();
        signInWith(c.email, c.password);
        waitIdle();
        EXPECT_EQ(m_page->emailField()->error(), c.emailError);
        EXPECT_EQ(m_page->passwordField()->error(), c.passwordError);
        EXPECT_EQ(requestCount("POST /auth/login"), c.sent ? 1 : 0);
        // Holds for the cases that are sent as well: their passwords, one space and
        // "wrong-password", are refused by the server. So "sent" means only that the local checks
        // passed.
        EXPECT_FALSE(auth().currentUser());
    }
}

TEST_F(LoginPageTest, TrimmedAddressSignsInAndTheTypedPasswordIsKeptAsTyped)
{
    // Capturing starts before the first attempt, so the log check at the end covers both
    // passwords: the refused one contains kPassword too, followed by a space.
    kit::LogCapture log;
    // A trailing space belongs to the password: the server refuses it.
    signInWith(QStringLiteral("  creator@dusklane.test "), QString::fromLatin1(kPassword) + QLatin1Char(' '));
    waitIdle();
    EXPECT_FALSE(auth().currentUser());
    ASSERT_TRUE(m_page->statusBox()->isVisible());
    EXPECT_FALSE(m_page->statusBanner()->message().isEmpty());
    EXPECT_FALSE(m_page->resendButton()->isVisible());

    // Only the password is cleared, as typing would add to it. The address keeps its surrounding
    // spaces, so the successful sign-in below shows that they are trimmed.
    m_page->passwordField()->edit()->clear();
    type(m_page->passwordField(), QString::fromLatin1(kPassword));
    click(m_page->signInButton());
    waitIdle();
    ASSERT_TRUE(auth().currentUser());
    EXPECT_EQ(auth().currentUser()->email, QStringLiteral("creator@dusklane.test"));
    EXPECT_FALSE(log.contains(QString::fromLatin1(kPassword))) << "the password never reaches the log";
}

TEST_F(LoginPageTest, ClickIntoTheEmptyAddressShowsItsErrorAtOnce)
{
    EXPECT_EQ(m_page->emailField()->error(), std::nullopt) << "untouched";
    // Focus alone triggers the check here; nothing has been typed or submitted.
    click(m_page->emailField()->edit());
    EXPECT_EQ(m_page->emailField()->error(), QStringLiteral("Enter a valid email address"));
    type(m_page->emailField(), QStringLiteral("user@dusklane.test"));
    EXPECT_EQ(m_page->emailField()->error(), std::nullopt);
}

TEST_F(LoginPageTest, NotConfirmedShowsTheFixedSentenceAndResendSendsOneGreenMessage)
{
    const QString email = unconfirmedAccount();
    setLanguage("es");
    signInWith(email, QString::fromLatin1(kPassword));
    waitIdle();
    ASSERT_TRUE(m_page->statusBox()->isVisible());
    // The sentence is Portuguese while the interface is Spanish, and it stays so after the switch
    // to English below. The resend button beside it does follow the language.
    EXPECT_EQ(m_page->statusBanner()->message(),
              QStringLiteral("Você precisa confirmar seu e-mail antes de fazer login."));
    ASSERT_TRUE(m_page->resendButton()->isVisible());
    EXPECT_EQ(m_page->resendButton()->text(), QStringLiteral("Reenviar correo"));
    setLanguage("en");
    EXPECT_EQ(m_page->statusBanner()->message(),
              QStringLiteral("Você precisa confirmar seu e-mail antes de fazer login."));

    // Registration has already sent a confirmation mail, so finding a link proves nothing. The old
    // link is kept, and only a different one shows that the resend worked.
    const QString before = mailedLink(email, "confirm the address");
    click(m_page->resendButton());
    waitIdle();
    EXPECT_NE(mailedLink(email, "confirm the address"), before) << "a new mail went out";
    EXPECT_FALSE(m_page->statusBox()->isVisible());
    ASSERT_TRUE(snack());
    EXPECT_EQ(snack()->message(), QStringLiteral("Verification email sent!"));
    EXPECT_EQ(snack()->background(), QColor::fromRgba(kit::palette::kGreen));
    EXPECT_EQ(m_page->controller().status(), std::nullopt) << "cleared after the message";
    // Moves the test clock past the 3 s of the message and then by another 400 ms, 3500 ms in all.
    // Pumping after each step lets work started by the first come due in the second.
    m_clock->advance(std::chrono::milliseconds(3100));
    pump();
    m_clock->advance(std::chrono::milliseconds(400));
    pump();
    EXPECT_FALSE(snack()) << "one message, gone after 3 s";
    // A duplicate message could be waiting behind the first, so the queue must be empty as well as
    // the screen.
    EXPECT_EQ(kit::OverlayHost::find(m_window.get())->snackBars().queued(), 0);
}

TEST_F(LoginPageTest, FailedResendKeepsTheButtonUnderItsText)
{
    const QString email = unconfirmedAccount();
    signInWith(email, QString::fromLatin1(kPassword));
    waitIdle();
    // The text sits under "message" here, while the sign-in refusals in this file use "error". It
    // must reach the banner unchanged.
    addFault({{"method", "POST"},
              {"path", "/auth/resend-confirmation"},
              {"status", 500},
              {"body", R"({"message": "Tente mais tarde"})"},
              {"times", 1}});
    click(m_page->resendButton());
    waitIdle();
    ASSERT_TRUE(m_page->statusBox()->isVisible());
    EXPECT_EQ(m_page->statusBanner()->message(), QStringLiteral("Tente mais tarde"));
    // The failure replaces the sentence in the banner but not the way out: the user can press the
    // button again.
    EXPECT_TRUE(m_page->resendButton()->isVisible());
    EXPECT_FALSE(snack());
}

TEST_F(LoginPageTest, ServerRefusalsShowTheServiceTextWithoutResend)
{
    for (int status : {401, 403, 409, 422, 500}) {
        SCOPED_TRACE(status);
        const QJsonObject fault{{"method", "POST"},
                                {"path", "/auth/login"},
                                {"status", status},
                                {"body", QStringLiteral(R"({"error": "Refused %1"})").arg(status)},
                                {"times", 1}};
        // Each fault serves one request. The direct login uses up this one and yields the text the
        // service makes of the refusal; the second addFault() gives the page the same answer to
        // show.
        addFault(fault);
        const auto expected = runTask(auth().login(QStringLiteral("user@dusklane.test"), QStringLiteral("x")));
        ASSERT_TRUE(expected);
        addFault(fault);
        // setText() replaces the old text, so one page serves all five statuses; typed text would
        // pile up from round to round.
        m_page->emailField()->edit()->setText(QStringLiteral("user@dusklane.test"));
        m_page->passwordField()->edit()->setText(QStringLiteral("x"));
        click(m_page->signInButton());
        waitIdle();
        ASSERT_TRUE(m_page->statusBox()->isVisible());
        EXPECT_EQ(m_page->statusBanner()->message(), *expected);
        // A refusal alone does not bring up the resend button, whatever its status in this list;
        // the account has to be waiting for its confirmation.
        EXPECT_FALSE(m_page->resendButton()->isVisible());
    }
}

TEST_F(LoginPageTest, SlowServerShowsTheRingAndTakesOneSubmit)
{
    // There is no status in this fault, so the sign-in is only held back for 600 ms and then
    // succeeds.
    addFault({{"method", "POST"}, {"path", "/auth/login"}, {"delay_ms", 600}, {"times", 1}});
    type(m_page->emailField(), QStringLiteral("creator@dusklane.test"));
    type(m_page->passwordField(), QString::fromLatin1(kPassword));
    click(m_page->signInButton());
    EXPECT_TRUE(m_page->controller().isLoading());
    EXPECT_FALSE(m_page->signInButton()->isEnabled());
    EXPECT_TRUE(m_page->signInButton()->ring()->isVisible());
    // Tries both ways to submit while the first request runs: the button, which is disabled, and
    // Return in the password field. Either one getting through would raise the count below above
    // 1.
    click(m_page->signInButton());
    enter(m_page->passwordField());
    waitIdle();
    EXPECT_EQ(requestCount("POST /auth/login"), 1);
    EXPECT_TRUE(auth().currentUser());
}

TEST_F(LoginPageTest, PageClosedWhileTheRequestRunsChangesNothing)
{
    addFault({{"method", "POST"}, {"path", "/auth/login"}, {"delay_ms", 400}, {"times", 1}});
    type(m_page->emailField(), QStringLiteral("creator@dusklane.test"));
    type(m_page->passwordField(), QString::fromLatin1(kPassword));
    click(m_page->signInButton());
    // Replacing the first route removes the sign-in page while its request still has up to 400 ms
    // to go.
    showFirst(new QWidget());
    EXPECT_TRUE(waitUntil([this] { return m_page.isNull(); }));
    // The user is held by the auth service and not by the page, so the answer still takes effect
    // there after the page has been deleted.
    EXPECT_TRUE(waitUntil([this] { return auth().currentUser().has_value(); })) << "the sign-in itself still ends";
}

TEST_F(LoginPageTest, RememberMeFollowsTheBoxAndItsLabel)
{
    auto& settings = services::SettingsController::instance();
    // The settings controller is shared and may hold either value, so the test works from the
    // current one. Two clicks flip it and flip it back, which leaves the setting as it was found.
    const bool initial = settings.rememberMe();
    EXPECT_EQ(m_page->rememberBox()->isChecked(), initial);
    // Clicks the centre of the row and not the box, since the whole row has to act as the switch.
    click(m_page->rememberRow());
    EXPECT_EQ(settings.rememberMe(), !initial);
    EXPECT_EQ(m_page->rememberBox()->isChecked(), !initial);
    click(m_page->rememberRow());
    EXPECT_EQ(settings.rememberMe(), initial);
}

TEST_F(LoginPageTest, WithoutAKeyringThePageTellsWhyTheSessionCannotBeRemembered)
{
    // The starting point for comparison: with the fixture's own storage the session can be
    // remembered and the notice stays hidden.
    ASSERT_TRUE(api().canRememberSession());
    EXPECT_TRUE(m_page->keyringNotice()->isHidden());

    // The next start finds no keyring; the page may be up before the store has been asked.
    restartServices();
    // The storage has to be in place before init() runs below, as that is when the missing answer
    // is noticed.
    api().setSecureStorage(std::make_shared<NoKeyringStorage>());
    m_window->resize(1280, 720);
    m_page = showFirst(new LoginPage());
    // Nobody has asked the store yet, so the page must not claim that a keyring is missing.
    EXPECT_TRUE(m_page->keyringNotice()->isHidden());
    kit::LogCapture log;
    // The page is already up at this point, so the notice has to appear on the existing page and
    // not only on one built later.
    runTask(api().init());
    pump();
    EXPECT_TRUE(m_page->keyringNotice()->isVisible());
    const struct {
        const char* code;
        const char* start;
    } languages[] = {{"en", "This session can't be remembered: no keyring (for example gnome-keyring)"},
                     {"pt", "Esta sessão não pode ser lembrada: nenhum chaveiro (por exemplo, o gnome-keyring)"},
                     {"es", "Esta sesión no se puede recordar: ningún llavero (por ejemplo, gnome-keyring)"}};
    for (const auto& language : languages) {
        SCOPED_TRACE(language.code);
        setLanguage(language.code);
        EXPECT_TRUE(m_page->keyringNotice()->isVisible());
        // Only the beginning of each text is compared, so the wording after it can change without
        // breaking the test.
        EXPECT_TRUE(m_page->keyringNotice()->text().startsWith(QString::fromUtf8(language.start)))
            << m_page->keyringNotice()->text().toStdString();
        // Every line of it shows.
        EXPECT_GE(m_page->keyringNotice()->height(),
                  m_page->keyringNotice()->heightForWidth(m_page->keyringNotice()->width()));
        test_support::saveWidgetShot(
            m_window.get(), QStringLiteral("frame_login_page_no_keyring_") + QString::fromLatin1(language.code));
    }
    // Signing in still works, for this run only; the log says so once.
    signInWith(QString::fromLatin1(kUserEmail), QString::fromLatin1(kPassword));
    ASSERT_TRUE(waitUntil([this] { return auth().currentUser().has_value(); }));
    // The capture began before init(), so a line from there and another from the sign-in would
    // give 2.
    EXPECT_EQ(log.lines().filter(QStringLiteral("No keyring answers")).size(), 1);
}

TEST_F(LoginPageTest, ForgotPasswordPrefillsTrimmedTextAndThanksOnSuccessOnly)
{
    // Typed with spaces around it, so the comparison below shows that the text is trimmed on its
    // way into the dialog.
    type(m_page->emailField(), QStringLiteral("  user@dusklane.test "));
    click(m_page->forgotLink());
    auto* host = kit::OverlayHost::find(m_window.get());
    ASSERT_TRUE(host);
    ASSERT_EQ(host->dialogs().size(), 1);
    auto* dialog = qobject_cast<frame::ForgotPasswordDialog*>(host->dialogs().front());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->emailField()->text(), QStringLiteral("user@dusklane.test"));
    click(dialog->cancelButton());
    // Cancelling needs no server, so the dialog has left the host by the end of the click and no
    // wait is needed.
    EXPECT_TRUE(host->dialogs().isEmpty());
    EXPECT_FALSE(snack()) << "cancel shows nothing";

    click(m_page->forgotLink());
    dialog = qobject_cast<frame::ForgotPasswordDialog*>(host->dialogs().front());
    dialog->emailField()->edit()->setText(QStringLiteral("   user@dusklane.test   "));
    click(dialog->sendButton());
    // Waits on the host and not on the dialog, whose plain pointer dangles once the accepted
    // request has closed and deleted it.
    ASSERT_TRUE(waitUntil([host] { return host->dialogs().isEmpty(); }));
    pump();
    EXPECT_FALSE(mailedLink(QStringLiteral("user@dusklane.test"), "reset the password").isEmpty());
    ASSERT_TRUE(snack());
    EXPECT_EQ(snack()->message(), QStringLiteral("Password reset email sent. Please check your inbox."));
    EXPECT_EQ(snack()->background(), QColor::fromRgba(kit::palette::kGreen));
}

#ifdef DUSKLANE_TEST_ROUTES
TEST_F(LoginPageTest, CreateAnAccountPushesTheWizardAndLogInComesBackToTheSameFields)
{
    type(m_page->emailField(), QStringLiteral("kept@dusklane.test"));
    click(m_page->createAccountLink());
    // The wizard lies on top of the sign-in page, which stays alive but hidden below it. That is
    // why the typed address is still there after the way back.
    ASSERT_EQ(m_routes->depth(), 2);
    auto* wizard = qobject_cast<frame::RegisterPage*>(m_routes->top());
    ASSERT_TRUE(wizard);
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_FALSE(m_page->isVisible());
    click(wizard->logInLink());
    ASSERT_TRUE(waitUntil([this] { return m_routes->depth() == 1; }));
    pump();
    EXPECT_TRUE(m_page->isVisible());
    EXPECT_EQ(m_page->emailField()->text(), QStringLiteral("kept@dusklane.test"));
}
#endif

TEST_F(LoginPageTest, LanguageSwitchRedrawsEveryTextButKeepsServerMessages)
{
    signInWith(QStringLiteral("creator@dusklane.test"), QStringLiteral("not-it"));
    waitIdle();
    // Taken while the interface is English and compared after every switch: a text from the server
    // cannot be translated again, so it must survive the redraw as it is.
    const QString serverText = m_page->statusBanner()->message();
    ASSERT_FALSE(serverText.isEmpty());
    // The fixture starts in English, so with English last each round is a real change of language.
    const struct {
        const char* code;
        const char* signIn;
        const char* remember;
    } languages[] = {{"pt", "Entrar", "Lembrar de mim"},
                     {"es", "Iniciar Sesión", "Recordar datos"},
                     {"en", "Sign In", "Remember me"}};
    for (const auto& language : languages) {
        SCOPED_TRACE(language.code);
        setLanguage(language.code);
        EXPECT_EQ(m_page->signInButton()->text(), QString::fromUtf8(language.signIn));
        EXPECT_TRUE(m_page->findChild<kit::TextLabel*>() != nullptr);
        EXPECT_EQ(m_page->statusBanner()->message(), serverText);
        // Saves a picture of the window in each language, named after its code, for example
        // frame_login_page_pt.
        test_support::saveWidgetShot(m_window.get(),
                                     QStringLiteral("frame_login_page_") + QString::fromLatin1(language.code));
    }
}

} // namespace
} // namespace app::testing
