/*
 * Drives the four-step registration wizard through its widgets against a test server, checking
 * what the user sees, which requests go out and which mails arrive. The fixture opens the wizard
 * from the sign-in page, so a closed wizard shows as route depth 1. Tests type into fields, move
 * on with Enter or a click, and read the step from the page's controller. Submitting is
 * asynchronous, so a helper waits for the controller to fall idle before results are read.
 * One-shot faults queued beforehand make the server refuse, answer late or give a chosen reply.
 */
#include "account_pages_test_support.h"

#include "ui/error_banner.h"
#include "frame/accounts/login_page.h"
#include "frame/accounts/register_page.h"
#include "frame/accounts/register_wizard_parts.h"
#include "kit/widgets/progress_ring.h"
#include "kit/widgets/text_label.h"

#include <QPointer>
#include <QUrl>

namespace app::testing {
namespace {

using frame::AccountField;
using frame::RegisterPage;
using services::AuthService;

constexpr char kNewEmail[] = "new.person@dusklane.test";
// Meets the three password rules: 12 characters, the capitals S and L, and the hyphen as special
// character.
constexpr char kGoodPassword[] = "Sunset-Lane9";

// The wizard pushed over the sign-in page, as the "Create an Account" link does.
class RegisterPageTest : public AccountPagesTest {
protected:
    // The sign-in page must be in place before openWizard() clicks the link on it. If openWizard()
    // fails its assertion, GoogleTest skips the test body, so no test starts with a null m_page.
    void SetUp() override
    {
        AccountPagesTest::SetUp();
        m_login = showFirst(new frame::LoginPage());
        openWizard();
    }

    void openWizard()
    {
        click(m_login->createAccountLink());
        m_page = qobject_cast<RegisterPage*>(m_routes->top());
        ASSERT_TRUE(m_page);
        pump();
    }

    static void retype(AccountField* field, const QString& text)
    {
        field->edit()->clear();
        type(field, text);
    }

    // Steps count from 0: name 0, email 1, password 2, review 3. The progress label counts from 1,
    // so step 0 reads "Passo 1 de 4".
    [[nodiscard]] int step() const { return m_page->controller().step(); }

    // Fills the first three steps with valid values and reaches the review.
    void reachReview(const QString& name = QStringLiteral("  Nova Pessoa "),
                     const QString& email = QString::fromLatin1(kNewEmail))
    {
        // The default name has outer spaces, which the review shows trimmed while the field keeps
        // them. Each assertion stops the helper before it types into the fields of a step it has
        // not reached.
        type(m_page->nameField(), name);
        enter(m_page->nameField());
        ASSERT_EQ(step(), 1);
        type(m_page->emailField(), email);
        type(m_page->confirmEmailField(), email);
        enter(m_page->confirmEmailField());
        ASSERT_EQ(step(), 2);
        type(m_page->passwordField(), QString::fromLatin1(kGoodPassword));
        type(m_page->confirmPasswordField(), QString::fromLatin1(kGoodPassword));
        enter(m_page->confirmPasswordField());
        ASSERT_EQ(step(), 3);
    }

    void waitIdle()
    {
        ASSERT_TRUE(waitUntil([this] {
            // The null check comes first because closing the wizard deletes the page, and the
            // controller is reached through it. isLoading() covers the registration, isResending()
            // the repeated confirmation mail.
            return m_page.isNull() || (!m_page->controller().isLoading() && !m_page->controller().isResending());
        }));
        pump();
    }

    static std::string pathOf(const QString& link)
    {
        // Drops scheme and host to leave what control() asks for: path /a with query b=%20 gives
        // "/a?b=%20". The query stays encoded, so escapes go to the server as they stood in the
        // mail.
        const QUrl url(link);
        return (url.path() + QLatin1Char('?') + url.query(QUrl::FullyEncoded)).toStdString();
    }

