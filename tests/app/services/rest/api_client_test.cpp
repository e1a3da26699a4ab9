/*
 * Drives the API client against a local back end whose faults, delays and recorded requests the
 * tests control, and checks what is sent, returned, cached, stored and logged. An error status
 * comes back as a response, while a request without a usable answer raises kit::Failure and leaves
 * a log line, unless a stored answer can take its place. The age of cached answers and the pauses
 * between renewal tries follow m_clock, so days pass at once. Tests that need special headers or
 * timing start their own server, then call restartClient so that the client reads the new base
 * URL.
 */
#include "rest_test_support.h"

#include "kit/core/failure.h"
#include "kit/core/json.h"
#include "kit/core/log.h"
#include "services/rest/response_cache.h"
#include "services/settings/settings_controller.h"
#include "services/rest/token_store.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTimer>
#include <QTest>
#include <QTcpSocket>

#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using app::services::ApiResponse;

namespace app::testing {
namespace {

using namespace std::chrono_literals;

// Adds to the shared fixture what these tests repeat: starting the client anew, expecting a logged
// failure, listing the cache files and letting renewal pauses pass.
class ApiClientTest : public RestTest {
protected:
    // A fresh client (and fresh singletons) whose .env names `baseUrl`.
    void restartClient(const QString& baseUrl)
    {
        // The reset has to come first, since the folders, clock and settings below belong to the
        // new singletons. They must be in place before init(), which reads the stored tokens and
        // opens the cache.
        kit::resetSingletonsForTests();
        kit::StandardFolders::instance().setApplicationSupport(appSupport());
        kit::StandardFolders::instance().setTemporary(m_dir.filePath("tmp"));
        kit::StandardFolders::instance().setCache(m_dir.filePath("cache"));
        kit::setClock(m_clock);
        services::EnvConfig::instance().setValues({{"API_BASE_URL", baseUrl}});
        // The same storage object is handed over again, so saved tokens survive the restart, while
        // tokens held just in memory are lost.
        api().setSecureStorage(m_storage);
        runTask(api().init());
    }

    // `start` runs under the log capture: a task runs up to its first wait as soon as it is made.
    void expectRaises(const std::function<QCoro::Task<ApiResponse>()>& start, const QString& logFragment)
    {
        kit::LogCapture log;
        EXPECT_THROW(runTask(start()), kit::Failure);
        EXPECT_TRUE(log.contains(logFragment)) << log.lines().join("\n").toStdString();
    }

    // Hidden files are listed too, so a leftover whose name starts with a full stop would also
    // face the checks on names and modes.
    QStringList cacheFiles() { return QDir(api().responseCache()->folder()).entryList(QDir::Files | QDir::Hidden); }

    // While it lives, waits on the test's clock (the pauses between renewal tries) go by at once.
    class ClockTicker {
    public:
        // Keeps a reference to the test, so the ticker has to be gone before the fixture is. The
        // tests create it as a local variable.
        explicit ClockTicker(ApiClientTest& test)
        {
            QObject::connect(&m_timer, &QTimer::timeout, [&test] {
                // The clock moves just when something is waiting on it, which keeps cached answers
                // from ageing needlessly. The step is twice the retry pause, so one tick is enough
                // to end such a pause.
                if (test.m_clock->pendingDelays() > 0)
                    test.m_clock->advance(test.api().timeouts().renewalRetry * 2);
            });
            m_timer.start(5);
        }

    private:
        // The connection ends with its sender, so destroying the ticker also stops the lambda that
        // refers to the test.
        QTimer m_timer;
    };
};

TEST_F(ApiClientTest, PathGetsALeadingSlashAndTheTrimmedBaseUrl)
{
    // Covers spaces on both sides and a trailing slash in one value. The path requested below has
    // no leading slash, so a plain join would run host and path together.
    restartClient("  " + serverUrl() + "/  ");
    EXPECT_EQ(api().baseUrl(), serverUrl());
    const ApiResponse response = get("wallpapers?limit=2");
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_TRUE(response.isJson);
    const auto seen = serverRequests("/wallpapers");
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].query, "limit=2");
}

TEST_F(ApiClientTest, RefusedBaseUrlRaisesWithoutSending)
{
    // This plain http URL names a remote host, unlike the loopback http URLs that the other tests
    // use successfully.
    restartClient("http://api.example.com");
    expectRaises([&] { return api().get("/wallpapers"); }, "[ApiClient] Error on request: ");
    expectRaises([&] { return api().postMultipart({}, m_dir.filePath("x.jpg")); },
                 "[ApiClient] Error on multipart request: ");
}

TEST_F(ApiClientTest, HeadersCarryTheTokenOnlyWhenSignedInAndTheLanguage)
{
    get("/media-types");
    const auto anonymous = serverRequests("/media-types");
    ASSERT_EQ(anonymous.size(), 1);
    EXPECT_FALSE(anonymous[0].headers.contains("authorization"));
    // No language has been chosen at this point, so "en" is the default.
    EXPECT_EQ(anonymous[0].headers.value("accept-language").toString(), "en");

    services::SettingsController::instance().setLanguage("pt");
    signIn(kUserEmail);
    get("/auth/me");
    // Makes the next request meet a 401, which brings a renewal into the list of requests checked
    // below.
    expireAccessTokens();
    get("/me/favorites");
    for (const auto& request : serverRequests()) {
        SCOPED_TRACE((request.method + " " + request.path).toStdString());
        // The renewal is the exception: it goes out without the access token and without the
        // chosen language.
        if (request.path == "/auth/refresh") {
            EXPECT_FALSE(request.headers.contains("authorization"));
            EXPECT_EQ(request.headers.value("accept-language").toString(), "*");
        } else {
            EXPECT_TRUE(request.headers.contains("authorization"));
            EXPECT_EQ(request.headers.value("accept-language").toString(), "pt");
        }
    }
    EXPECT_EQ(serverRequests("/auth/refresh").size(), 1);
}

