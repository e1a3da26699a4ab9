/*
 * Checks where the keyboard focus stands after clicks on the login and register forms, by typing
 * on and seeing which field receives the text. The fixture shows the login page in an active
 * window, and the tests send keys to that window instead of to a chosen widget. A focus that has
 * moved by mistake therefore shows up as missing or replaced text. One test clicks a disabled
 * button between keystrokes, the other signs in with an unconfirmed address and asks for the mail
 * again.
 */
#include "account_pages_test_support.h"

#include "frame/accounts/login_page.h"
#include "frame/accounts/register_page.h"
#include "support/user_input.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>

namespace app::testing {
namespace {

using frame::LoginPage;
using frame::RegisterPage;
using services::AuthService;

// The account forms in an active window, driven as a user does: clicks at screen positions and keys typed on
// the keyboard, which go wherever the window's focus is.
class AccountFocusTest : public AccountPagesTest {
protected:
    void SetUp() override
    {
        AccountPagesTest::SetUp();
        m_login = showFirst(new LoginPage());
        QApplication::setActiveWindow(m_window.get());
        // QApplication::focusWidget() is null while no window of the application is active, so the
        // focus checks mean something only after this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    }

    // The keys go to the window handle, so Qt passes them to whichever widget has the focus. Text
    // must stay within Latin-1, as toLatin1() turns other characters into 0.
    void typeOnKeyboard(const QString& text)
    {
        for (const QChar c : text) {
            QTest::keyClick(m_window->windowHandle(), c.toLatin1());
        }
        pump();
    }

    QPointer<LoginPage> m_login;
};

TEST_F(AccountFocusTest, AClickOnTheDisabledContinueLeavesTheFocusInFullName)
{
    test_support::clickAtCentre(m_login->createAccountLink());
    pump();
    auto* wizard = qobject_cast<RegisterPage*>(m_routes->top());
    ASSERT_TRUE(wizard);
    pump();
    QLineEdit* name = wizard->nameField()->edit();
    ASSERT_EQ(QApplication::focusWidget(), name);
    ASSERT_FALSE(wizard->continueButton()->isEnabled());

    // Blanks keep the step invalid; each click on the disabled button is followed by more typing.
    for (const char* letters : {" ", " ", "Ana"}) {
        SCOPED_TRACE(letters);
        ASSERT_FALSE(wizard->continueButton()->isEnabled());
        ASSERT_TRUE(test_support::onTopAtItsCentre(wizard->continueButton()));
        test_support::clickAtCentre(wizard->continueButton());
        EXPECT_EQ(QApplication::focusWidget(), name);
        typeOnKeyboard(QString::fromLatin1(letters));
    }
    // The three rounds add up: blank, blank, then "Ana" gives two blanks and the name. A lost
    // focus would drop letters, and a selection made on the way would let later keys replace
    // earlier ones.
    EXPECT_EQ(name->text(), QStringLiteral("  Ana"));
    EXPECT_EQ(wizard->controller().step(), 0);
}

TEST_F(AccountFocusTest, AfterASuccessfulResendTheNextKeysDoNotReplaceTheAddress)
{
    const QString email = QStringLiteral("pending.person@dusklane.test");
    // Registering leaves the address unconfirmed, which is what makes the sign-in below end with
    // the resend button showing.
    ASSERT_EQ(runTask(auth().registerUser(QStringLiteral("Pending Person"), email, QString::fromLatin1(kPassword))),
              AuthService::kEmailConfirmationRequired);
    test_support::clickAtCentre(m_login->emailField()->edit());
    typeOnKeyboard(email);
    test_support::clickAtCentre(m_login->passwordField()->edit());
    typeOnKeyboard(QString::fromLatin1(kPassword));
    QTest::keyClick(m_window->windowHandle(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([this] { return !m_login->controller().isLoading(); }));
    pump();
    ASSERT_TRUE(m_login->resendButton()->isVisible());

    test_support::clickAtCentre(m_login->resendButton());
    ASSERT_TRUE(waitUntil([this] { return !m_login->controller().isResending(); }));
    pump();
    ASSERT_FALSE(m_login->resendButton()->isVisible()) << "the resend went out";
    QLineEdit* address = m_login->emailField()->edit();
    // The clicked button hides, and Qt moves the focus on when its holder hides. A line edit
    // reached in tab order selects all its text, so the next key would wipe the address; "xyz"
    // must leave it unchanged.
    EXPECT_NE(QApplication::focusWidget(), address);
    EXPECT_FALSE(address->hasSelectedText());
    typeOnKeyboard(QStringLiteral("xyz"));
    EXPECT_EQ(address->text(), email);
}

} // namespace
} // namespace app::testing
