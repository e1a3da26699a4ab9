/*
 * Walks one person through the whole account life on a real AppRoot: sign up, confirm by the
 * mailed link, sign in, rename, log out and sign in again, then lets a second user pass the terms
 * gate. AppRoot chooses the screen from the session state, and the test acts on the page it finds
 * there and waits for the next screen. The steps build on each other through the server's stored
 * account, so their order can't change. A log capture runs from the start and is searched for the
 * passwords at the end.
 */
#include "account_pages_test_support.h"

#include "frame/accounts/account_page.h"
#include "frame/accounts/login_page.h"
#include "frame/accounts/register_page.h"
#include "frame/accounts/register_wizard_parts.h"
#include "shell/account_counters.h"
#include "shell/app_root.h"
#include "frame/accounts/terms_gate_page.h"
#include "kit/core/log.h"
#include "kit/widgets/text_label.h"

#include <QPointer>
#include <QToolButton>
#include <QUrl>

namespace app::testing {
namespace {

using frame::AppRoot;
using Screen = frame::AppRoot::Screen;

constexpr char kEmail[] = "journey.person@dusklane.test";
// Has to satisfy the wizard's password step, or the journey never reaches the terms step.
constexpr char kNewPassword[] = "Dusk-Lane#2026";

// The real gates of the app root over the real account pages; the account page stands in for the shell.
class AccountJourneyTest : public AccountPagesTest {
protected:
    void SetUp() override
    {
        AccountPagesTest::SetUp();
        // The base fixture's own routes are hidden because AppRoot fills the same window and
        // brings its own.
        m_routes->hide();
        frame::RootScreens screens;
        // The update screen is a bare widget that ignores its callback, and startServices below
        // finishes at once, so neither holds up the way to the login page.
        screens.update = [](std::function<void()>) { return new QWidget(); };
        screens.login = [] { return new frame::LoginPage(); };
        screens.terms = [] { return new frame::TermsGatePage(); };
        screens.shell = [] { return new frame::AccountPage(frame::liveAccountCounters()); };
        screens.startServices = []() -> QCoro::Task<> { co_return; };
        // The window is the parent and owns the root; m_root is a QPointer and turns null when the
        // window deletes it.
        m_root = new AppRoot(std::move(screens), m_window.get());
        m_root->setGeometry(m_window->rect());
        m_root->show();
        m_window->show();
        ASSERT_TRUE(waitUntil([this] { return m_root->screen() != Screen::Splash; }));
        pump();
    }

    // Waits for the screen, then casts its widget. EXPECT is used because ASSERT can't return from
    // a function with a result, so the cast runs even after a timeout. The result is null when the
    // widget is of another type, and callers must check it.
    template <class Page>
    Page* screenPage(Screen screen)
    {
        EXPECT_TRUE(waitUntil([&] { return m_root->screen() == screen; }));
        pump();
        return qobject_cast<Page*>(m_root->screenWidget());
    }

    // Both fields are cleared first, so text left from an earlier sign-in can't mix with the new
    // input. Enter in the password field submits the form.
    void signInOn(frame::LoginPage* login, const QString& email, const QString& password)
    {
        login->emailField()->edit()->clear();
        login->passwordField()->edit()->clear();
        type(login->emailField(), email);
        type(login->passwordField(), password);
        enter(login->passwordField());
    }

    // Drops scheme and host, since control() takes a path. The query keeps its percent escapes:
    // path "/confirm" with query "t=a%2Bb" gives "/confirm?t=a%2Bb". A link without a query would
    // still end in "?".
    static std::string pathOf(const QString& link)
    {
        const QUrl url(link);
        return (url.path() + QLatin1Char('?') + url.query(QUrl::FullyEncoded)).toStdString();
    }

