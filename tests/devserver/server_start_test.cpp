/*
 * Checks how a server starts and which requests it refuses by their head alone. The ServerStart
 * tests run DevServer directly through startFailure, which turns the exception from start() into
 * text to search. The BodyLimits tests share one server: headOnly writes a request head to a raw
 * socket and sends no body, so an answer shows that the server judged the declared length.
 */
#include "devserver_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <fstream>

namespace dusklane::devserver::test {
namespace {

void quick(DevServerOptions& o)
{
    o.seedVideos = 0;
    o.seedWallpapers = 3;
}

// An empty string means that start() succeeded, so the callers' searches for a text then fail. The
// options are taken by value because a caller starts another server from the same ones.
std::string startFailure(DevServerOptions options)
{
    DevServer second(std::move(options));
    try {
        second.start();
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

TEST(ServerStart, ATakenPortIsAnErrorNamingItAndAFreedPortBindsAtOnce)
{
    RunningServer first(quick);
    const int port = first.port();
    // A data folder of its own leaves the port as the only thing the two servers compete for.
    QTemporaryDir otherData;
    DevServerOptions options = quickOptions(otherData.path().toStdString());
    quick(options);
    options.port = port;
    const std::string error = startFailure(options);
    EXPECT_NE(error.find("port " + std::to_string(port) + " is already in use"), std::string::npos) << error;

    // A finished exchange leaves the closed server's side in TIME_WAIT; a new server still binds the port.
    auto c = first.client();
    ASSERT_EQ(c.Get("/tags")->status, 200);
    first.server().stop();
    DevServer again(options);
    ASSERT_NO_THROW(again.start());
    EXPECT_EQ(again.port(), port);
    httplib::Client next("127.0.0.1", port);
    EXPECT_EQ(next.Get("/tags")->status, 200);
}

TEST(ServerStart, ACorruptDatabaseNamesTheFileAndWhatToDo)
{
    QTemporaryDir data;
    const std::filesystem::path file = std::filesystem::path(data.path().toStdString()) / "devserver.sqlite";
    {
        // The file opens with SQLite's 16-byte signature, 15 characters and a zero byte, but what
        // follows is filler. The zero is written as a char, since a streamed string literal would
        // end there. The block closes the file before the server opens it.
        std::ofstream out(file, std::ios::binary);
        out << "SQLite format 3" << '\0' << std::string(4096, '\x5a');
    }
    DevServerOptions options = quickOptions(data.path().toStdString());
    quick(options);
    const std::string error = startFailure(options);
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    EXPECT_NE(error.find("move the file aside"), std::string::npos) << error;
}

class BodyLimits : public SharedServerTest {
protected:
    // Sends only the head of a request and gives the status line and the body of the answer (waits at most 10 s).
    static std::pair<std::string, std::string> headOnly(const std::string& head)
    {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(srv().port()));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        timeval limit{10, 0};
        ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        EXPECT_EQ(::send(s, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
        std::string answer;
        char buffer[4096];
        // The error body is one flat object, so its first closing brace marks the end. A time-out,
        // an error or a closed connection also ends the loop, with whatever has come in so far.
        while (answer.find("\r\n\r\n") == std::string::npos || answer.find('}') == std::string::npos) {
            const ssize_t n = ::recv(s, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            answer.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(s);
        const auto split = answer.find("\r\n\r\n");
        return {answer.substr(0, answer.find("\r\n")), split == std::string::npos ? "" : answer.substr(split + 4)};
    }
};

TEST_F(BodyLimits, ADeclaredLengthAboveTheRoutesLimitIsRefusedBeforeTheBodyIsRead)
{
    // The last length has 23 digits and does not fit in 64 bits; it must still count as too large.
    // 70000 is over the limit of the two JSON routes, while quickOptions allows an upload 524288
    // bytes.
    const struct {
        const char* route;
        const char* length;
    } cases[] = {
        {"POST /auth/login", "1000000000000"},
        {"POST /auth/login", "70000"},
        {"PATCH /auth/profile", "70000"},
        {"POST /wallpapers", "1000000000000"},
        {"POST /auth/login", "99999999999999999999999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.route) + " " + c.length);
        const auto [status, body] = headOnly(std::string(c.route) +
                                             " HTTP/1.1\r\nHost: localhost\r\n"
                                             "Content-Type: application/json\r\nContent-Length: " +
                                             c.length + "\r\n\r\n");
        EXPECT_EQ(status, "HTTP/1.1 413 Payload Too Large");
        EXPECT_EQ(body, R"({"code":"payload_too_large","error":"The request body is too large."})");
    }
    // Within an upload's limit, the same length is no reason to refuse.
    auto c = client();
    // No token and no valid form are sent, so another refusal is fine; only 413 would be wrong.
    EXPECT_NE(c.Post("/wallpapers", std::string(70000, 'x'), "multipart/form-data; boundary=b")->status, 413);
}

TEST_F(BodyLimits, JsonRoutesTakeOnlyApplicationJson)
{
    auto c = client();
    const std::string login = std::string(R"({"email":")") + kUserEmail + R"(","password":")" + kUserPassword + "\"}";
    // The last type would pass a plain prefix comparison with application/json.
    for (const char* type : {"text/plain", "application/x-www-form-urlencoded", "application/jsonx"}) {
        SCOPED_TRACE(type);
        const auto r = c.Post("/auth/login", login, type);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 415);
        EXPECT_EQ(jsonObject(r).value("code").toString(), "unsupported_media_type");
    }
    // Parameters after the type and the case of its letters must not matter.
    for (const char* type : {"application/json", "application/json; charset=utf-8", "Application/JSON"}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(c.Post("/auth/login", login, type)->status, 200);
    }
}

} // namespace
} // namespace dusklane::devserver::test