TEST_F(ApiClientTest, ErrorStatusesAreResponsesAndAFailedGetFallsBackToItsStoredAnswer)
{
    // Nothing stored yet: the 500 itself comes back.
    addFault({{"method", "GET"}, {"path", "/wallpapers"}, {"status", 500}, {"times", 1}});
    ApiResponse first = get("/wallpapers");
    EXPECT_EQ(first.statusCode, 500);
    EXPECT_FALSE(first.fromCache);

    // The single fault is used up, so this request succeeds and fills the store for the cases
    // below.
    const ApiResponse stored = get("/wallpapers");
    ASSERT_EQ(stored.statusCode, 200);
    struct Case {
        QJsonObject fault;
        int status;
        bool fromCache;
    };
    // A missing page, a failing server and a dropped connection give way to the stored answer. The
    // 401 and 403 come back as they are, so old data does not hide that access was refused.
    const Case cases[] = {
        {{{"status", 500}}, 200, true},
        {{{"status", 404}}, 200, true},
        {{{"status", 503}, {"body", "<html>down</html>"}, {"content_type", "text/html"}}, 200, true},
        {{{"drop", true}}, 200, true},
        {{{"status", 403}}, 403, false},
        {{{"status", 401}}, 401, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QJsonDocument(c.fault).toJson(QJsonDocument::Compact).toStdString());
        // The case is const, so the rule is completed in a copy. With times set to 1 it is spent
        // before the next round.
        QJsonObject rule = c.fault;
        rule.insert("method", "GET");
        rule.insert("path", "/wallpapers");
        rule.insert("times", 1);
        addFault(rule);
        const ApiResponse response = get("/wallpapers");
        EXPECT_EQ(response.statusCode, c.status);
        EXPECT_EQ(response.fromCache, c.fromCache);
        // The status alone would not prove much: the body must be the stored one and not, for
        // example, the HTML page sent with the 503.
        if (c.fromCache) {
            EXPECT_EQ(response.body, stored.body);
        }
    }

    // The fallback is for reading. A failed POST keeps its own status even though the store has
    // entries by now.
    addFault({{"method", "POST"}, {"path", "/auth/login"}, {"status", 500}, {"times", 1}});
    const ApiResponse post = runTask(api().post("/auth/login", kit::Json{{"email", "a@b.c"}}));
    EXPECT_EQ(post.statusCode, 500);
    EXPECT_FALSE(post.fromCache);
    EXPECT_TRUE(post.isJson);
}

TEST_F(ApiClientTest, NoAnswerRaisesAndIsLogged)
{
    // The rule has no limit on purpose: Qt may send a request again when its connection closes
    // early, and that repeat has to be dropped too.
    addFault({{"method", "GET"}, {"path", "/media-types"}, {"drop", true}});
    expectRaises([&] { return api().get("/media-types"); }, "[ApiClient] Error on request: ");
    addFault({{"method", "POST"}, {"path", "/auth/login"}, {"drop", true}});
    expectRaises([&] { return api().post("/auth/login", kit::Json::object()); }, "[ApiClient] Error on request: ");
    // A cut-off body is no answer either.
    clearFaults();
    // The drop rule for this path would still be in force, which is why the faults are cleared
    // before this one is added.
    addFault({{"method", "GET"}, {"path", "/media-types"}, {"truncate_bytes", 5}});
    expectRaises([&] { return api().get("/media-types"); }, "[ApiClient] Error on request: ");
}

TEST_F(ApiClientTest, BodiesThatAreNotJsonComeBackAsText)
{
    struct Case {
        QString body;
        QString contentType;
        bool isJson;
    };
    // The declared type does not make a body JSON: the second one claims application/json but
    // breaks off, so it is returned as text. The third parses under a less common JSON type.
    const Case cases[] = {
        {"<html><body>Gateway</body></html>", "text/html", false},
        {"{\"data\": [1, 2", "application/json", false},
        {"{\"data\": [1, 2.0]}", "application/problem+json", true},
        {"plain words", "text/plain; charset=utf-8", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        addFault({{"method", "GET"},
                  {"path", "/media-types"},
                  {"status", 200},
                  {"body", c.body},
                  {"content_type", c.contentType},
                  {"times", 1}});
        const ApiResponse response = get("/media-types");
        EXPECT_EQ(response.statusCode, 200);
        EXPECT_EQ(response.isJson, c.isJson);
        if (!c.isJson) {
            EXPECT_EQ(response.body, kit::Json(c.body));
        } else {
            const auto list = services::listAnswer(response);
            ASSERT_TRUE(list);
            // 1 stays an integer and 2.0 stays a float. The models depend on this difference,
            // since they refuse 5.0 as a count.
            EXPECT_TRUE((*list)[0].is_number_integer());
            EXPECT_TRUE((*list)[1].is_number_float());
        }
    }
}

TEST(AnswerShapes, ListsAndObjectsWithAndWithoutTheDataEnvelope)
{
    // Builds the response by hand, so the shape helpers are tested without a server or a client.
    const auto json = [](const char* text) {
        ApiResponse response;
        response.statusCode = 200;
        response.body = kit::parseJson(QByteArray(text));
        response.isJson = true;
        return response;
    };
    struct Case {
        const char* body;
        std::optional<int> listSize;
        const char* object;
    };
    // Only "data" acts as an envelope; "items" is left in place. An object gives no list, while
    // asking for the object of a list answer returns the list itself.
    const Case cases[] = {
        {"{\"data\":[1,2]}", 2, "[1,2]"},
        {"[1,2,3]", 3, "[1,2,3]"},
        {"{\"data\":{\"id\":\"a\"}}", std::nullopt, "{\"id\":\"a\"}"},
        {"{\"id\":\"a\"}", std::nullopt, "{\"id\":\"a\"}"},
        {"{\"items\":[1]}", std::nullopt, "{\"items\":[1]}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const ApiResponse response = json(c.body);
        const auto list = services::listAnswer(response);
        EXPECT_EQ(list ? std::optional<int>(int(list->size())) : std::nullopt, c.listSize);
        EXPECT_EQ(kit::toCompactJson(services::objectAnswer(response)), QByteArray(c.object));
    }
    // The body here is a JSON string that merely looks like a list. Text is not parsed a second
    // time.
    ApiResponse text;
    text.body = QStringLiteral("[1]");
    EXPECT_FALSE(services::listAnswer(text));
}

TEST_F(ApiClientTest, AServerThatAnswersGarbageRaises)
{
    // A plain TCP server is used because an HTTP library would not send a reply that breaks the
    // protocol.
    QTcpServer garbage;
    ASSERT_TRUE(garbage.listen(QHostAddress::LocalHost));
    QObject::connect(&garbage, &QTcpServer::newConnection, [&garbage] {
        // One signal may stand for several waiting connections, so the loop empties the queue.
        while (QTcpSocket* socket = garbage.nextPendingConnection()) {
            // Naming the socket as context ties the handler to its lifetime, so it cannot run on a
            // deleted socket.
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                socket->readAll();
                socket->write("\x01\x02 not http at all\r\n\r\n");
                socket->disconnectFromHost();
            });
        }
    });
    // No port was given to listen(), so the system picked a free one, which is known just now.
    restartClient(QStringLiteral("http://127.0.0.1:%1").arg(garbage.serverPort()));
    expectRaises([&] { return api().get("/wallpapers"); }, "[ApiClient] Error on request: ");
}

