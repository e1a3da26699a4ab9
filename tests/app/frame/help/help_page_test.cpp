/*
 * Checks the help page in both places it appears: pushed over the sign-in page, with a close
 * button, and as a first route in the shell, without one. Clicks on contact rows and on the
 * suggestion form end in addresses handed to a recording opener, so tests read a mail from the
 * query of its composer address. Mails open only after a short wait on a test clock, which tests
 * move by hand, while the Instagram links open at once. Whether a user is signed in decides
 * between three and two contact rows.
 */
#include "account_pages_test_support.h"

#include "frame/help/contact_option_list.h"
#include "frame/help/help_page.h"
#include "frame/accounts/login_page.h"
#include "ui/page_header.h"
#include "frame/help/suggestion_form.h"
#include "frame/accounts/support_footer.h"
#include "kit/widgets/text_label.h"
#include "services/rest/app_config.h"
#include "services/app/help_controller.h"
#include "services/settings/system_info.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QUrlQuery>

namespace app::testing {
namespace {

using frame::HelpPage;
using services::HelpController;

// A value of the composer address's form-encoded query.
QString queryValue(const QString& url, const QString& key)
{
    // The query is split while still encoded, so an & inside a value, written %26, does not end
    // it. Plus signs become spaces before percent-decoding, so an encoded plus survives:
    // "a+%26+b%2Bc" becomes "a %26 b%2Bc" and then "a & b+c".
    const QString query = QUrl(url).query(QUrl::FullyEncoded);
    for (const QString& pair : query.split(QLatin1Char('&'))) {
        // Matching the key together with "=" keeps su from matching a longer key that starts the
        // same way.
        if (pair.startsWith(key + QLatin1Char('='))) {
            QString value = pair.mid(key.size() + 1);
            value.replace(QLatin1Char('+'), QLatin1Char(' '));
            return QUrl::fromPercentEncoding(value.toUtf8());
        }
    }
    // A missing key gives the same empty text as a key without a value.
    return {};
}

class HelpPageTest : public AccountPagesTest {
protected:
    // The help page of the shell (a first route: nothing to pop).
    HelpPage* shellHelp()
    {
        // rows() reads through m_page, so a test must call this or set m_page itself first.
        m_page = showFirst(new HelpPage());
        return m_page;
    }

    void advance(std::chrono::milliseconds step)
    {
        m_clock->advance(step);
        pump();
    }

    [[nodiscard]] QList<frame::ContactOptionRow*> rows() const { return m_page->contactOptions()->rows(); }

