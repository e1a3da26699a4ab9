/*
 * Plays manifests to the update check and reads back what the service then reports: whether an
 * update exists, its version, its notes and the page to download it from. Version comparison is
 * tested on its own, without a server. The other tests put a manifest up, by restarting the dev
 * back end or by a fault that replaces the answer, then run init() or checkForUpdate(), then read
 * the state. The service is one shared instance, so loops over cases call restartServices() before
 * each new manifest.
 */
#include "accounts_test_support.h"

#include "services/settings/system_info.h"
#include "services/app/update_service.h"

#include <QSignalSpy>

namespace app::testing {
namespace {

using services::UpdateService;

// `newer` is the answer expected for `candidate` measured against `current`; equal versions expect
// false.
struct VersionCase {
    const char* candidate;
    const char* current;
    bool newer;
};

TEST(UpdateVersionTest, PartByPartAsDecimalIntegers)
{
    // Parts compare as numbers, so 10 beats 9 in "1.10.0" against "1.9.3", where text order would
    // say otherwise. A missing part counts as 0, which makes "2.0" equal to "2.0.0", and so does
    // an empty one: "1..1" reads as 1, 0, 1. "010" is ten; read as octal it would be 8 and lose to
    // 9.
    const VersionCase cases[] = {
        {"1.10.0", "1.9.3", true},
        {"1.9.3", "1.10.0", false},
        {"2.0", "2.0.0", false},
        {"2.0.0", "2.0", false},
        {"2.0.1", "2.0", true},
        {"1.2.3-beta", "1.2.2", false}, // "3-beta" counts as 0
        {"1.2.2", "1.2.3-beta", true},
        {"2", "1.9", true},
        {"v2.0", "1.0", false}, // "v2" is no number
        {"+3.0", "2.9", true},
        {"", "1.0", false},
        {"1.0", "", false},
        {"1..1", "1.0.0", true},
        {"010.0", "9.9", true},
        {"1.0", "1.0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.candidate) + " vs " + c.current);
        EXPECT_EQ(UpdateService::isNewerVersion(QString::fromLatin1(c.candidate), QString::fromLatin1(c.current)),
                  c.newer);
    }
}

class UpdateServiceTest : public AccountsTest {
protected:
    UpdateService& updates() { return UpdateService::instance(); }
    // The address expected whenever the manifest gives no usable one. Built from serverUrl() on
    // each call, so it follows a restarted server.
    QString downloadPage() const { return serverUrl() + QStringLiteral("/pages/download.html"); }

    // The dev back end started anew with another manifest version.
    void restartServerWithManifest(const std::string& version)
    {
        // The services restart last, when the server with the new manifest is already up.
        m_server->stop();
        startServer(version);
        restartServices();
    }

    // The fault has no "times" limit, so callers run clearFaults() before they put up the next
    // body. The body travels as JSON text and must be valid UTF-8.
    void serveManifest(const QByteArray& body, int status = 200)
    {
        addFault(QJsonObject{
            {"method", "GET"}, {"path", "/_app_manifest.json"}, {"status", status}, {"body", QString::fromUtf8(body)}});
    }
};

TEST_F(UpdateServiceTest, NewerSameAndOlderManifestVersionsOfTheDevServer)
{
    const QString running = services::applicationVersion();
    ASSERT_EQ(running, QStringLiteral(DUSKLANE_APP_VERSION));

    // Attached before init(), or the signal sent at the start of the check would be missed.
    QSignalSpy spy(&updates(), &UpdateService::changed);
    runTask(updates().init());
    EXPECT_EQ(spy.count(), 2) << "once when the check starts, once when it ends";
    EXPECT_EQ(updates().currentVersion(), running);
    EXPECT_TRUE(updates().updateAvailable());
    EXPECT_FALSE(updates().isChecking());
    EXPECT_EQ(updates().latestVersion(), QString::fromLatin1(kManifestVersion));
    // The heading repeats the manifest's version, so the literal 9.4.1 has to change together with
    // kManifestVersion.
    EXPECT_EQ(updates().releaseNotes(),
              QStringLiteral("Novidades da versão 9.4.1:\n• Faster start\n• New collections"));
    EXPECT_EQ(updates().downloadUrl(), downloadPage());

    // The same version and an older one: no update is offered, yet latestVersion() still reports
    // what the manifest said.
    for (const std::string& version : {running.toStdString(), std::string("0.9.9")}) {
        SCOPED_TRACE(version);
        restartServerWithManifest(version);
        runTask(updates().init());
        EXPECT_FALSE(updates().updateAvailable());
        EXPECT_EQ(updates().latestVersion(), QString::fromStdString(version));
    }
}

TEST_F(UpdateServiceTest, AnUnreachableSiteKeepsTheDefaults)
{
    // Only the site address moves to a port where no answer is expected; the API address stays
    // good. The manifest and the default page both hang on SITE_BASE_URL.
    services::EnvConfig::instance().setValues({{"API_BASE_URL", serverUrl()}, {"SITE_BASE_URL", "http://127.0.0.1:9"}});
    kit::LogCapture log;
    runTask(updates().init());
    EXPECT_FALSE(updates().updateAvailable());
    EXPECT_FALSE(runTask(updates().checkForUpdate()));
    EXPECT_FALSE(updates().isChecking());
    EXPECT_EQ(updates().latestVersion(), QString());
    EXPECT_EQ(updates().releaseNotes(), QString());
    EXPECT_EQ(updates().downloadUrl(), QStringLiteral("http://127.0.0.1:9/pages/download.html"));
    // One line for init() and one for the explicit check: a failure is logged and returned as
    // false, not thrown.
    EXPECT_EQ(log.lines().filter("[UpdateService] Falha ao verificar atualização: ").size(), 2)
        << log.lines().join("\n").toStdString();
}

TEST_F(UpdateServiceTest, ManifestShapes)
{
    // `latest` can be filled while `available` is false. `failureLogged` tells a manifest that
    // cannot be read from a plain refusal such as 404, which stays silent.
    struct Case {
        const char* name;
        QByteArray body;
        int status;
        bool available;
        QString latest;
        QString notes;
        bool failureLogged;
    };
    const QString none;
    // A missing "pt" list falls back to "en", but an empty "pt" list does not: it gives the
    // general sentence. A note's number is written as text, and a note without text shows as
    // "null". With the numeric downloadUrl the version is already kept when the check fails, hence
    // "99.0" without an update.
    const Case cases[] = {
        {"number version", R"({"latest_version": 99})", 200, true, "99", none, false},
        {"spaces around", R"({"latest_version": "  99.1 "})", 200, true, "99.1", none, false},
        {"wrong version form", R"({"latest_version": "version-ten"})", 200, false, "version-ten", none, false},
        {"no version", R"({"downloadUrl": "https://example.com/get"})", 200, false, "", none, false},
        {"only en notes", R"({"latest_version": "99.0", "changelog": {"en": [{"text": "One"}, {"text": 2}]}})", 200,
         true, "99.0", "Novidades da versão 99.0:\n• One\n• 2", false},
        {"pt first", R"({"latest_version": "99.0", "changelog": {"pt": [{"text": "Um"}], "en": [{"text": "One"}]}})",
         200, true, "99.0", "Novidades da versão 99.0:\n• Um", false},
        {"empty pt list", R"({"latest_version": "99.0", "changelog": {"pt": [], "en": [{"text": "One"}]}})", 200, true,
         "99.0", "Nova versão disponível para download.", false},
        {"note without text", R"({"latest_version": "99.0", "changelog": {"pt": [{"title": "x"}, "plain"]}})", 200,
         true, "99.0", "Novidades da versão 99.0:\n• null\n• null", false},
        {"not json", "{not json", 200, false, "", none, true},
        {"a list", "[1, 2]", 200, false, "", none, true},
        {"download url not a text", R"({"latest_version": "99.0", "downloadUrl": 7})", 200, false, "99.0", none, true},
        {"not found", R"({"latest_version": "99.0"})", 404, false, "", none, false},
        {"server error", R"({"latest_version": "99.0"})", 500, false, "", none, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a fresh start the "99.0" of one case could still be there when "not json"
        // expects an empty version.
        restartServices();
        clearFaults();
        serveManifest(c.body, c.status);
        kit::LogCapture log;
        runTask(updates().init());
        EXPECT_EQ(updates().updateAvailable(), c.available);
        EXPECT_EQ(updates().latestVersion(), c.latest);
        EXPECT_EQ(updates().releaseNotes(), c.notes);
        EXPECT_EQ(log.contains("[UpdateService] Falha ao verificar atualização: "), c.failureLogged);
        // c.name is a plain char pointer, so QByteArray is needed to compare the text and not the
        // address. This row also shows that the manifest's address is taken over even when it
        // names no version.
        if (QByteArray(c.name) == "no version") {
            EXPECT_EQ(updates().downloadUrl(), QStringLiteral("https://example.com/get"));
        } else {
            EXPECT_EQ(updates().downloadUrl(), downloadPage());
        }
    }
}

TEST_F(UpdateServiceTest, ADownloadAddressThatIsNotHttpsKeepsTheDefaultPage)
{
    for (const char* url :
         {"http://downloads.example.com/setup.exe", "file:///etc/passwd", "javascript:alert(1)", "not a url"}) {
        SCOPED_TRACE(url);
        restartServices();
        clearFaults();
        serveManifest(QJsonDocument(QJsonObject{{"latest_version", "99.0"}, {"downloadUrl", url}}).toJson());
        runTask(updates().init());
        // A text address that is refused costs only the address; the update itself is still
        // offered. A number in its place, as in ManifestShapes, ends the whole check.
        EXPECT_TRUE(updates().updateAvailable());
        EXPECT_EQ(updates().downloadUrl(), downloadPage());
    }
}

TEST_F(UpdateServiceTest, ASecondCheckWhileOneRunsIsRefusedWithoutANotification)
{
    // Holds the manifest back for 300 ms, so that the first check is still running when the second
    // is asked for.
    addFault(QJsonObject{{"path", "/_app_manifest.json"}, {"delay_ms", 300}, {"times", 1}});
    auto first = updates().init();
    ASSERT_TRUE(updates().isChecking());
    // Attached after the first check has announced its start, so it counts 0 for the refused call
    // and then 1 when the first check ends.
    QSignalSpy spy(&updates(), &UpdateService::changed);
    EXPECT_FALSE(runTask(updates().checkForUpdate()));
    EXPECT_EQ(spy.count(), 0);
    runTask(std::move(first));
    EXPECT_TRUE(updates().updateAvailable());
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(UpdateServiceTest, TheManifestGoesOutWithoutTokenOrLanguage)
{
    startSession();
    ASSERT_EQ(signIn(kCreatorEmail), std::nullopt);
    // Drops the requests made by signing in; the single entry expected below is then the manifest
    // request.
    clearRequests();
    runTask(updates().init());
    auto result = control("GET", "/__test/requests");
    const QJsonArray entries =
        QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object().value("data").toArray();
    ASSERT_EQ(entries.size(), 1);
    const QJsonObject headers = entries.at(0).toObject().value("headers").toObject();
    // Proves that headers were recorded at all. With an empty object the check for a missing
    // "authorization" would pass without meaning anything.
    EXPECT_TRUE(headers.contains("host")) << QJsonDocument(headers).toJson().toStdString();
    EXPECT_FALSE(headers.contains("authorization"));
    // Qt would send the system's language unless told otherwise: "any language" says none of the user's.
    EXPECT_EQ(headers.value("accept-language").toString("*"), "*");
}

} // namespace
} // namespace app::testing
