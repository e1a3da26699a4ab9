/*
 * Checks what the help page's controller hands to the browser: a contact link, and mail composer
 * addresses built from environment values, the page's language and the running system. A recording
 * opener takes the browser's place and keeps the addresses. Mail actions wait 400 ms on the test's
 * clock, so the tests keep the returned task, advance the clock and then look at what was
 * recorded. The language belongs to the page object passed to the controller, not to the
 * controller.
 */
#include "accounts_test_support.h"

#include "engine/api/plugins/url_opener.h"
#include "services/settings/app_localizations.h"
#include "services/app/help_controller.h"
#include "services/settings/system_info.h"
#include "services/app/url_launcher.h"

#include <QSignalSpy>
#include <QSysInfo>
#include <QUrlQuery>

namespace app::testing {
namespace {

using namespace std::chrono_literals;
using services::AppLocalizations;
using services::HelpController;

// Records what would be opened in the browser.
class RecordingUrlOpener final : public engine::UrlOpener {
public:
    bool canOpen(const std::string&) const override { return true; }
    // The address is recorded even when succeed is false, so a failed opening can be told from one
    // that was never tried.
    bool open(const std::string& url) override
    {
        opened.append(QString::fromStdString(url));
        return succeed;
    }
    QStringList opened;
    bool succeed = true;
};

// Written out here instead of taken from the app's strings, so a change to the template fails the
// comparison. %1 takes the system text.
constexpr char kPtFooter[] =
    "Olá, equipe Dusklane!\n\n[Descreva sua dúvida, problema ou sugestão aqui]\n\n👉 Dica: Se for relatar um problema "
    "ou sugerir algo visual, anexe arquivos (vídeo/print) neste email. Isso nos ajuda muito!\n\n---\nInformações do "
    "sistema:\n- OS: %1\n- App: Dusklane\n";

// What the mails must name: the system this runs on, never a fixed one.
QString thisSystem()
{
    // The arg call with three values fills all places in one pass, so a percent sign inside a
    // system name is not taken for another place.
    return QStringLiteral("%1, %2 %3")
        .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion());
}

// The template has accents and an emoji, so it must be decoded as UTF-8 before the system text is
// put in.
QString ptFooter()
{
    return QString::fromUtf8(kPtFooter).arg(thisSystem());
}

// Fixes all that a composed address depends on, with English as the starting language and nobody
// signed in.
class HelpControllerTest : public AccountsTest {
protected:
    // The base set-up has to come first, because serverUrl() is read here.
    void SetUp() override
    {
        AccountsTest::SetUp();
        services::UrlLauncher::instance().setOpener(m_opener);
        // The plus sign in the support address puts the encoding to the test: it must be sent as
        // %2B, or it would be read back as a space.
        services::EnvConfig::instance().setValues({{"API_BASE_URL", serverUrl()},
                                                   {"WEBMAIL_HOST", "mail.example.com"},
                                                   {"SUPPORT_EMAIL", "help+app@dusklane.test"},
                                                   {"INSTAGRAM_URL", "https://www.instagram.com/dusklane.test/"}});
        AppLocalizations::installScope(&m_page, AppLocalizations::english());
    }

    // Works for a controller that already exists, since the strings are looked up through the page
    // at each call.
    void useLanguage(const AppLocalizations& strings) { AppLocalizations::installScope(&m_page, strings); }

    // The query of an opened composer address, decoded.
    static QUrlQuery queryOf(const QString& url)
    {
        // The composer address writes a space as a plus, which QUrlQuery does not decode, so it is
        // turned into %20 first. A real plus is still %2B at this point and is not touched.
        return QUrlQuery(QUrl(url).query(QUrl::FullyEncoded).replace('+', "%20"));
    }

