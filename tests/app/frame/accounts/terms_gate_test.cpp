/*
 * Checks the page that asks a signed-in user to accept the terms. Each test starts with a user who
 * has not accepted them and drives the page by clicks, then reads the result from the page, the
 * auth service's current user or the server's request record. Accepting and signing out are
 * asynchronous, so their outcome is waited for.
 */
#include "account_pages_test_support.h"

#include "frame/accounts/terms_gate_page.h"

#include <QPointer>

namespace app::testing {
namespace {

using frame::TermsGatePage;

// The demo user has not accepted the terms yet.
class TermsGateTest : public AccountPagesTest {
protected:
    void SetUp() override
    {
        AccountPagesTest::SetUp();
        // std::nullopt here means that the sign-in gave no error. The missing acceptance date
        // matters too: with a date already set, the wait for one in the first test would end at
        // once.
        ASSERT_EQ(signIn(kUserEmail), std::nullopt);
        ASSERT_TRUE(auth().currentUser());
        ASSERT_FALSE(auth().currentUser()->termsAcceptedAt);
        m_page = showFirst(new TermsGatePage());
    }

    void tapRow() { click(m_page->confirmationRow()); }

    QPointer<TermsGatePage> m_page;
};

TEST_F(TermsGateTest, AcceptNeedsTheTickAndRecordsTheAcceptance)
{
    EXPECT_FALSE(m_page->acceptButton()->isEnabled());
    tapRow();
    EXPECT_TRUE(m_page->isAccepted());
    EXPECT_TRUE(m_page->confirmationBox()->isChecked());
    EXPECT_TRUE(m_page->acceptButton()->isEnabled());
    tapRow();
    EXPECT_FALSE(m_page->acceptButton()->isEnabled()) << "unticking disables it again";
    tapRow();
    click(m_page->acceptButton());
    ASSERT_TRUE(waitUntil([this] { return auth().currentUser() && auth().currentUser()->termsAcceptedAt; }));
    EXPECT_TRUE(m_page->isBusy()) << "busy until the gate replaces the page";
    EXPECT_EQ(requestCount("POST /auth/accept-terms"), 1);
}

TEST_F(TermsGateTest, RowIsInertWhileTheAcceptanceRunsAndAFailureShowsTheRedMessage)
{
    addFault({{"method", "POST"},
              {"path", "/auth/accept-terms"},
              {"status", 500},
              {"body", R"({"error": "Servidor em manutenção"})"},
              {"delay_ms", 300},
              {"times", 1}});
    tapRow();
    click(m_page->acceptButton());
    ASSERT_TRUE(m_page->isBusy());
    EXPECT_FALSE(m_page->acceptButton()->isEnabled());
    EXPECT_FALSE(m_page->signOutButton()->isEnabled());
    EXPECT_TRUE(m_page->acceptButton()->isBusy());
    // A working row would untick here, since each tap flips the box; the tick that remains proves
    // that the tap was dropped.
    tapRow();
    EXPECT_TRUE(m_page->isAccepted()) << "the row is locked while busy";
    click(m_page->acceptButton());
    ASSERT_TRUE(waitUntil([this] { return !m_page->isBusy(); }));
    pump();
    EXPECT_EQ(requestCount("POST /auth/accept-terms"), 1) << "no second acceptance while the first ran";
    ASSERT_TRUE(snack());
    EXPECT_EQ(snack()->message(), QStringLiteral("Servidor em manutenção"));
    EXPECT_EQ(snack()->background(), QColor::fromRgba(kit::palette::kLightRed));
    // Keeping the tick lets the user try again with one click.
    EXPECT_TRUE(m_page->isAccepted());
    EXPECT_TRUE(m_page->acceptButton()->isEnabled());
    EXPECT_FALSE(auth().currentUser()->termsAcceptedAt);
}

TEST_F(TermsGateTest, CancelSignsOutWhateverTheServerAnswers)
{
    // The one-shot 500 hits the sign-out request, yet the local session must end all the same.
    addFault({{"method", "POST"}, {"path", "/auth/logout"}, {"status", 500}, {"times", 1}});
    click(m_page->signOutButton());
    ASSERT_TRUE(waitUntil([this] { return !auth().currentUser(); }));
}

TEST_F(TermsGateTest, ReadOpensTheTermsPageAndEveryLanguageShows)
{
    click(m_page->readButton());
    ASSERT_TRUE(waitUntil([this] { return !m_opener->opened.empty(); }));
    EXPECT_TRUE(m_opener->opened.back().endsWith(QStringLiteral("/legal/app-terms-of-use/terms.html")));
    const struct {
        const char* code;
        const char* accept;
    } languages[] = {{"en", "I Have Read and Accept"}, {"pt", "Eu Li e Aceito"}, {"es", "He Leído y Acepto"}};
    // English, Portuguese and Spanish each get a label check and a saved picture, named by
    // language code so that one does not overwrite another.
    for (const auto& language : languages) {
        setLanguage(language.code);
        EXPECT_EQ(m_page->acceptButton()->text(), QString::fromUtf8(language.accept));
        test_support::saveWidgetShot(m_window.get(),
                                     QStringLiteral("frame_terms_gate_") + QString::fromLatin1(language.code));
    }
}

} // namespace
} // namespace app::testing