TEST_F(ApiClientTest, AFreshEntryIsServedWithoutARequestAndAStaleOneIsRevalidated)
{
    const QString id = firstWallpaperId();
    const ApiResponse download = get("/wallpapers/" + id + "/download");
    // The media URL comes from the download answer. Its path and query are put together again
    // because the client adds the base URL itself, and dropping the query could ask for something
    // else.
    const QUrl media(QString::fromStdString(objectAnswer(download).value("url", std::string())));
    const QString mediaPath = media.path() + (media.hasQuery() ? "?" + media.query() : QString());
    // Forgets the requests made while preparing, so the counts below start at zero.
    clearRequests();

    const ApiResponse first = get(mediaPath);
    ASSERT_EQ(first.statusCode, 200);
    const ApiResponse second = get(mediaPath);
    EXPECT_TRUE(second.fromCache);
    EXPECT_EQ(second.body, first.body);
    EXPECT_EQ(serverRequests(media.path()).size(), 1);

    // Past its max-age of an hour: asked again with its ETag, and the 304 gives the stored answer.
    m_clock->advance(2h);
    const ApiResponse third = get(mediaPath);
    // The server answered 304, as checked below, but the caller sees the stored 200 with its body
    // and does not have to know about revalidation.
    EXPECT_EQ(third.statusCode, 200);
    EXPECT_TRUE(third.fromCache);
    EXPECT_EQ(third.body, first.body);
    const auto seen = serverRequests(media.path());
    ASSERT_EQ(seen.size(), 2);
    EXPECT_TRUE(seen[1].headers.contains("if-none-match"));
    EXPECT_EQ(seen[1].status, 304);

    // The download answer is no-store: never kept, always asked.
    get("/wallpapers/" + id + "/download");
    // One is the proof here: the first download request was cleared, so an answer taken from the
    // store would leave the count at zero.
    EXPECT_EQ(serverRequests("/wallpapers/" + id + "/download").size(), 1);
}

TEST_F(ApiClientTest, ARefreshAsksTheServerEvenForAFreshEntry)
{
    const QString id = firstWallpaperId();
    const QUrl media(
        QString::fromStdString(objectAnswer(get("/wallpapers/" + id + "/download")).value("url", std::string())));
    const QString mediaPath = media.path() + (media.hasQuery() ? "?" + media.query() : QString());
    const ApiResponse first = get(mediaPath);
    ASSERT_EQ(first.statusCode, 200);
    clearRequests();

    // First shows that the entry is fresh and needs no request. Otherwise the request seen after
    // the refresh could be an ordinary revalidation.
    EXPECT_TRUE(get(mediaPath).fromCache);
    EXPECT_TRUE(serverRequests(media.path()).isEmpty());
    const ApiResponse refreshed = runTask(api().get(mediaPath, services::ApiClient::CacheMode::Refresh));
    EXPECT_EQ(refreshed.statusCode, 200);
    EXPECT_EQ(refreshed.body, first.body);
    auto seen = serverRequests(media.path());
    ASSERT_EQ(seen.size(), 1);
    // A refresh ignores freshness but still sends the ETag, so an unchanged answer costs a 304 and
    // not a second download.
    EXPECT_EQ(seen[0].status, 304);

    // Offline, a refresh still gets the stored answer.
    addFault({{"method", "GET"}, {"path", media.path()}, {"drop", true}});
    // Falling back to the stored answer counts as success, so no error line may be written.
    kit::LogCapture log;
    const ApiResponse offline = runTask(api().get(mediaPath, services::ApiClient::CacheMode::Refresh));
    EXPECT_TRUE(offline.fromCache);
    EXPECT_EQ(offline.body, first.body);
    EXPECT_FALSE(log.contains("[ApiClient] Error on request: "));
    // One request belongs to the refresh before. The dropped one may reach the server more than
    // once, because Qt can repeat it, so the count has just a lower bound.
    EXPECT_GE(serverRequests(media.path()).size(), 2);
}