    QPointer<frame::LoginPage> m_login;
    QPointer<RegisterPage> m_page;
};

TEST_F(RegisterPageTest, NameStepNeedsAVisibleCharacterAndFocusesItsField)
{
    EXPECT_EQ(m_window->focusWidget(), m_page->nameField()->edit());
    EXPECT_EQ(m_page->progress()->stepLabel()->text(), QStringLiteral("Passo 1 de 4"));
    EXPECT_FALSE(m_page->backButton()->isVisible()) << "no Back on the first step";
    for (const char* name : {"", "   ", "\t"}) {
        SCOPED_TRACE(name);
        retype(m_page->nameField(), QString::fromLatin1(name));
        enter(m_page->nameField());
        EXPECT_EQ(step(), 0);
        EXPECT_FALSE(m_page->continueButton()->isEnabled());
        EXPECT_DOUBLE_EQ(m_page->continueButton()->drawnOpacity(), 0.5);
        click(m_page->continueButton());
        EXPECT_EQ(step(), 0);
    }
    retype(m_page->nameField(), QStringLiteral(" A"));
    EXPECT_TRUE(m_page->continueButton()->isEnabled());
    EXPECT_DOUBLE_EQ(m_page->continueButton()->drawnOpacity(), 1.0);
    enter(m_page->nameField());
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(m_window->focusWidget(), m_page->emailField()->edit()) << "the step's first field takes the focus";
}

TEST_F(RegisterPageTest, EmailStepRulesThroughTheWidgets)
{
    type(m_page->nameField(), QStringLiteral("Ana"));
    enter(m_page->nameField());
    ASSERT_EQ(step(), 1);
    EXPECT_EQ(m_page->emailField()->error(), std::nullopt) << "untouched";
    EXPECT_EQ(m_page->confirmEmailField()->mark(), AccountField::Mark::None);

    // The address error and the confirmation's mark are judged separately: an address without a
    // top-level domain, typed twice, gives an error on the first field and still a Match mark on
    // the second.
    struct Case {
        const char* name;
        QString email;
        QString confirm;
        bool valid;
        std::optional<QString> emailError;
        AccountField::Mark mark;
        std::optional<QString> confirmError;
    };
    const QString invalid = QStringLiteral("Enter a valid email address");
    const QString mismatch = QStringLiteral("Emails do not match");
    // Only the first row is valid: case and outer spaces are ignored, so its two spellings count
    // as one address. In the last row the confirmation was already touched by earlier rows, so the
    // missing mark and error come from the field being empty, not from it being untouched.
    const std::vector<Case> cases = {
        {"case and spaces differ only", "Ana@Dusklane.test", "  ana@dusklane.TEST ", true, std::nullopt,
         AccountField::Mark::Match, std::nullopt},
        {"no top-level domain", "ana@dusklane", "ana@dusklane", false, invalid, AccountField::Mark::Match,
         std::nullopt},
        {"no at sign", "ana.dusklane.test", "ana.dusklane.test", false, invalid, AccountField::Mark::Match,
         std::nullopt},
        {"different address", "ana@dusklane.test", "ana@dusklane.tes", false, std::nullopt,
         AccountField::Mark::Mismatch, mismatch},
        {"empty confirmation is not judged", "ana@dusklane.test", "", false, std::nullopt, AccountField::Mark::None,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        retype(m_page->emailField(), c.email);
        retype(m_page->confirmEmailField(), c.confirm);
        EXPECT_EQ(m_page->emailField()->error(), c.emailError);
        EXPECT_EQ(m_page->confirmEmailField()->mark(), c.mark);
        EXPECT_EQ(m_page->confirmEmailField()->error(), c.confirmError);
        EXPECT_EQ(m_page->continueButton()->isEnabled(), c.valid);
        enter(m_page->confirmEmailField());
        EXPECT_EQ(step(), c.valid ? 2 : 1) << "Enter moves on only when the step is valid";
        // Returns to step 1, where the next row expects to start typing.
        if (step() == 2) {
            click(m_page->backButton());
            ASSERT_EQ(step(), 1);
        }
    }
}

// Rule index 0 is the length, 1 the uppercase letter and 2 the special character, in the list and
// in the table.
TEST_F(RegisterPageTest, PasswordRulesOnATableThroughTheWidgets)
{
    type(m_page->nameField(), QStringLiteral("Ana"));
    enter(m_page->nameField());
    type(m_page->emailField(), QString::fromLatin1(kNewEmail));
    type(m_page->confirmEmailField(), QString::fromLatin1(kNewEmail));
    enter(m_page->confirmEmailField());
    ASSERT_EQ(step(), 2);
    EXPECT_FALSE(m_page->ruleList()->isVisible()) << "hidden until the password changes";
    EXPECT_EQ(m_window->focusWidget(), m_page->passwordField()->edit());
    EXPECT_TRUE(m_page->passwordField()->isObscured());

    struct Case {
        QString password;
        QString confirm;
        bool length, upper, special;
        std::optional<QString> confirmError;
    };
    const QString mismatch = QStringLiteral("Passwords do not match");
    // The first row passes everything and the next seven each break one thing. "Ábcdefg!" fails
    // the uppercase rule because Á does not count as a capital here. Space, tilde, apostrophe and
    // backtick are not special characters. "Ab!" has 3 characters and fails on length alone. The
    // last two rows show that the confirmation must match exactly, case included, unlike on the
    // email step.
    std::vector<Case> cases = {
        {"Abcdefg!", "Abcdefg!", true, true, true, std::nullopt},
        {"abcdefg!", "abcdefg!", true, false, true, std::nullopt},
        {QStringLiteral("Ábcdefg!"), QStringLiteral("Ábcdefg!"), true, false, true, std::nullopt},
        {"Abcdefg ", "Abcdefg ", true, true, false, std::nullopt},
        {"Abcdef~'`", "Abcdef~'`", true, true, false, std::nullopt},
        {"Ab!", "Ab!", false, true, true, std::nullopt},
        {"Abcdefg!", "Abcdefg?", true, true, true, mismatch},
        {"Abcdefg!", "abcdefg!", true, true, true, mismatch},
    };
    // "Abcdefg" has 7 characters and a capital, so the appended character brings the length to 8
    // and alone decides the special-character rule.
    for (const QChar special : QStringView(frame::RegisterFormController::kSpecialCharacters)) {
        const QString password = QStringLiteral("Abcdefg") + special;
        cases.push_back({password, password, true, true, true, std::nullopt});
    }
    // 8 fixed rows plus 29 special characters make 37. Adding or removing a character in the
    // controller's list fails here until the count follows.
    ASSERT_EQ(cases.size(), 8u + 29u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password.toStdString() + " / " + c.confirm.toStdString());
        retype(m_page->passwordField(), c.password);
        retype(m_page->confirmPasswordField(), c.confirm);
        enter(m_page->confirmPasswordField());
        ASSERT_TRUE(m_page->ruleList() != nullptr);
        // The rule list keeps its state after the step changes, so it can be read even when Enter
        // has moved on.
        EXPECT_EQ(m_page->ruleList()->isMet(0), c.length);
        EXPECT_EQ(m_page->ruleList()->isMet(1), c.upper);
        EXPECT_EQ(m_page->ruleList()->isMet(2), c.special);
        const bool valid = c.length && c.upper && c.special && !c.confirmError;
        if (step() == 2) {
            EXPECT_FALSE(valid) << "a valid step moves on with Enter";
            EXPECT_EQ(m_page->confirmPasswordField()->error(), c.confirmError);
            EXPECT_TRUE(m_page->ruleList()->isVisible());
        } else {
            EXPECT_TRUE(valid);
            EXPECT_EQ(step(), 3);
            // The review has no navigation row, so the way back to the passwords runs through the
            // email step: Edit leads to step 1, and Enter on the still valid addresses to step 2.
            m_page->review()->editEmailLink()->click();
            pump();
            ASSERT_EQ(step(), 1);
            enter(m_page->confirmEmailField());
            ASSERT_EQ(step(), 2);
        }
    }
    EXPECT_EQ(m_page->ruleList()->ruleLabels().value(1)->text(),
              QStringLiteral("Must contain at least one uppercase letter"));
}

TEST_F(RegisterPageTest, BackAndEditKeepTextsAndTouchedFlagsAndTheStepLineIsPortuguese)
{
    reachReview();
    EXPECT_EQ(m_page->review()->nameValue()->text(), QStringLiteral("Nova Pessoa"));
    EXPECT_EQ(m_page->review()->emailValue()->text(), QString::fromLatin1(kNewEmail));
    EXPECT_FALSE(m_page->navigationRow()->isVisible()) << "the review has no navigation row";
    m_page->review()->editEmailLink()->click();
    pump();
    EXPECT_EQ(step(), 1);
    EXPECT_FALSE(m_page->controller().forward()) << "Edit slides backwards";
    EXPECT_EQ(m_page->emailField()->text(), QString::fromLatin1(kNewEmail));
    EXPECT_EQ(m_page->confirmEmailField()->mark(), AccountField::Mark::Match) << "the touched flag stayed";
    click(m_page->continueButton());
    EXPECT_EQ(step(), 2);
    // On the first visit the list was hidden until the password changed; that change is
    // remembered, so it shows at once.
    EXPECT_TRUE(m_page->ruleList()->isVisible());
    EXPECT_EQ(m_page->passwordField()->text(), QString::fromLatin1(kGoodPassword));
    click(m_page->backButton());
    click(m_page->backButton());
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(m_page->nameField()->text(), QStringLiteral("  Nova Pessoa "));

    const struct {
        const char* code;
        const char* title;
    } languages[] = {{"pt", "Seu nome"}, {"es", "Tu nombre"}, {"en", "Your name"}};
    // The title follows the language while the step line stays Portuguese. English comes last, so
    // the switch back to it is covered too.
    for (const auto& language : languages) {
        SCOPED_TRACE(language.code);
        setLanguage(language.code);
        EXPECT_EQ(m_page->progress()->titleLabel()->text(), QString::fromUtf8(language.title));
        EXPECT_EQ(m_page->progress()->stepLabel()->text(), QStringLiteral("Passo 1 de 4"));
    }
}

TEST_F(RegisterPageTest, CreateAccountWithoutTheTermsSendsNothingThenConfirmationShowsTheVerifyPanel)
{
    reachReview();
    // Clears the record so that the count of 0 below speaks for this click: the missing agreement
    // is caught before a request is made.
    clearRequests();
    click(m_page->createButton());
    ASSERT_TRUE(m_page->reviewBanner()->isVisible());
    EXPECT_EQ(m_page->reviewBanner()->message(), QStringLiteral("You must agree to the terms"));
    EXPECT_EQ(requestCount("POST /auth/register"), 0);

    click(m_page->termsRow());
    EXPECT_TRUE(m_page->termsBox()->isChecked());
    click(m_page->termsLink());
    EXPECT_TRUE(m_page->controller().agreedToTerms()) << "the link does not flip the box";
    ASSERT_TRUE(waitUntil([this] { return !m_opener->opened.empty(); }));
    EXPECT_TRUE(m_opener->opened.back().endsWith(QStringLiteral("/legal/app-terms-of-use/terms.html")));

    click(m_page->createButton());
    waitIdle();
    EXPECT_EQ(requestCount("POST /auth/register"), 1);
    EXPECT_FALSE(m_page->wizardCard()->isVisible());
    ASSERT_TRUE(m_page->verifyPanel()->isVisible());
    EXPECT_EQ(m_page->verifyPanel()->titleLabel()->text(), QStringLiteral("Verify your email"));
    EXPECT_FALSE(mailedLink(QString::fromLatin1(kNewEmail), "confirm the address").isEmpty());
}

// The expected text for each fault comes from a direct call to the auth service under the same
// fault, so the loop checks that the page passes the service's text on unchanged.
TEST_F(RegisterPageTest, ServerRefusalsShowTheirTextOnTheReviewAndKeepTheFields)
{
    reachReview();
    click(m_page->termsRow());
    struct Case {
        int status;
        const char* body;
    };
    const Case cases[] = {
        {401, R"({"error": "Sessão inválida"})"},
        {403, R"({"error": "Cadastro fechado"})"},
        {422, R"({"error": "Nome inválido"})"},
        {500, R"({"message": "Falha interna"})"},
        {500, "not json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        const QJsonObject fault{{"method", "POST"},
                                {"path", "/auth/register"},
                                {"status", c.status},
                                {"body", QString::fromLatin1(c.body)},
                                {"times", 1}};
        // A fault is used up by one request, so it is queued twice per row: once for the direct
        // call and once for the click. Without the second, the click would get the server's normal
        // answer.
        addFault(fault);
        const auto expected = runTask(auth().registerUser(QStringLiteral("x"), QStringLiteral("x@dusklane.test"),
                                                          QString::fromLatin1(kGoodPassword)));
        ASSERT_TRUE(expected);
        addFault(fault);
        click(m_page->createButton());
        waitIdle();
        ASSERT_TRUE(m_page->reviewBanner()->isVisible());
        EXPECT_EQ(m_page->reviewBanner()->message(), *expected);
        EXPECT_EQ(step(), 3);
        EXPECT_TRUE(m_page->wizardCard()->isVisible());
        EXPECT_EQ(m_page->emailField()->text(), QString::fromLatin1(kNewEmail));
    }
    // The address is taken: the server's own sentence (409).
    m_page->review()->editEmailLink()->click();
    pump();
    retype(m_page->emailField(), QString::fromLatin1(kCreatorEmail));
    retype(m_page->confirmEmailField(), QString::fromLatin1(kCreatorEmail));
    enter(m_page->confirmEmailField());
    enter(m_page->confirmPasswordField());
    ASSERT_EQ(step(), 3);
    // The loop sent two requests per row, 10 in all; clearing them makes the count below cover
    // this attempt alone.
    clearRequests();
    click(m_page->createButton());
    waitIdle();
    EXPECT_EQ(requestCount("POST /auth/register"), 1);
    ASSERT_TRUE(m_page->reviewBanner()->isVisible());
    EXPECT_EQ(m_page->reviewBanner()->message(), QStringLiteral("An account with this e-mail address already exists."));
    EXPECT_FALSE(auth().currentUser());
}

TEST_F(RegisterPageTest, SlowServerTakesOneSubmitAndShowsTheRing)
{
    reachReview();
    click(m_page->termsRow());
    clearRequests();
    // With no status or body given, only the timing changes; the registration itself goes through,
    // as the verify panel at the end shows.
    addFault({{"method", "POST"}, {"path", "/auth/register"}, {"delay_ms", 400}, {"times", 1}});
    click(m_page->createButton());
    EXPECT_TRUE(m_page->controller().isLoading());
    EXPECT_FALSE(m_page->createButton()->isEnabled());
    EXPECT_TRUE(m_page->createButton()->ring()->isVisible());
    click(m_page->createButton());
    // Calls the page directly and so gets past the disabled button; the guard against a second
    // submit must also hold behind it.
    m_page->submit();
    waitIdle();
    EXPECT_EQ(requestCount("POST /auth/register"), 1);
    EXPECT_TRUE(m_page->verifyPanel()->isVisible());
}

TEST_F(RegisterPageTest, ClosingTheWizardWhileTheRequestRunsChangesNothing)
{
    reachReview();
    click(m_page->termsRow());
    addFault({{"method", "POST"}, {"path", "/auth/register"}, {"delay_ms", 300}, {"times", 1}});
    click(m_page->createButton());
    ASSERT_TRUE(m_page->controller().isLoading());
    click(m_page->logInLink());
    EXPECT_TRUE(waitUntil([this] { return m_page.isNull(); }));
    // Closing the page does not stop the request. The server still records it and sends the mail,
    // so there is a late answer for finishPendingRequests() to let in.
    EXPECT_TRUE(waitUntil([this] { return requestCount("POST /auth/register") == 1; }));
    // Let the answer arrive at the controller that is gone.
    EXPECT_TRUE(
        waitUntil([this] { return !mailedLink(QString::fromLatin1(kNewEmail), "confirm the address").isEmpty(); }));
    finishPendingRequests();
    EXPECT_EQ(m_routes->depth(), 1);
    EXPECT_TRUE(m_login->isVisible());
}

TEST_F(RegisterPageTest, VerifyPanelResendsWithOneGreenMessageAndAFailureShowsNothing)
{
    reachReview();
    click(m_page->termsRow());
    click(m_page->createButton());
    waitIdle();
    ASSERT_TRUE(m_page->verifyPanel()->isVisible());

    addFault({{"method", "POST"},
              {"path", "/auth/resend-confirmation"},
              {"status", 500},
              {"body", R"({"message": "Tente mais tarde"})"},
              {"times", 1}});
    click(m_page->verifyPanel()->resendButton());
    waitIdle();
    EXPECT_FALSE(snack()) << "a failed resend shows nothing";
    EXPECT_TRUE(m_page->verifyPanel()->isVisible());

    // Taken before the second resend, so that a different link afterwards proves that a new mail
    // arrived.
    const QString before = mailedLink(QString::fromLatin1(kNewEmail), "confirm the address");
    addFault({{"method", "POST"}, {"path", "/auth/resend-confirmation"}, {"delay_ms", 300}, {"times", 1}});
    click(m_page->verifyPanel()->resendButton());
    EXPECT_FALSE(m_page->verifyPanel()->resendButton()->isEnabled());
    EXPECT_TRUE(m_page->verifyPanel()->resendButton()->isBusy());
    waitIdle();
    EXPECT_NE(mailedLink(QString::fromLatin1(kNewEmail), "confirm the address"), before);
    ASSERT_TRUE(snack());
    EXPECT_EQ(snack()->message(), QStringLiteral("Verification email sent!"));
    EXPECT_EQ(snack()->background(), QColor::fromRgba(kit::palette::kGreen));
    EXPECT_EQ(m_page->controller().status(), std::nullopt);
    // 3500 ms and 500 ms move the test clock by 4000 ms in all, after which the bar must be gone.
    // A second message would then be showing or queued, so both are checked.
    m_clock->advance(std::chrono::milliseconds(3500));
    pump();
    m_clock->advance(std::chrono::milliseconds(500));
    pump();
    EXPECT_FALSE(snack());
    EXPECT_EQ(kit::OverlayHost::find(m_window.get())->snackBars().queued(), 0) << "one message only";

    click(m_page->verifyPanel()->backButton());
    ASSERT_TRUE(waitUntil([this] { return m_routes->depth() == 1; }));
}

TEST_F(RegisterPageTest, ARegistrationThatSignsInClosesTheRoute)
{
    // A confirmed account exists; the server then answers the wizard's registration as one that needs no mail.
    ASSERT_EQ(runTask(auth().registerUser(QStringLiteral("Nova"), QString::fromLatin1(kNewEmail),
                                          QString::fromLatin1(kGoodPassword))),
              AuthService::kEmailConfirmationRequired);
    ASSERT_EQ(control("GET", pathOf(mailedLink(QString::fromLatin1(kNewEmail), "confirm the address")))->status, 200);
    reachReview();
    click(m_page->termsRow());
    // Queued only after the direct registration above, which would otherwise have used up the
    // one-shot fault.
    addFault({{"method", "POST"},
              {"path", "/auth/register"},
              {"status", 201},
              {"body", R"({"message": "Account created."})"},
              {"times", 1}});
    // The faked 201 asks for no confirmation, so a sign-in follows. It can succeed because the
    // account really exists with the same email and password that reachReview() typed.
    click(m_page->createButton());
    ASSERT_TRUE(waitUntil([this] { return auth().currentUser().has_value(); }));
    EXPECT_EQ(auth().currentUser()->email, QString::fromLatin1(kNewEmail));
    EXPECT_TRUE(waitUntil([this] { return m_routes->depth() == 1; })) << "the register route closed itself";
}

} // namespace
} // namespace app::testing