    QPointer<AppRoot> m_root;
};

TEST_F(AccountJourneyTest, SignUpConfirmSignInRenameLogOutThenAcceptTheTerms)
{
    // Has to exist before the first password is typed, or the check at the end would miss early
    // log lines.
    kit::LogCapture log;
    const QString email = QString::fromLatin1(kEmail);
    const QString password = QString::fromLatin1(kNewPassword);

    auto* login = screenPage<frame::LoginPage>(Screen::Login);
    ASSERT_TRUE(login);
    click(login->createAccountLink());
    auto* wizard = qobject_cast<frame::RegisterPage*>(m_root->routes()->top());
    ASSERT_TRUE(wizard);

    // The four steps, each left with Enter or Continue.
    type(wizard->nameField(), QStringLiteral("  Journey Person "));
    enter(wizard->nameField());
    type(wizard->emailField(), email);
    // The repeated address is typed in capitals, so reaching the later steps shows that the
    // comparison ignores case.
    type(wizard->confirmEmailField(), email.toUpper());
    click(wizard->continueButton());
    type(wizard->passwordField(), password);
    type(wizard->confirmPasswordField(), password);
    enter(wizard->confirmPasswordField());
    // Steps count from 0, so 3 is the fourth one, the terms.
    ASSERT_EQ(wizard->controller().step(), 3);
    click(wizard->termsRow());
    click(wizard->createButton());
    ASSERT_TRUE(waitUntil([wizard] { return wizard->verifyPanel()->isVisible(); }));
    // Creating the account must not open a session while the address is unconfirmed.
    EXPECT_FALSE(auth().currentUser());

    // The confirmation link the server mailed, opened as the browser would.
    const QString link = mailedLink(email, "confirm the address");
    ASSERT_FALSE(link.isEmpty());
    ASSERT_EQ(control("GET", pathOf(link))->status, 200);

    click(wizard->verifyPanel()->backButton());
    // A depth of 1 means the wizard has left the stack and the login page is the only route again.
    ASSERT_TRUE(waitUntil([this] { return m_root->routes()->depth() == 1; }));
    pump();
    ASSERT_TRUE(login->isVisible());

    // Registration accepted the terms: the gate goes straight to the signed-in screen.
    signInOn(login, QStringLiteral(" ") + email + QStringLiteral(" "), password);
    auto* account = screenPage<frame::AccountPage>(Screen::Shell);
    ASSERT_TRUE(account);
    ASSERT_TRUE(auth().currentUser());
    // The name was typed with blanks around it; the session and the labels must both hold the
    // trimmed form.
    EXPECT_EQ(auth().currentUser()->name, QStringLiteral("Journey Person"));
    EXPECT_EQ(account->profile()->nameLabel()->text(), QStringLiteral("Journey Person"));
    EXPECT_EQ(account->profile()->emailLabel()->text(), email);
    EXPECT_EQ(account->profile()->avatarLabel()->text(), QStringLiteral("J"));

    // Rename inline with Enter.
    click(account->profile()->editButton());
    ASSERT_TRUE(account->isEditing());
    EXPECT_EQ(m_window->focusWidget(), account->profile()->editor());
    account->profile()->editor()->selectAll();
    QTest::keyClicks(account->profile()->editor(), QStringLiteral("  Renamed Person  "));
    QTest::keyClick(account->profile()->editor(), Qt::Key_Return);
    // The session changes only after the server's answer, so the wait is on the stored name before
    // the labels are read.
    ASSERT_TRUE(waitUntil([this] { return auth().currentUser()->name == QStringLiteral("Renamed Person"); }));
    pump();
    EXPECT_FALSE(account->isEditing());
    EXPECT_EQ(account->profile()->nameLabel()->text(), QStringLiteral("Renamed Person"));
    EXPECT_EQ(account->profile()->avatarLabel()->text(), QStringLiteral("R"));

    click(account->logOutButton());
    // The page is fetched afresh after a change of screen, because the earlier pointer belongs to
    // the login page shown before.
    login = screenPage<frame::LoginPage>(Screen::Login);
    ASSERT_TRUE(login);
    EXPECT_FALSE(auth().currentUser());

    // The same person again: the server kept the new name.
    signInOn(login, email, password);
    account = screenPage<frame::AccountPage>(Screen::Shell);
    ASSERT_TRUE(account);
    EXPECT_EQ(account->profile()->nameLabel()->text(), QStringLiteral("Renamed Person"));
    click(account->logOutButton());
    login = screenPage<frame::LoginPage>(Screen::Login);
    ASSERT_TRUE(login);

    // A user who has not accepted the terms yet meets the terms gate.
    signInOn(login, QString::fromLatin1(kUserEmail), QString::fromLatin1(kPassword));
    auto* terms = screenPage<frame::TermsGatePage>(Screen::Terms);
    ASSERT_TRUE(terms);
    // The button must start disabled; the click on the confirmation row is what lets the next
    // click accept.
    EXPECT_FALSE(terms->acceptButton()->isEnabled());
    click(terms->confirmationRow());
    click(terms->acceptButton());
    account = screenPage<frame::AccountPage>(Screen::Shell);
    ASSERT_TRUE(account);
    EXPECT_TRUE(auth().currentUser()->termsAcceptedAt);

    // Both accounts' passwords have gone through the login form by now, so both are searched for.
    for (const QString& secret : {password, QString::fromLatin1(kPassword)}) {
        EXPECT_FALSE(log.contains(secret)) << "a password reached the log";
    }
}

} // namespace
} // namespace app::testing