TEST_F(ApiClientTest, ALongMaxAgeDoesNotOutliveSevenDays)
{
    httplib::Server lasting;
    // The handler runs on the server's thread while the test reads the counter, hence the atomic.
    std::atomic<int> served{0};
    lasting.Get("/lasting", [&](const httplib::Request&, httplib::Response& res) {
        ++served;
        // The value is 30 days in seconds (30 * 86400), well past the seven-day limit under test.
        res.set_header("Cache-Control", "private, max-age=2592000");
        // The body carries the number of the answer, so a test can tell a stored first answer from
        // a newly fetched second one.
        res.set_content("{\"n\":" + std::to_string(served.load()) + "}", "application/json");
    });
    // One request per connection, so stopping the server does not wait out a kept-alive one.
    lasting.set_keep_alive_max_count(1);
    // Declared after the server so that it is destroyed first, while the server it runs still
    // exists.
    const ServingThread serving(lasting);
    restartClient(serving.baseUrl());

    EXPECT_EQ(get("/lasting").body.value("n", kit::Json()), kit::Json(1));
    m_clock->advance(std::chrono::hours(6 * 24));
    const ApiResponse sixDays = get("/lasting");
    EXPECT_TRUE(sixDays.fromCache);
    EXPECT_EQ(served.load(), 1);
    // Now 8 days old: max-age would allow 22 more, but the limit of seven days decides and the
    // server is asked again.
    m_clock->advance(std::chrono::hours(2 * 24));
    const ApiResponse eightDays = get("/lasting");
    EXPECT_FALSE(eightDays.fromCache);
    EXPECT_EQ(eightDays.body.value("n", kit::Json()), kit::Json(2));
    EXPECT_EQ(served.load(), 2);
}

TEST_F(ApiClientTest, RevalidationKeepsTheTimeTheAnswerWasFirstStored)
{
    httplib::Server tagged;
    std::atomic<int> full{0};
    std::atomic<int> notModified{0};
    // The list of conditions is written on the server's thread and read by the test, so both sides
    // take this lock.
    std::mutex seenLock;
    std::vector<std::string> conditions;
    tagged.Get("/tagged", [&](const httplib::Request& req, httplib::Response& res) {
        // One day in seconds. The steps of two days below therefore find a stale entry.
        res.set_header("Cache-Control", "private, max-age=86400");
        res.set_header("ETag", "\"v1\"");
        {
            const std::lock_guard lock(seenLock);
            // A request without the header is recorded as an empty string, which the last check of
            // this test relies on.
            conditions.push_back(req.get_header_value("If-None-Match"));
        }
        // The 304 branch returns before the full counter moves, so n in the body counts just the
        // complete answers.
        if (req.get_header_value("If-None-Match") == "\"v1\"") {
            ++notModified;
            res.status = 304;
            return;
        }
        ++full;
        res.set_content("{\"n\":" + std::to_string(full.load()) + "}", "application/json");
    });
    tagged.set_keep_alive_max_count(1);
    const ServingThread serving(tagged);
    restartClient(serving.baseUrl());

    EXPECT_EQ(get("/tagged").body.value("n", kit::Json()), kit::Json(1));
    // Stale after a day: each 304 renews the freshness, but not the time of first storage.
    for (int day : {2, 4, 6}) {
        SCOPED_TRACE(day);
        m_clock->advance(std::chrono::hours(2 * 24));
        EXPECT_TRUE(get("/tagged").fromCache);
    }
    // The answers at 2, 4 and 6 days all came from the store, but after asking the server.
    EXPECT_EQ(notModified.load(), 3);
    m_clock->advance(std::chrono::hours(2 * 24)); // 8 days after it was first stored
    const ApiResponse late = get("/tagged");
    EXPECT_FALSE(late.fromCache);
    EXPECT_EQ(late.body.value("n", kit::Json()), kit::Json(2));
    const std::lock_guard lock(seenLock);
    // The last request carried no condition. With the ETag the server would have answered 304 and
    // the old body would have lived on past seven days.
    EXPECT_EQ(conditions.back(), "");
}

TEST_F(ApiClientTest, TheResponseCacheLivesInTheUsersCacheFolder)
{
    EXPECT_EQ(api().responseCache()->folder(), m_dir.filePath("cache") + "/response-cache");
    get("/wallpapers");
    EXPECT_FALSE(cacheFiles().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath("tmp/dusklane-response-cache")));

    // The variable belongs to the whole process, so its value is kept here and put back for the
    // tests that follow.
    const QByteArray saved = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir.filePath("xdg-cache")));
    EXPECT_EQ(kit::StandardFolders::defaultCache(), m_dir.filePath("xdg-cache") + "/dusklane");
    // A relative path is ignored and the folder under the home directory is used instead.
    qputenv("XDG_CACHE_HOME", "relative/ignored");
    EXPECT_EQ(kit::StandardFolders::defaultCache(), QDir::homePath() + "/.cache/dusklane");
    // A null array means that the variable was not set, which differs from set but empty. The
    // checks above use EXPECT, so a failure still reaches this restoration.
    if (saved.isNull()) {
        qunsetenv("XDG_CACHE_HOME");
    } else {
        qputenv("XDG_CACHE_HOME", saved);
    }
}

