/*
 * Drives the password reset dialog with clicks and key presses from the sign-in page against the
 * in-process back end, and checks both what the user sees and which requests reached the server.
 * Each test opens the dialog through the page's link, acts on it and then waits on the event loop,
 * where answers arrive and dialogs are deleted. The guarded dialog pointer turns null on deletion,
 * and the tests read that as the sign that the dialog has closed. Queued faults decide how the
 * server treats the next matching request.
 */
#include "account_pages_test_support.h"

#include "ui/error_banner.h"
#include "frame/accounts/forgot_password_dialog.h"
#include "frame/accounts/login_page.h"
#include "kit/widgets/progress_ring.h"

#include <QPointer>

namespace app::testing {
namespace {

using frame::ForgotPasswordDialog;

// The dialog as the sign-in page opens it.
class ForgotPasswordTest : public AccountPagesTest {
protected:
    void SetUp() override
    {
        AccountPagesTest::SetUp();
        m_login = showFirst(new frame::LoginPage());
    }

    // Gives null unless exactly one dialog is up and it has the expected type, so the tests wrap
    // the call in ASSERT_TRUE. setText() replaces what an earlier round left in the field.
    ForgotPasswordDialog* open(const QString& typed = QString())
    {
        m_login->emailField()->edit()->setText(typed);
        click(m_login->forgotLink());
        m_host = kit::OverlayHost::find(m_window.get());
        if (!m_host || m_host->dialogs().size() != 1) {
            return nullptr;
        }
        m_dialog = qobject_cast<ForgotPasswordDialog*>(m_host->dialogs().front());
        return m_dialog;
    }

    void waitIdle()
    {
        // A deleted dialog counts as idle, and the null test has to come first because an accepted
        // request deletes the dialog. A failed ASSERT leaves only this helper, so callers check
        // m_dialog again before they use it.
        ASSERT_TRUE(waitUntil([this] { return m_dialog.isNull() || !m_dialog->isBusy(); }));
        pump();
    }