    QPointer<HelpPage> m_page;
};

TEST_F(HelpPageTest, SupportFromTheSignInPageShowsTwoRowsAndACloseButtonBack)
{
    auto* login = showFirst(new frame::LoginPage());
    auto* footer = login->findChild<frame::SupportFooter*>();
    ASSERT_TRUE(footer);
    click(footer->supportLink());
    ASSERT_EQ(m_routes->depth(), 2);
    // The route's top widget contains the help page, so the page is searched for among its
    // descendants instead of cast.
    m_page = m_routes->top()->findChild<HelpPage*>();
    ASSERT_TRUE(m_page);
    pump();
    EXPECT_TRUE(m_page->closeButton()->isVisible());
    ASSERT_EQ(rows().size(), 2) << "nobody signed in: Instagram and the bug report";
    EXPECT_EQ(m_page->header()->titleLabel()->text(), QStringLiteral("Help & Suggestions"));
    click(m_page->closeButton());
    ASSERT_TRUE(waitUntil([this] { return m_routes->depth() == 1; }));
    pump();
    EXPECT_TRUE(login->isVisible());

    // The Instagram link of the footer goes straight to the browser.
    m_opener->opened.clear();
    click(footer->instagramLink());
    ASSERT_EQ(m_opener->opened.size(), 1u);
    EXPECT_EQ(QUrl(m_opener->opened.front()), QUrl(services::AppConfig::instagramUrl()));
}

TEST_F(HelpPageTest, SignedInShellPageHasThreeRowsAndNoCloseButton)
{
    ASSERT_EQ(signIn(kCreatorEmail), std::nullopt);
    shellHelp();
    EXPECT_FALSE(m_page->closeButton()->isVisible());
    ASSERT_EQ(rows().size(), 3);
    // The two tips (after the tips' title) lie in lines 1.5 times their 12 px high.
    const auto tipsTexts = m_page->findChild<QWidget*>(QStringLiteral("HelpTips"))->findChildren<kit::TextLabel*>();
    ASSERT_EQ(tipsTexts.size(), 3);
    // Index 0 is the title and is skipped. 12 px times 1.5 gives 18, so a tip of two lines is 36
    // px high and leaves no remainder.
    for (int i : {1, 2}) {
        EXPECT_EQ(tipsTexts[i]->height() % 18, 0) << tipsTexts[i]->height();
    }
    // The first row is the Instagram profile: a link, opened at once.
    click(rows().front());
    ASSERT_EQ(m_opener->opened.size(), 1u);
    EXPECT_FALSE(rows().front()->isOpening());
}

TEST_F(HelpPageTest, AMailRowDimsAndSaysOpeningUntilTheComposerOpensAndOtherTapsWait)
{
    ASSERT_EQ(signIn(kCreatorEmail), std::nullopt);
    shellHelp();
    ASSERT_EQ(rows().size(), 3);
    frame::ContactOptionRow* bug = rows().back();
    const QString description = bug->descriptionLabel()->text();
    click(bug);
    EXPECT_TRUE(bug->isOpening());
    EXPECT_EQ(m_page->controller().openingIndex(), 2);
    EXPECT_DOUBLE_EQ(bug->drawnOpacity(), 0.7);
    EXPECT_EQ(bug->descriptionLabel()->text(), QStringLiteral("Opening email client..."));
    const auto trailingTexts = bug->trailingShown()->findChildren<kit::TextLabel*>();
    ASSERT_FALSE(trailingTexts.isEmpty());
    EXPECT_EQ(trailingTexts.front()->text(), QStringLiteral("Opening email client..."));

    // These taps must be dropped, not queued: the count of one opened address further down would
    // catch a late one.
    click(rows().at(1));
    click(rows().front());
    EXPECT_TRUE(m_opener->opened.empty()) << "taps wait while a row opens";
    EXPECT_EQ(m_page->controller().openingIndex(), 2);

    // 399 ms is just short of the wait and 10 ms more, 409 in all, is past it, so the delay is
    // pinned between the two.
    advance(std::chrono::milliseconds(399));
    EXPECT_TRUE(m_opener->opened.empty());
    advance(std::chrono::milliseconds(10));
    ASSERT_TRUE(waitUntil([this] { return !m_opener->opened.empty(); }));
    pump();
    ASSERT_EQ(m_opener->opened.size(), 1u);
    const QString url = m_opener->opened.front();
    EXPECT_TRUE(url.startsWith(QStringLiteral("https://"))) << url.toStdString();
    EXPECT_EQ(queryValue(url, QStringLiteral("to")), services::AppConfig::supportEmail());
    EXPECT_FALSE(queryValue(url, QStringLiteral("su")).isEmpty());
    EXPECT_FALSE(bug->isOpening());
    EXPECT_DOUBLE_EQ(bug->drawnOpacity(), 1.0);
    EXPECT_EQ(bug->descriptionLabel()->text(), description);
}

TEST_F(HelpPageTest, SendSuggestionOpensThePreparedMailAndKeepsTheText)
{
    ASSERT_EQ(signIn(kCreatorEmail), std::nullopt);
    shellHelp();
    frame::SuggestionForm* form = m_page->suggestionForm();
    EXPECT_EQ(form->note()->text(),
              QStringLiteral("The text above will be sent to ") + services::AppConfig::supportEmail());
    const QString footer = m_page->controller().mailFooter(m_page, services::systemDescription());

    struct Case {
        const char* name;
        QString typed;
        QString body;
    };
    // Outer spaces are trimmed before the text is joined to the template with a blank line; when
    // nothing is left, the template goes alone. The & in the last row also checks that the body is
    // encoded, since a bare one would cut it short in queryValue().
    const std::vector<Case> cases = {
        {"empty: the template alone", QString(), footer},
        {"spaces only: the template alone", QStringLiteral("   "), footer},
        {"a text above the template", QStringLiteral("  Dark mode & more, please?  "),
         QStringLiteral("Dark mode & more, please?\n\n") + footer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_opener->opened.clear();
        form->field()->clear();
        form->field()->setFocus();
        QTest::keyClicks(form->field(), c.typed);
        click(form->sendButton());
        EXPECT_TRUE(m_page->controller().isSendingSuggestion());
        EXPECT_TRUE(form->sendingBox()->isVisible());
        // A second click during the wait must not add a second mail.
        click(form->sendButton());
        advance(std::chrono::milliseconds(410));
        ASSERT_TRUE(waitUntil([this] { return !m_page->controller().isSendingSuggestion(); }));
        pump();
        ASSERT_EQ(m_opener->opened.size(), 1u) << "one mail for one send";
        QString expectedBody = c.body;
        expectedBody.replace(QStringLiteral("\\\\n"), QStringLiteral("\n"));
        EXPECT_EQ(queryValue(m_opener->opened.front(), QStringLiteral("body")), expectedBody);
        EXPECT_EQ(form->field()->toPlainText(), c.typed) << "the field keeps its text";
        EXPECT_TRUE(form->sendButton()->isVisible());
    }
}

TEST_F(HelpPageTest, LeavingThePageWhileAMailWaitsOpensNothing)
{
    shellHelp();
    click(rows().back());
    ASSERT_TRUE(rows().back()->isOpening());
    showFirst(new QWidget());
    ASSERT_TRUE(waitUntil([this] { return m_page.isNull(); }));
    // 500 ms is beyond the 409 ms by which a waiting mail opens on a live page, so nothing opened
    // means that the wait ended with the page.
    advance(std::chrono::milliseconds(500));
    pump();
    EXPECT_TRUE(m_opener->opened.empty());
}

TEST_F(HelpPageTest, ALanguageChangeRedrawsEveryTextOfTheKeptPage)
{
    ASSERT_EQ(signIn(kCreatorEmail), std::nullopt);
    shellHelp();
    m_page->suggestionForm()->field()->setPlainText(QStringLiteral("kept"));
    const QString englishRow = rows().back()->titleLabel()->text();
    const struct {
        const char* code;
        const char* title;
        const char* send;
    } languages[] = {{"pt", "Ajuda e Sugestões", "Enviar Sugestão"},
                     {"es", "Ayuda y Sugerencias", "Enviar Sugerencia"},
                     {"en", "Help & Suggestions", "Send Suggestion"}};
    for (const auto& language : languages) {
        SCOPED_TRACE(language.code);
        setLanguage(language.code);
        EXPECT_EQ(m_page->header()->titleLabel()->text(), QString::fromUtf8(language.title));
        EXPECT_EQ(m_page->suggestionForm()->sendButton()->text(), QString::fromUtf8(language.send));
        ASSERT_EQ(rows().size(), 3);
        // In English the row equals the text saved above, so only the other languages are expected
        // to differ from it.
        if (std::string(language.code) != "en") {
            EXPECT_NE(rows().back()->titleLabel()->text(), englishRow);
        }
        EXPECT_EQ(m_page->suggestionForm()->field()->toPlainText(), QStringLiteral("kept"));
    }
}

} // namespace
} // namespace app::testing