// A renewal still in flight when another session takes over must not touch that session.
TEST_F(ApiClientTest, ARenewalThatReturnsAfterTheSessionChangedIsDropped)
{
    // Both outcomes could do damage: a 200 brings new tokens for the old session, and a 401 would
    // normally end the session.
    for (const int refreshStatus : {200, 401}) {
        SCOPED_TRACE(refreshStatus);
        httplib::Server back;
        std::mutex lock;
        std::condition_variable released;
        bool arrived = false;
        bool release = false;
        std::vector<std::string> authorizations;
        back.Get("/me", [&](const httplib::Request& req, httplib::Response& res) {
            const std::string authorization = req.get_header_value("Authorization");
            {
                const std::lock_guard guard(lock);
                authorizations.push_back(authorization);
            }
            // Just the old token is refused, so the first request triggers a renewal and a repeat
            // with another token succeeds.
            res.status = authorization == "Bearer a-old" ? 401 : 200;
            res.set_content("{}", "application/json");
        });
        back.Post("/auth/refresh", [&](const httplib::Request&, httplib::Response& res) {
            std::unique_lock guard(lock);
            arrived = true;
            // Waiting gives up the lock, so the test can read arrived and set release. The
            // ten-second limit keeps the server thread from hanging if the test stops early.
            released.wait_for(guard, std::chrono::seconds(10), [&] { return release; });
            res.status = refreshStatus;
            res.set_content(refreshStatus == 200 ? R"({"access_token":"a-new","refresh_token":"r-new"})" : "{}",
                            "application/json");
        });
        const ServingThread serving(back);
        restartClient(serving.baseUrl());
        runTask(api().saveTokens("a-old", "r-old"));
        QSignalSpy expired(&api(), &services::ApiClient::sessionExpired);

        // The task starts at once and sends its request with a-old. It is collected further down,
        // after the session has changed.
        auto me = api().get("/me");
        // qWaitFor keeps the event loop running, which the client needs to receive the 401 and
        // send the renewal. A blocking wait would stall it.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const std::lock_guard guard(lock);
            return arrived;
        }));
        runTask(api().saveTokens("b-access", "b-refresh")); // another user signs in meanwhile
        {
            // Setting the flag under the lock prevents a lost wake-up: the handler cannot check
            // the flag and start waiting between the change and the notification.
            const std::lock_guard guard(lock);
            release = true;
        }
        released.notify_all();
        EXPECT_EQ(runTask(std::move(me)).statusCode, 200);
        EXPECT_EQ(api().accessToken(), QString("b-access"));
        EXPECT_EQ(api().refreshToken(), QString("b-refresh"));
        EXPECT_EQ(m_storage->values["refresh_token"], "b-refresh");
        EXPECT_EQ(expired.count(), 0);
        const std::lock_guard guard(lock);
        // The waiting request was repeated with the new session's token, not with the one from the
        // late renewal.
        EXPECT_EQ(authorizations.back(), "Bearer b-access");
    }
}

TEST_F(ApiClientTest, AnEntryOlderThanSevenDaysIsNeverServed)
{
    const ApiResponse stored = get("/wallpapers");
    // The rule has no limit, so from here on an answer can come just from the store.
    addFault({{"method", "GET"}, {"path", "/wallpapers"}, {"drop", true}});
    m_clock->advance(std::chrono::hours(6 * 24));
    const ApiResponse sixDays = get("/wallpapers");
    EXPECT_TRUE(sixDays.fromCache);
    EXPECT_EQ(sixDays.body, stored.body);

    // Eight days in total. The failed request finds nothing to fall back on, so it raises as if
    // nothing had been stored.
    m_clock->advance(std::chrono::hours(2 * 24));
    expectRaises([&] { return api().get("/wallpapers"); }, "[ApiClient] Error on request: ");
    // The entry is deleted from disk, not merely skipped. Alias files are left out of this check.
    EXPECT_TRUE(cacheFiles().filter(".entry").isEmpty()) << cacheFiles().join(",").toStdString();
}

TEST_F(ApiClientTest, UsersNeverSeeEachOthersStoredAnswers)
{
    signIn(kUserEmail);
    const ApiResponse mine = get("/auth/me");
    ASSERT_EQ(mine.statusCode, 200);
    // From here on the server stays silent for this path, so the account asking decides whether a
    // stored answer exists.
    addFault({{"method", "GET"}, {"path", "/auth/me"}, {"drop", true}});
    EXPECT_TRUE(get("/auth/me").fromCache);

    signIn(kCreatorEmail);
    expectRaises([&] { return api().get("/auth/me"); }, "[ApiClient] Error on request: ");
    // Being signed out is a case of its own: the stored answers of both accounts must stay out of
    // reach.
    runTask(api().clearTokens());
    expectRaises([&] { return api().get("/auth/me"); }, "[ApiClient] Error on request: ");
}

TEST_F(ApiClientTest, ARenewedTokenKeepsTheUsersStoredAnswers)
{
    signIn(kUserEmail);
    const ApiResponse mine = get("/auth/me");
    // The answer above was stored under the old access token. Forcing a renewal gives the same
    // user a new token, under which that answer must still be found.
    expireAccessTokens();
    EXPECT_EQ(get("/me/favorites").statusCode, 200);
    EXPECT_EQ(serverRequests("/auth/refresh").size(), 1);

    addFault({{"method", "GET"}, {"path", "/auth/me"}, {"drop", true}});
    const ApiResponse offline = get("/auth/me");
    EXPECT_TRUE(offline.fromCache);
    EXPECT_EQ(offline.body, mine.body);
}