    QPointer<frame::LoginPage> m_login;
    QPointer<ForgotPasswordDialog> m_dialog;
    QPointer<kit::OverlayHost> m_host;
};

TEST_F(ForgotPasswordTest, AddressRulesThroughTheField)
{
    struct Case {
        const char* name;
        QString typed;
        bool sent;
    };
    const std::vector<Case> cases = {
        {"empty", "", false},
        {"spaces", "   ", false},
        {"no domain", "user@", false},
        {"no dot", "user@dusklane", false},
        {"surrounding spaces are trimmed", "  user@dusklane.test  ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(open());
        // Opening comes before clearing, so the count below covers only what this round's Return
        // key sends.
        clearRequests();
        m_dialog->emailField()->edit()->setText(c.typed);
        enter(m_dialog->emailField());
        waitIdle();
        EXPECT_EQ(requestCount("POST /auth/reset-password-request"), c.sent ? 1 : 0);
        if (c.sent) {
            EXPECT_TRUE(waitUntil([this] { return m_dialog.isNull(); })) << "an accepted request closes the dialog";
            pump();
            ASSERT_TRUE(snack());
            EXPECT_EQ(snack()->message(), QStringLiteral("Password reset email sent. Please check your inbox."));
            EXPECT_FALSE(mailedLink(QStringLiteral("user@dusklane.test"), "reset the password").isEmpty());
        } else {
            ASSERT_TRUE(m_dialog);
            EXPECT_EQ(m_dialog->emailField()->error(), QStringLiteral("Enter a valid email address"));
            // A refused address leaves the dialog up. It has to go before the next round, since
            // open() accepts only a single dialog on the host.
            click(m_dialog->closeButton());
            EXPECT_TRUE(waitUntil([this] { return m_dialog.isNull(); }));
        }
    }
}

TEST_F(ForgotPasswordTest, RefusalsShowTheBannerUntilTheNextSend)
{
    ASSERT_TRUE(open(QStringLiteral("user@dusklane.test")));
    for (int status : {401, 403, 409, 422, 500}) {
        SCOPED_TRACE(status);
        const QJsonObject fault{{"method", "POST"},
                                {"path", "/auth/reset-password-request"},
                                {"status", status},
                                {"body", QStringLiteral(R"({"error": "Recusado %1"})").arg(status)},
                                {"times", 1}};
        // The fault answers one request, so it is queued twice: first for the direct service call
        // that yields the expected text, then for the dialog's own request.
        addFault(fault);
        const auto expected = runTask(auth().requestPasswordReset(QStringLiteral("user@dusklane.test")));
        ASSERT_TRUE(expected);
        addFault(fault);
        click(m_dialog->sendButton());
        waitIdle();
        ASSERT_TRUE(m_dialog);
        ASSERT_TRUE(m_dialog->banner()->isVisible());
        EXPECT_EQ(m_dialog->banner()->message(), *expected);
        EXPECT_TRUE(m_dialog->sendButton()->isEnabled());
        EXPECT_TRUE(m_dialog->emailField()->isEnabled());
    }
    // A slow, accepted request: everything locked, the banner gone at once, one request.
    clearRequests();
    // Without a status the fault only delays the answer by 300 ms, which leaves time to look at
    // the busy state before the request succeeds.
    addFault({{"method", "POST"}, {"path", "/auth/reset-password-request"}, {"delay_ms", 300}, {"times", 1}});
    click(m_dialog->sendButton());
    ASSERT_TRUE(m_dialog->isBusy());
    EXPECT_FALSE(m_dialog->banner()->isVisible()) << "cleared when the next send starts";
    EXPECT_FALSE(m_dialog->emailField()->isEnabled());
    EXPECT_FALSE(m_dialog->cancelButton()->isEnabled());
    EXPECT_FALSE(m_dialog->closeButton()->isEnabled());
    EXPECT_FALSE(m_dialog->sendButton()->isEnabled());
    EXPECT_TRUE(m_dialog->sendButton()->ring()->isVisible());
    // Return in the locked field must not send again; a second request would make the count below
    // 2.
    enter(m_dialog->emailField());
    EXPECT_TRUE(waitUntil([this] { return m_dialog.isNull(); }));
    EXPECT_EQ(requestCount("POST /auth/reset-password-request"), 1);
}

TEST_F(ForgotPasswordTest, ClosedWhileTheRequestRunsDropsTheResult)
{
    ASSERT_TRUE(open(QStringLiteral("user@dusklane.test")));
    addFault({{"method", "POST"}, {"path", "/auth/reset-password-request"}, {"delay_ms", 300}, {"times", 1}});
    click(m_dialog->sendButton());
    ASSERT_TRUE(m_dialog->isBusy());
    // The barrier stays dismissible; Escape ends the dialog too.
    QTest::keyClick(m_dialog, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([this] { return m_dialog.isNull(); }));
    // The dialog can be gone before the server has seen its request, so the arrival is awaited as
    // well.
    ASSERT_TRUE(waitUntil([this] { return requestCount("POST /auth/reset-password-request") == 1; }));
    // The delayed answer has to land first; without this the missing snack bar would only show
    // that nothing had come back yet.
    finishPendingRequests();
    EXPECT_FALSE(snack()) << "no thanks for a dialog that was closed";
}

TEST_F(ForgotPasswordTest, TextsFollowTheLanguage)
{
    setLanguage("es");
    ASSERT_TRUE(open());
    EXPECT_EQ(m_dialog->sendButton()->text(), QStringLiteral("Enviar"));
    EXPECT_EQ(m_dialog->emailField()->edit()->placeholderText(), QStringLiteral("nombre@ejemplo.com"));
    // The field is empty, so the check fails locally and the error is there right after the click,
    // with no request to wait for.
    click(m_dialog->sendButton());
    EXPECT_EQ(m_dialog->emailField()->error(), QStringLiteral("Ingrese un correo electrónico válido"));
    click(m_dialog->cancelButton());
    EXPECT_TRUE(waitUntil([this] { return m_dialog.isNull(); }));
    EXPECT_FALSE(snack());
}

} // namespace
} // namespace app::testing
