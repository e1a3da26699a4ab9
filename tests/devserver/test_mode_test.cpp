/*
 * Exercises the /__test routes that let a test bend or inspect the server's answers, and checks
 * that they are gone when test mode is off. A rule posted by fault() matches by path and, if
 * given, method, changes the answer and is used up after its times count. The request log is
 * cleared, filled by known calls and read back. The last test leaves the hooks aside and tries to
 * reach the server through the machine's other addresses.
 */
#include "devserver_fixture.h"
#include <QJsonDocument>
#include "upload_helpers.h"

#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace dusklane::devserver::test {
namespace {

class TestModeTest : public SharedServerTest {
protected:
    // The server is shared by the suite, so a rule left unused by a failed test would hit the next
    // one.
    void TearDown() override
    {
        auto c = client();
        c.Delete("/__test/faults");
    }
    // Returns void because ASSERT_EQ needs it; a failure here ends only this helper, not the
    // calling test. Its own client keeps the caller's time-outs out of it.
    static void fault(const QJsonObject& rule)
    {
        auto c = client();
        ASSERT_EQ(postJson(c, "/__test/faults", rule)->status, 204);
    }
};

TEST_F(TestModeTest, InjectedStatusBodyAndCount)
{
    fault({{"method", "GET"}, {"path", "/media-types"}, {"status", 503}, {"times", 1}});
    fault({{"path", "/_app_manifest.json"}, {"status", 200}, {"body", "{not json"}, {"times", 1}});
    auto c = client();
    const auto failed = c.Get("/media-types");
    EXPECT_EQ(failed->status, 503);
    // The rule gave no body, yet the answer still carries a JSON error text.
    EXPECT_TRUE(jsonObject(failed).value("error").isString());
    EXPECT_EQ(c.Get("/media-types")->status, 200) << "the fault was for one request";
    EXPECT_EQ(c.Get("/_app_manifest.json")->body, "{not json");
    EXPECT_EQ(jsonObject(c.Get("/_app_manifest.json")).value("latest_version").toString(), "2.3.0");
}

TEST_F(TestModeTest, AnAnswerCanCarryAnotherCacheControl)
{
    // Without a status in the rule the real answer goes out, with this header replaced. The rule's
    // path also matches a request that has a query.
    fault({{"method", "GET"}, {"path", "/tags"}, {"cache_control", "private, max-age=600"}, {"times", 1}});
    auto c = client();
    const auto fresh = c.Get("/tags?limit=2");
    EXPECT_EQ(fresh->status, 200);
    EXPECT_EQ(fresh->get_header_value("Cache-Control"), "private, max-age=600");
    EXPECT_FALSE(fresh->get_header_value("ETag").empty());
    EXPECT_EQ(jsonObject(fresh).value("data").toArray().size(), 2);
    EXPECT_EQ(c.Get("/tags?limit=2")->get_header_value("Cache-Control"), "private, no-cache");
}

TEST_F(TestModeTest, DelayTruncationAndDrop)
{
    auto c = client();
    fault({{"path", "/tags"}, {"delay_ms", 900}, {"times", 1}});
    // 300 * 1000 microseconds is 0.3 s, well below the 0.9 s delay, so the client gives up first.
    c.set_read_timeout(0, 300 * 1000);
    const auto late = c.Get("/tags");
    EXPECT_FALSE(late) << "the answer came later than the client's time-out";

    auto c2 = client();
    const auto url = jsonObject(c2.Get("/wallpapers/wp-001/download")).value("url").toString();
    const std::string path = pathOf(url);
    // Fetched before the rule exists, so that there is a whole body to compare the cut one with.
    const std::string full = c2.Get(path)->body;
    fault({{"path", "/media/*"}, {"truncate_bytes", 100}, {"times", 1}});
    std::string received;
    // A failed result has no body to read, so the receiver collects the bytes as they arrive.
    auto cut = c2.Get(path, [&](const char* data, size_t n) {
        received.append(data, n);
        return true;
    });
    EXPECT_FALSE(cut) << "a cut-off body is a failed download";
    EXPECT_EQ(received, full.substr(0, 100));

    fault({{"method", "POST"}, {"path", "/auth/login"}, {"drop", true}, {"times", 1}});
    auto c3 = client();
    const auto dropped = postJson(c3, "/auth/login", {{"email", kUserEmail}, {"password", kUserPassword}});
    EXPECT_FALSE(dropped) << "no answer at all";
    // The drop rule is used up by now, so the same login succeeds.
    auto c4 = client();
    login(c4, kUserEmail, kUserPassword);
}

TEST_F(TestModeTest, RequestLogKeepsQueriesHeadersAndFormOrderWithoutSecrets)
{
    auto c = client();
    c.Delete("/__test/requests");
    const Tokens creator = login(c, kCreatorEmail, kCreatorPassword);
    c.Get("/wallpapers?limit=40&offset=80&tag_id=12&type=image&sort=mostDownloaded",
          {{"Accept-Language", "pt"}, {"Authorization", "Bearer " + creator.access}});
    c.Post("/wallpapers", bearer(creator.access),
           httplib::MultipartFormDataItems{field("title", "Ordered"), field("tag_ids", R"(["3"])"),
                                           field("collection_ids", R"(["col-5"])"), filePart("o.png", pngBytes())});

    // A request held back by an earlier test may still come in; only this test's paths count.
    QJsonArray log;
    for (const auto& e : dataList(c.Get("/__test/requests")))
        if (e.toObject().value("path") != "/tags")
            log.append(e);
    // Login, list and upload, in the order sent; the calls to /__test/requests are not among them.
    ASSERT_EQ(log.size(), 3) << QJsonDocument(log).toJson().toStdString();
    const auto loginEntry = log[0].toObject();
    EXPECT_EQ(loginEntry.value("path").toString(), "/auth/login");
    const auto list = log[1].toObject();
    EXPECT_EQ(list.value("query").toString(), "limit=40&offset=80&tag_id=12&type=image&sort=mostDownloaded");
    EXPECT_EQ(list.value("headers").toObject().value("accept-language").toString(), "pt");
    EXPECT_EQ(list.value("headers").toObject().value("authorization").toString(), "<redacted>");
    EXPECT_EQ(list.value("status").toInt(), 200);
    const auto upload = log[2].toObject();
    EXPECT_EQ(upload.value("form_fields").toArray(), (QJsonArray{"title", "tag_ids", "collection_ids", "file"}));
    EXPECT_EQ(upload.value("status").toInt(), 201);

    // Searching the whole text catches the token or password in any part of an entry, not just in
    // the header checked above.
    const QByteArray all = QJsonDocument(log).toJson();
    EXPECT_FALSE(all.contains(QByteArray::fromStdString(creator.access)));
    EXPECT_FALSE(all.contains(kCreatorPassword));
}

TEST(TestModeOff, NoHooksAndNoFaults)
{
    RunningServer srv([](DevServerOptions& o) {
        o.testMode = false;
        o.seedVideos = 0;
        o.seedWallpapers = 3;
    });
    auto c = srv.client();
    // The rule must not take effect either: /tags still answers 200 below.
    EXPECT_EQ(postJson(c, "/__test/faults", {{"path", "/tags"}, {"status", 500}})->status, 404);
    EXPECT_EQ(c.Get("/__test/requests")->status, 404);
    EXPECT_EQ(c.Get("/__test/mail?email=user%40dusklane.test")->status, 404);
    EXPECT_EQ(c.Get("/tags")->status, 200);
}

// Every non-loopback IPv4 address of this machine refuses the server's port.
TEST(Listening, OnlyOnLoopback)
{
    RunningServer srv([](DevServerOptions& o) {
        o.seedVideos = 0;
        o.seedWallpapers = 3;
    });
    for (const auto& a : srv.server().boundAddresses())
        EXPECT_TRUE(a == "127.0.0.1" || a == "::1") << a;

    ifaddrs* list = nullptr;
    ASSERT_EQ(getifaddrs(&list), 0);
    int tried = 0;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        // An interface can have no address at all, so the null check comes first.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET)
            continue;
        sockaddr_in addr = *reinterpret_cast<sockaddr_in*>(i->ifa_addr);
        if ((ntohl(addr.sin_addr.s_addr) >> 24) == 127)
            continue;
        addr.sin_port = htons(static_cast<uint16_t>(srv.port()));
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        EXPECT_NE(connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        close(s);
        ++tried;
    }
    // Freed before GTEST_SKIP, which returns from the test.
    freeifaddrs(list);
    if (tried == 0)
        GTEST_SKIP() << "no non-loopback IPv4 address on this machine";
}

} // namespace
} // namespace dusklane::devserver::test