TEST_F(ApiClientTest, CacheFilesArePrivateAndNamedByDigests)
{
    const TokenPair tokens = signIn(kUserEmail);
    get("/auth/me");
    // After the renewal two access tokens have been in use, and the files are searched for both:
    // tokens.access is the old one and api().accessToken() the current one.
    expireAccessTokens();
    get("/me/favorites");

    const QString folder = api().responseCache()->folder();
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
    // The mask removes the file type bits, leaving the permissions: access for the owner and for
    // nobody else.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // A name consists of 64 hex digits and one of two suffixes, so a request path or an e-mail
    // address cannot show up in it.
    const QRegularExpression digestName("^[0-9a-f]{64}\\.(entry|alias)$");
    const QStringList files = cacheFiles();
    // Without a lower bound an empty folder would pass the loop below without a single check.
    EXPECT_GE(files.size(), 3);
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(digestName.match(name).hasMatch());
        ASSERT_EQ(::stat(QFile::encodeName(folder + "/" + name).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        const QByteArray content = readFile(folder + "/" + name);
        EXPECT_FALSE(content.contains(tokens.access.toUtf8()));
        EXPECT_FALSE(content.contains(api().accessToken()->toUtf8()));
        EXPECT_FALSE(content.contains(api().refreshToken()->toUtf8()));
    }
}

TEST_F(ApiClientTest, AForeignOrLinkedCacheFolderDisablesTheCache)
{
    const QString target = m_dir.filePath("elsewhere");
    QDir().mkpath(target);
    QDir().mkpath(m_dir.filePath("tmp2"));
    // The link sits exactly where the client would create its folder, so following it would put
    // private answers into a place of someone else's choosing.
    ASSERT_TRUE(QFile::link(target, m_dir.filePath("tmp2/response-cache")));
    // restartClient is not used here because it would set the cache folder back to the normal one.
    kit::resetSingletonsForTests();
    kit::StandardFolders::instance().setCache(m_dir.filePath("tmp2"));
    services::EnvConfig::instance().setValues({{"API_BASE_URL", serverUrl()}});
    api().setSecureStorage(m_storage);
    // The capture has to start before init(), which is where the cache is opened and the message
    // written.
    kit::LogCapture log;
    runTask(api().init());
    EXPECT_FALSE(api().responseCache()->isEnabled());
    EXPECT_TRUE(log.contains("[ApiClient] Response cache disabled: "));
    EXPECT_EQ(get("/wallpapers").statusCode, 200);
    // The request worked without a cache, and nothing was written through the link.
    EXPECT_TRUE(QDir(target).isEmpty());
}

TEST_F(ApiClientTest, TwoConcurrentUnauthorizedAnswersCauseOneRenewalAndTwoRepeats)
{
    signIn(kUserEmail);
    expireAccessTokens();
    // Holding the renewal for 300 ms gives the second 401 time to arrive while the first renewal
    // is still running.
    addFault({{"method", "POST"}, {"path", "/auth/refresh"}, {"delay_ms", 300}, {"times", 1}});
    // Both requests are started before either is awaited, so they carry the same expired token.
    auto me = api().get("/auth/me");
    auto favourites = api().get("/me/favorites");
    EXPECT_EQ(runTask(std::move(me)).statusCode, 200);
    EXPECT_EQ(runTask(std::move(favourites)).statusCode, 200);
    EXPECT_EQ(serverRequests("/auth/refresh").size(), 1);
    for (const QString path : {"/auth/me", "/me/favorites"}) {
        const auto seen = serverRequests(path);
        ASSERT_EQ(seen.size(), 2) << path.toStdString();
        EXPECT_EQ(seen[0].status, 401);
        EXPECT_EQ(seen[1].status, 200);
    }
}

TEST_F(ApiClientTest, ALateUnauthorizedAnswerAfterARenewalRepeatsWithoutRenewingAgain)
{
    signIn(kUserEmail);
    expireAccessTokens();
    // The delay makes this 401 arrive after the other request has already renewed the token.
    addFault({{"method", "GET"}, {"path", "/me/favorites"}, {"delay_ms", 800}, {"times", 1}});
    auto slow = api().get("/me/favorites");
    EXPECT_EQ(runTask(api().get("/auth/me")).statusCode, 200);
    EXPECT_EQ(runTask(std::move(slow)).statusCode, 200);
    // The late 401 concerns the old token, and a newer one is already at hand. Renewing again
    // would be needless, so the request is simply repeated.
    EXPECT_EQ(serverRequests("/auth/refresh").size(), 1);
    EXPECT_EQ(serverRequests("/me/favorites").size(), 2);
}

TEST_F(ApiClientTest, AFailedRenewalClearsTheTokensAndEndsTheSession)
{
    struct Case {
        QJsonObject refreshFault;
        bool logged;
    };
    // A 200 counts as a refusal when it lacks a usable token pair: the first case has no
    // refresh_token and the third has a number in its place.
    const Case cases[] = {
        {{{"status", 200}, {"body", "{\"access_token\":\"new-access\"}"}}, false},
        {{{"status", 401}}, false},
        {{{"status", 200}, {"body", "{\"access_token\":\"a\",\"refresh_token\":7}"}}, false},
        {{{"status", 403}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QJsonDocument(c.refreshFault).toJson(QJsonDocument::Compact).toStdString());
        // The refresh rules have no limit, so the one from the previous round must go before the
        // next begins.
        clearFaults();
        signIn(kUserEmail);
        expireAccessTokens();
        QJsonObject rule = c.refreshFault;
        rule.insert("method", "POST");
        rule.insert("path", "/auth/refresh");
        addFault(rule);
        QSignalSpy expired(&api(), &services::ApiClient::sessionExpired);
        kit::LogCapture log;
        const ApiResponse response = get("/auth/me");
        // The caller gets the original 401 as a response, not an exception. The request was sent
        // once, since there was no new token to repeat it with.
        EXPECT_EQ(response.statusCode, 401);
        EXPECT_FALSE(api().accessToken());
        EXPECT_FALSE(api().refreshToken());
        EXPECT_TRUE(m_storage->values.empty());
        EXPECT_EQ(expired.count(), 1);
        EXPECT_EQ(log.contains("[ApiClient] Refresh token failed: "), c.logged);
        EXPECT_EQ(serverRequests("/auth/me").size(), 1);
    }
}

// Only the back end's no to the refresh token ends the session. No answer, or a busy or failing back end, is tried
// again; when it stays so, that request fails and the session stands for the next one.
TEST_F(ApiClientTest, ARenewalTheBackEndCouldNotAnswerIsTriedAgainAndEndsNothing)
{
    struct Case {
        const char* what;
        QJsonObject refreshFault;
        int refreshes;
        bool answered;
    };
    // The number is how often the refresh must at least reach the server: 503 once means 2, and
    // 500 twice means 3. Three tries are also the limit when the fault stays.
    const Case cases[] = {
        {"busy once", {{"status", 503}, {"times", 1}}, 2, true},
        {"no answer once", {{"drop", true}, {"times", 1}}, 1, true},
        {"failing twice", {{"status", 500}, {"times", 2}}, 3, true},
        {"busy every time", {{"status", 503}}, 3, false},
        {"no answer every time", {{"drop", true}}, 3, false},
    };
    // The pauses between tries wait on m_clock, which does not move by itself. Without the ticker
    // the retries would wait forever.
    const ClockTicker ticker(*this);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clearFaults();
        signIn(kUserEmail);
        expireAccessTokens();
        QJsonObject rule = c.refreshFault;
        rule.insert("method", "POST");
        rule.insert("path", "/auth/refresh");
        addFault(rule);
        clearRequests();
        QSignalSpy expired(&api(), &services::ApiClient::sessionExpired);
        kit::LogCapture log;
        if (c.answered) {
            EXPECT_EQ(get("/auth/me").statusCode, 200);
        } else {
            EXPECT_THROW(get("/auth/me"), kit::Failure);
            EXPECT_TRUE(log.contains("[ApiClient] Error on request: ")) << log.lines().join("\n").toStdString();
        }
        // Qt itself sends a request again once when its connection closes before the answer, so a dropped
        // refresh may reach the server more often than it was tried.
        EXPECT_GE(serverRequests("/auth/refresh").size(), c.refreshes);
        // After a single dropped refresh, Qt's own repeat may already bring the answer. No try has
        // then failed from the client's point of view, so a log line cannot be demanded.
        if (c.refreshes > 1) {
            EXPECT_TRUE(log.contains("[ApiClient] Refresh token failed: "));
        }
        EXPECT_EQ(expired.count(), 0);
        EXPECT_TRUE(api().accessToken());
        EXPECT_TRUE(api().refreshToken());
        EXPECT_EQ(m_storage->values.count("refresh_token"), 1u) << "the remembered session was deleted";
        // Once the back end answers again, the same session goes on.
        clearFaults();
        // There is no new sign-in here: the tokens kept through the failure must be enough to
        // renew and answer.
        EXPECT_EQ(get("/auth/me").statusCode, 200);
    }
}

TEST_F(ApiClientTest, AnUnauthorizedRepeatIsNotRenewedAgain)
{
    signIn(kUserEmail);
    expireAccessTokens();
    // Two faults cover the first request and its repeat. The renewal between them succeeds, so the
    // second 401 is not about an expired token.
    addFault({{"method", "GET"}, {"path", "/auth/me"}, {"status", 401}, {"times", 2}});
    EXPECT_EQ(get("/auth/me").statusCode, 401);
    EXPECT_EQ(serverRequests("/auth/refresh").size(), 1);
    EXPECT_EQ(serverRequests("/auth/me").size(), 2);
    // The repeat failed, but the back end accepted the refresh token, so the session stands. A
    // further renewal could turn into an endless loop.
    EXPECT_TRUE(api().accessToken());

    // Signed out, a 401 is simply returned.
    runTask(api().clearTokens());
    clearRequests();
    EXPECT_EQ(get("/auth/me").statusCode, 401);
    EXPECT_TRUE(serverRequests("/auth/refresh").isEmpty());
}

TEST_F(ApiClientTest, MultipartKeepsTheFieldOrderAndIsRebuiltAfterARenewal)
{
    QImage image(32, 18, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    // The quotation marks in the name test that it is escaped in the multipart header, where the
    // file name itself stands in quotes.
    const QString file = m_dir.filePath("my \"shot\".jpg");
    ASSERT_TRUE(image.save(file, "JPEG"));
    signIn(kCreatorEmail);
    // With an expired token the first upload ends in 401, so the body has to be built a second
    // time for the repeat.
    expireAccessTokens();
    const ApiResponse response =
        runTask(api().postMultipart({{"title", "Upload test"}, {"description", "line one"}, {"tag_ids", "[]"}}, file));
    EXPECT_EQ(response.statusCode, 201) << kit::textForm(response.body).toStdString();
    const auto seen = serverRequests("/wallpapers");
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0].status, 401);
    EXPECT_TRUE(seen[0].formFields.isEmpty()) << "the back end refuses an upload without reading its body";
    // The fields keep the order in which they were passed, and the file comes last.
    EXPECT_EQ(seen[1].formFields, QStringList({"title", "description", "tag_ids", "file"}));
    for (const auto& request : seen) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.headers.value("accept-language").toString(), "en");
        EXPECT_TRUE(request.headers.value("content-type").toString().startsWith("multipart/form-data"));
    }
    EXPECT_EQ(seen[1].status, 201);
    // A file that cannot be read raises in the same way as a failed request, and under the
    // multipart message.
    expectRaises(
        [&] {
            return api().postMultipart({{"title", "x"}}, m_dir.filePath("missing.jpg"));
        },
        "[ApiClient] Error on multipart request: ");
}