    // Shared with the launcher, so the test can read the recorded addresses and change succeed
    // after handing it over.
    std::shared_ptr<RecordingUrlOpener> m_opener = std::make_shared<RecordingUrlOpener>();
    // A plain object is enough to carry the language; no window is needed.
    QObject m_page;
};

// Signing in puts the suggestion option in the middle, so the bug report moves from index 1 to 2.
// An index passed to openContactOption therefore holds only for the sign-in state it was taken in.
TEST_F(HelpControllerTest, SignedOutThereAreTwoOptionsSignedInThree)
{
    HelpController help;
    useLanguage(AppLocalizations::portuguese());
    auto options = help.getContactOptions(&m_page);
    ASSERT_EQ(options.size(), 2);
    EXPECT_EQ(options[0].title, "dusklane");
    EXPECT_EQ(options[0].description, "Siga no Instagram para novidades e suporte.");
    EXPECT_TRUE(options[0].isLink);
    EXPECT_EQ(options[0].url, "https://www.instagram.com/dusklane.test/");
    EXPECT_EQ(options[0].color, QColor::fromRgba(0xFFE1306C));
    EXPECT_EQ(options[1].title, "Reportar um bug");
    EXPECT_EQ(options[1].subject, "[Bug] Problema no Dusklane");
    EXPECT_FALSE(options[1].isLink);
    EXPECT_FALSE(options[1].color);

    startSession();
    ASSERT_EQ(signIn(kCreatorEmail), std::nullopt);
    useLanguage(AppLocalizations::spanish());
    // The same controller gives new texts and one more option, so the list must be built from the
    // current language and session at each call.
    options = help.getContactOptions(&m_page);
    ASSERT_EQ(options.size(), 3);
    EXPECT_EQ(options[0].description, "Síguenos en Instagram para novedades y soporte.");
    EXPECT_EQ(options[1].title, "Sugerencia de nueva categoría o fondo");
    EXPECT_EQ(options[1].subject, "[Sugerencia] Nueva categoría o fondo de pantalla");
    EXPECT_TRUE(options[1].body.startsWith("¡Hola equipo!\n\nMi sugerencia para la app es:\n"));
    EXPECT_TRUE(options[1].body.endsWith("\n\n---\n"));
    EXPECT_EQ(options[2].title, "Informar de un error");
}

// A space becomes a plus, the characters ~ _ . - stay, and the rest is percent-encoded UTF-8, as á
// gives %C3%A1. The literal holds two backslashes before the n once the compiler has read it, and
// this pair with the n becomes the line break %0A.
TEST_F(HelpControllerTest, TheComposedMailUrlExactly)
{
    EXPECT_EQ(HelpController::mailComposeUrl(QStringLiteral("Olá equipe!\n\na & b = c?\\\\n100% [ok] ~x_y.z-1+2/3"),
                                             QStringLiteral("[Bug] Problema no Dusklane")),
              "https://mail.example.com/mail/?view=cm&fs=1&to=help%2Bapp%40dusklane.test"
              "&su=%5BBug%5D+Problema+no+Dusklane"
              "&body=Ol%C3%A1+equipe%21%0A%0Aa+%26+b+%3D+c%3F%0A100%25+%5Bok%5D+~x_y.z-1%2B2%2F3");
    // A single backslash before n is no line break.
    EXPECT_TRUE(HelpController::mailComposeUrl("a\\nb", "s").endsWith("&body=a%5Cnb"));
}

// The taps come at 0 and 200 ms and the opening at 400 ms, as 200 + 199 + 1 shows. The second tap
// neither restarts the wait nor opens a composer of its own.
TEST_F(HelpControllerTest, TwoTapsOnAMailOptionWithin400msOpenOneComposer)
{
    HelpController help;
    QSignalSpy opening(&help, &HelpController::openingIndexChanged);
    auto first = help.openContactOption(1, &m_page);
    // Set as soon as the call is made, before the wait, so the page can mark the option. The value
    // is -1 when nothing is being opened.
    EXPECT_EQ(help.openingIndex(), 1);
    m_clock->advance(200ms);
    auto second = help.openContactOption(1, &m_page);
    EXPECT_TRUE(m_opener->opened.isEmpty());
    m_clock->advance(199ms);
    EXPECT_TRUE(m_opener->opened.isEmpty()) << "opens only after 400 ms";
    m_clock->advance(1ms);
    ASSERT_EQ(m_opener->opened.size(), 1);
    EXPECT_EQ(help.openingIndex(), -1);
    // One change to 1 and one back to -1; the ignored tap adds none.
    EXPECT_EQ(opening.count(), 2);
    // Nobody is signed in here, so index 1 is the bug report.
    const auto bug = help.getContactOptions(&m_page).at(1);
    EXPECT_EQ(m_opener->opened[0], HelpController::mailComposeUrl(bug.body, bug.subject)) << "handed on unchanged";
    const QUrlQuery query = queryOf(m_opener->opened[0]);
    EXPECT_EQ(query.queryItemValue("su", QUrl::FullyDecoded), "[Bug] Issue in Dusklane");
    EXPECT_TRUE(
        query.queryItemValue("body", QUrl::FullyDecoded).startsWith("Hello team!\n\nI found the following issue"));
    EXPECT_EQ(query.queryItemValue("to", QUrl::FullyDecoded), "help+app@dusklane.test");
}

// A link skips the 400 ms: it is open, and its mark cleared, before the clock has moved.
TEST_F(HelpControllerTest, TheInstagramLinkOpensAtOnceAndAFailedOpenStillClearsTheMark)
{
    HelpController help;
    auto link = help.openContactOption(0, &m_page);
    ASSERT_EQ(m_opener->opened, QStringList{"https://www.instagram.com/dusklane.test/"});
    EXPECT_EQ(help.openingIndex(), -1);

    // From here on the opener refuses. The second address is still recorded, the mark must go back
    // to -1 so the page does not stay busy, and the log names the failure.
    m_opener->succeed = false;
    kit::LogCapture log;
    auto mail = help.openContactOption(1, &m_page);
    m_clock->advance(400ms);
    EXPECT_EQ(m_opener->opened.size(), 2);
    EXPECT_EQ(help.openingIndex(), -1);
    EXPECT_TRUE(log.contains("[HelpController] Não foi possível abrir o email."));
}

// The typed text is trimmed at its ends, keeps its inner line break, and is followed by a blank
// line and the template.
TEST_F(HelpControllerTest, ASuggestionInPortugueseGoesAboveTheTemplate)
{
    useLanguage(AppLocalizations::portuguese());
    HelpController help;
    EXPECT_EQ(help.mailFooter(&m_page, thisSystem()), ptFooter());
    help.setSuggestionText("  Quero um tema de praia\ncom ondas  ");
    QSignalSpy sending(&help, &HelpController::isSendingSuggestionChanged);
    auto task = help.sendSuggestion(&m_page);
    EXPECT_TRUE(help.isSendingSuggestion());
    // Comes while the first call is still sending and has to be ignored; the single opened address
    // and the two signal changes below confirm it.
    auto ignored = help.sendSuggestion(&m_page);
    m_clock->advance(400ms);
    // The wait is over after the clock step, but the call may still need turns of the event loop,
    // so the flag is waited for.
    ASSERT_TRUE(waitUntil([&] { return !help.isSendingSuggestion(); }));
    ASSERT_EQ(m_opener->opened.size(), 1);
    EXPECT_EQ(sending.count(), 2);
    const QUrlQuery query = queryOf(m_opener->opened[0]);
    EXPECT_EQ(query.queryItemValue("su", QUrl::FullyDecoded), "[Contato] Dusklane");
    EXPECT_EQ(query.queryItemValue("body", QUrl::FullyDecoded),
              QStringLiteral("Quero um tema de praia\ncom ondas\n\n") + ptFooter());
    EXPECT_EQ(help.suggestionText(), "  Quero um tema de praia\ncom ondas  ") << "the typed text stays";

    // Blanks trim to nothing, so the mail is the template alone, without the two line breaks in
    // front.
    help.setSuggestionText("   ");
    auto empty = help.sendSuggestion(&m_page);
    m_clock->advance(400ms);
    ASSERT_TRUE(waitUntil([&] { return m_opener->opened.size() == 2; }));
    EXPECT_EQ(queryOf(m_opener->opened[1]).queryItemValue("body", QUrl::FullyDecoded), ptFooter());
}

// Nothing is typed, so each mail consists of that language's template, and each translation has to
// take in the system text itself.
TEST_F(HelpControllerTest, EveryLanguageNamesTheSystemItRunsOn)
{
    const QString system = thisSystem();
    ASSERT_TRUE(system.contains(QSysInfo::kernelVersion()));
    for (const auto& strings :
         {AppLocalizations::english(), AppLocalizations::portuguese(), AppLocalizations::spanish()}) {
        useLanguage(strings);
        HelpController help;
        auto task = help.sendSuggestion(&m_page);
        m_clock->advance(400ms);
        ASSERT_TRUE(waitUntil([&] { return !help.isSendingSuggestion(); }));
        const QString body = queryOf(m_opener->opened.back()).queryItemValue("body", QUrl::FullyDecoded);
        // The words before the colon differ by language, so the match starts at the colon and runs
        // into the next line, which is the same in all three.
        EXPECT_TRUE(body.contains(QStringLiteral(": ") + system + QStringLiteral("\n- App: Dusklane\n")))
            << body.toStdString();
        // This relies on the tests running on another system, whose own name does not contain the
        // word.
        EXPECT_FALSE(body.contains(QStringLiteral("Windows"))) << body.toStdString();
    }
}

// Both waits are pending when the controller is destroyed, and their tasks outlive it. When the
// clock reaches 400 ms they must not touch the destroyed object or open an address.
TEST_F(HelpControllerTest, AControllerClosedDuringTheWaitOpensNothing)
{
    auto help = std::make_unique<HelpController>();
    auto task = help->openContactOption(1, &m_page);
    auto suggestion = help->sendSuggestion(&m_page);
    help.reset();
    m_clock->advance(400ms);
    EXPECT_TRUE(m_opener->opened.isEmpty());
}

TEST_F(HelpControllerTest, SystemInfoNamesTheRealSystemAndTheVersion)
{
    const services::SystemInfo info = runTask(services::getSystemInfo());
    EXPECT_EQ(info.operatingSystem, QSysInfo::prettyProductName());
    EXPECT_FALSE(info.operatingSystem.isEmpty());
    // The macro is joined to the letter V at compile time, so the expected version comes from the
    // build and needs no second copy here.
    EXPECT_EQ(info.appVersion, QStringLiteral("V" DUSKLANE_APP_VERSION));
}

} // namespace
} // namespace app::testing