TEST_F(ApiClientTest, ARedirectToAnotherOriginIsReturnedNotFollowed)
{
    httplib::Server redirector;
    // The same host on another port is already a different origin.
    const std::string elsewhere = serverUrl().toStdString() + "/wallpapers";
    redirector.Get("/away", [&](const httplib::Request&, httplib::Response& res) { res.set_redirect(elsewhere); });
    redirector.Get("/ftp",
                   [&](const httplib::Request&, httplib::Response& res) { res.set_redirect("ftp://127.0.0.1/file"); });
    redirector.Get("/here", [&](const httplib::Request&, httplib::Response& res) { res.set_redirect("/target"); });
    redirector.Get("/target", [&](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.has_header("Authorization") ? "{\"auth\":true}" : "{\"auth\":false}", "application/json");
    });
    const ServingThread serving(redirector);
    restartClient(serving.baseUrl());
    signIn(kUserEmail);

    EXPECT_EQ(get("/away").statusCode, 302);
    // A change of scheme is not followed either.
    EXPECT_EQ(get("/ftp").statusCode, 302);
    const ApiResponse same = get("/here");
    EXPECT_EQ(same.statusCode, 200);
    // Within the same origin the redirect is followed and the token goes along.
    EXPECT_EQ(same.body.value("auth", kit::Json()), kit::Json(true));
    // The other server received nothing, so the token was not carried to it.
    EXPECT_TRUE(serverRequests("/wallpapers").isEmpty());
}

TEST_F(ApiClientTest, AnAnswerSlowerThanTheReceiveTimeOutRaises)
{
    // The middle value is the receive limit. At 300 ms it runs out long before the answer, which
    // is delayed by 3000 ms, while the other two stay generous.
    api().setTimeouts({15s, 300ms, 120s});
    addFault({{"method", "GET"}, {"path", "/media-types"}, {"delay_ms", 3000}, {"times", 1}});
    expectRaises([&] { return api().get("/media-types"); }, "[ApiClient] Error on request: Timed out");
}

TEST_F(ApiClientTest, TokensGoToTheSecureStoreInOrderAndComeBackAtInit)
{
    runTask(api().saveTokens("access-1", "refresh-1"));
    runTask(api().clearTokens());
    runTask(api().saveTokens("access-2", "refresh-2"));
    // The access token goes before the refresh token both when writing and when removing, and no
    // save or removal is skipped or merged.
    EXPECT_EQ(m_storage->log,
              (std::vector<std::string>{"write access_token", "write refresh_token", "remove access_token",
                                        "remove refresh_token", "write access_token", "write refresh_token"}));
    // The restart empties the memory, so the tokens seen next were read from the store.
    restartClient(serverUrl());
    EXPECT_EQ(api().accessToken(), "access-2");
    EXPECT_EQ(api().refreshToken(), "refresh-2");
    // Calling init() again on a running client must not lose the session.
    runTask(api().init());
    EXPECT_EQ(api().accessToken(), "access-2");
}

TEST_F(ApiClientTest, WithoutAWorkingSecureStoreTheSessionLivesInMemoryForTheRun)
{
    m_storage->refuseWrites = true;
    kit::LogCapture log;
    // The refused write does not make signing in fail. The tokens stay in memory and the store
    // reports itself unavailable.
    const TokenPair tokens = signIn(kUserEmail);
    EXPECT_EQ(api().accessToken(), tokens.access);
    EXPECT_FALSE(api().tokenStore()->isAvailable());
    EXPECT_TRUE(m_storage->values.empty());
    EXPECT_TRUE(log.contains("[ApiClient] No keyring answers"));
    EXPECT_EQ(get("/auth/me").statusCode, 200);
    // Nothing was stored, so the restarted client has no session to bring back.
    restartClient(serverUrl());
    EXPECT_FALSE(api().accessToken());
}

TEST_F(ApiClientTest, NoTokenPasswordOrBodyReachesTheLog)
{
    // Starts before the sign-in so that its log lines are examined too.
    kit::LogCapture log;
    const TokenPair tokens = signIn(kUserEmail);
    const QString secret = "hunter2-secret-password";
    // The steps below pass through a dropped request, a successful login, a failed renewal and a
    // cut-off body, since error messages are where request details could slip in.
    addFault({{"method", "POST"}, {"path", "/auth/login"}, {"drop", true}});
    EXPECT_THROW(runTask(api().post("/auth/login", kit::Json{{"email", kUserEmail}, {"password", secret}})),
                 kit::Failure);
    clearFaults();
    runTask(api().post("/auth/login", kit::Json{{"email", kUserEmail}, {"password", secret}}));
    expireAccessTokens();
    addFault({{"method", "POST"}, {"path", "/auth/refresh"}, {"drop", true}});
    {
        // The ticker lives in its own block, so the clock stands still again for the remaining
        // steps.
        const ClockTicker ticker(*this);
        EXPECT_THROW(get("/auth/me"), kit::Failure);
    }
    addFault({{"method", "GET"}, {"path", "/media-types"}, {"truncate_bytes", 3}});
    EXPECT_THROW(get("/media-types"), kit::Failure);
    // With an empty log the loop below would pass without checking anything.
    EXPECT_FALSE(log.lines().isEmpty());
    for (const QString& line : log.lines()) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_FALSE(line.contains(tokens.access));
        EXPECT_FALSE(line.contains(tokens.refresh));
        EXPECT_FALSE(line.contains(secret));
        EXPECT_FALSE(line.contains(QString::fromLatin1(kPassword)));
        // The address of the back end is kept out of the log as well, not just the secrets.
        EXPECT_FALSE(line.contains("127.0.0.1"));
    }
}

} // namespace
} // namespace app::testing
