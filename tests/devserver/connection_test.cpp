#include "devserver_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace dusklane::devserver::test {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A raw client connection to 127.0.0.1, closed with the object.
class RawConnection {
public:
    explicit RawConnection(int port) : m_sock(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_sock, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~RawConnection() { ::close(m_sock); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    [[nodiscard]] bool connected() const { return m_connected; }
    bool send(const std::string& bytes) { return ::send(m_sock, bytes.data(), bytes.size(), MSG_NOSIGNAL) > 0; }
    [[nodiscard]] bool readable(std::chrono::milliseconds wait) const
    {
        pollfd p{m_sock, POLLIN, 0};
        return ::poll(&p, 1, static_cast<int>(wait.count())) > 0;
    }
    // Everything the server sends until it closes (or `wait` passes).
    std::string readAll(std::chrono::milliseconds wait)
    {
        std::string out;
        const auto until = Clock::now() + wait;
        char buffer[4096];
        while (Clock::now() < until &&
               readable(std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()))) {
            const ssize_t n = ::recv(m_sock, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            out.append(buffer, static_cast<std::size_t>(n));
        }
        return out;
    }
    // True once the server has closed its side (or reset the connection).
    bool closedByServer(std::chrono::milliseconds wait)
    {
        const auto until = Clock::now() + wait;
        char buffer[512];
        while (Clock::now() < until) {
            if (!readable(50ms))
                continue;
            const ssize_t n = ::recv(m_sock, buffer, sizeof buffer, 0);
            if (n <= 0)
                return true;
        }
        return false;
    }
    [[nodiscard]] int fd() const { return m_sock; }

private:
    int m_sock;
    bool m_connected = false;
};

std::string statusLine(const std::string& answer)
{
    return answer.substr(0, answer.find("\r\n"));
}

std::string bodyOf(const std::string& answer)
{
    const auto split = answer.find("\r\n\r\n");
    return split == std::string::npos ? std::string() : answer.substr(split + 4);
}

// A plain request with a client that gives up after `limit`.
int quickStatus(int port, std::chrono::milliseconds limit)
{
    httplib::Client c("127.0.0.1", port);
    c.set_connection_timeout(limit);
    c.set_read_timeout(limit);
    const auto r = c.Get("/tags");
    return r ? r->status : -1;
}

TEST(Connections, IdleAndHalfOpenClientsDoNotHoldUpOthers)
{
    RunningServer srv;
    ASSERT_EQ(quickStatus(srv.port(), 5s), 200);
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 50; ++i) {
        idle.push_back(std::make_unique<RawConnection>(srv.port()));
        ASSERT_TRUE(idle.back()->connected());
        // Every fifth has begun its request and stopped half-way.
        if (i % 5 == 0) {
            ASSERT_TRUE(idle.back()->send("GET /tags HTTP/1.1\r\nHost: localhost\r\n"));
        }
    }
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(quickStatus(srv.port(), 1s), 200);
    EXPECT_EQ(quickStatus(srv.port(), 1s), 200);
}

TEST(Connections, AClientThatTricklesItsHeadersIsDroppedAtTheHeadTimeOut)
{
    RunningServer srv([](DevServerOptions& o) { o.headTimeout = 1s; });
    RawConnection slow(srv.port());
    ASSERT_TRUE(slow.connected());
    const std::string head = "GET /tags HTTP/1.1\r\nHost: localhost\r\nX-Slow: " + std::string(200, 'a') + "\r\n\r\n";
    const auto started = Clock::now();
    std::size_t sent = 0;
    // A byte every 100 ms keeps each single read well inside the read time-out; only the head's deadline ends it.
    while (sent < head.size() && slow.send(head.substr(sent, 1)) && !slow.readable(100ms))
        ++sent;
    EXPECT_LT(sent, head.size()) << "the whole head was taken, 24 s after the first byte";
    EXPECT_TRUE(slow.closedByServer(1s));
    EXPECT_LT(Clock::now() - started, 6s);
    EXPECT_EQ(quickStatus(srv.port(), 5s), 200);
}

TEST(Connections, BeyondTheWorkersAndTheQueueANewConnectionIsToldTheServerIsBusy)
{
    RunningServer srv([](DevServerOptions& o) {
        o.workers = 2;
        o.waitingConnections = 1;
    });
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(std::make_unique<RawConnection>(srv.port()));
        ASSERT_TRUE(held.back()->connected());
    }
    std::this_thread::sleep_for(200ms);
    RawConnection extra(srv.port());
    ASSERT_TRUE(extra.connected());
    const std::string answer = extra.readAll(2s);
    EXPECT_EQ(statusLine(answer), "HTTP/1.1 503 Service Unavailable");
    EXPECT_EQ(bodyOf(answer), R"({"code":"busy","error":"The server is busy."})");
    // Once the silent ones are gone, the server serves again.
    held.clear();
    const auto until = Clock::now() + 10s;
    int status = quickStatus(srv.port(), 5s);
    while (status != 200 && Clock::now() < until) {
        std::this_thread::sleep_for(50ms);
        status = quickStatus(srv.port(), 5s);
    }
    EXPECT_EQ(status, 200);
}

// A body whose end can't be told is refused at once, not waited for.
TEST(Connections, ABodyOfUnclearLengthIsRefusedAtOnce)
{
    RunningServer srv;
    const struct {
        const char* what;
        std::string headers;
    } cases[] = {
        {"a negative length", "Content-Length: -5\r\n"},
        {"a signed length", "Content-Length: +5\r\n"},
        {"a length that is no number", "Content-Length: 5x\r\n"},
        {"two lengths", "Content-Length: 5\r\nContent-Length: 7\r\n"},
        {"a length beside chunked framing", "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n"},
        {"another transfer coding", "Transfer-Encoding: gzip, chunked\r\n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        RawConnection raw(srv.port());
        ASSERT_TRUE(raw.connected());
        const auto started = Clock::now();
        ASSERT_TRUE(raw.send("POST /auth/login HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/json\r\n" +
                             k.headers + "\r\n{}"));
        const std::string answer = raw.readAll(3s);
        EXPECT_EQ(statusLine(answer), "HTTP/1.1 400 Bad Request");
        EXPECT_EQ(bodyOf(answer), R"({"code":"bad_framing","error":"The length of the request body is not clear."})");
        EXPECT_LT(Clock::now() - started, 2500ms) << "the connection was held after the answer";
    }
    EXPECT_EQ(quickStatus(srv.port(), 5s), 200);
}

// Clients that send their body a byte at a time hold their workers only until the body's deadline.
TEST(Connections, ClientsThatTrickleTheirBodiesAreCutOffAtTheBodysDeadline)
{
    RunningServer srv([](DevServerOptions& o) {
        o.workers = 2;
        o.waitingConnections = 8;
        o.bodyTimeout = 500ms;
    });
    constexpr int kSlowClients = 4;
    std::vector<std::string> answers(kSlowClients);
    std::vector<std::size_t> sent(kSlowClients, 0);
    std::vector<std::thread> slow;
    for (int i = 0; i < kSlowClients; ++i) {
        slow.emplace_back([&, i] {
            RawConnection raw(srv.port());
            if (!raw.connected() ||
                !raw.send("POST /auth/login HTTP/1.1\r\nHost: localhost\r\nContent-Type: "
                          "application/json\r\nContent-Length: 1000\r\n\r\n"))
                return;
            // A byte every 100 ms keeps each read well inside the read time-out, for as long as the server listens.
            const auto until = Clock::now() + 6s;
            while (Clock::now() < until && sent[i] < 1000 && !raw.readable(100ms) && raw.send(" "))
                ++sent[i];
            answers[i] = raw.readAll(2s);
        });
    }
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(quickStatus(srv.port(), 3s), 200) << "the slow bodies held every worker";
    for (auto& t : slow)
        t.join();
    for (int i = 0; i < kSlowClients; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(statusLine(answers[i]), "HTTP/1.1 408 Request Timeout") << answers[i];
        EXPECT_LT(sent[i], 40u);
    }
}

// A wait for a worker is no failure: many clients at once are all served, none is told the server is busy.
TEST(Connections, TwoHundredClientsAtOnceAreAllServed)
{
    RunningServer srv;
    constexpr int kClients = 200;
    std::vector<std::unique_ptr<RawConnection>> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.push_back(std::make_unique<RawConnection>(srv.port()));
        ASSERT_TRUE(clients.back()->connected());
    }
    for (auto& c : clients)
        ASSERT_TRUE(c->send("GET /tags HTTP/1.1\r\nHost: localhost\r\n\r\n"));
    int served = 0;
    for (auto& c : clients) {
        std::string answer;
        const auto until = Clock::now() + 20s;
        while (answer.find("\r\n\r\n") == std::string::npos && Clock::now() < until) {
            if (!c->readable(100ms))
                continue;
            char buffer[4096];
            const ssize_t n = ::recv(c->fd(), buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            answer.append(buffer, static_cast<std::size_t>(n));
        }
        served += statusLine(answer) == "HTTP/1.1 200 OK" ? 1 : 0;
    }
    EXPECT_EQ(served, kClients);
}

// A kept-alive connection that has nothing more to ask gives its worker to one that waits.
TEST(Connections, AnIdleKeptAliveConnectionMakesWayForAWaitingOne)
{
    RunningServer srv([](DevServerOptions& o) {
        o.workers = 1;
        o.waitingConnections = 4;
    });
    RawConnection kept(srv.port());
    ASSERT_TRUE(kept.connected());
    ASSERT_TRUE(kept.send("GET /tags HTTP/1.1\r\nHost: localhost\r\n\r\n"));
    ASSERT_TRUE(kept.readable(5s));
    std::this_thread::sleep_for(100ms);
    const auto started = Clock::now();
    EXPECT_EQ(quickStatus(srv.port(), 5s), 200);
    EXPECT_LT(Clock::now() - started, 1s) << "waited for the idle connection's keep-alive to run out";
}

// Who may upload is known from the head; a refused upload is answered before a byte of its body is sent.
TEST(Connections, ARefusedUploadIsAnsweredWithoutReadingItsBody)
{
    RunningServer srv;
    auto c = srv.client();
    const Tokens user = login(c, kUserEmail, kUserPassword);
    const struct {
        const char* what;
        std::string authorization;
        const char* status;
    } cases[] = {
        {"no token", "", "HTTP/1.1 401 Unauthorized"},
        {"a token that is not valid", "Authorization: Bearer 0123\r\n", "HTTP/1.1 401 Unauthorized"},
        {"a plain user", "Authorization: Bearer " + user.access + "\r\n", "HTTP/1.1 403 Forbidden"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        RawConnection raw(srv.port());
        ASSERT_TRUE(raw.connected());
        ASSERT_TRUE(raw.send("POST /wallpapers HTTP/1.1\r\nHost: localhost\r\n" + k.authorization +
                             "Content-Type: multipart/form-data; boundary=b\r\nContent-Length: 700000\r\n\r\n"));
        const std::string answer = raw.readAll(3s);
        EXPECT_EQ(statusLine(answer), k.status);
        EXPECT_NE(answer.find("Connection: close"), std::string::npos) << answer;
    }
}

class StreamedBodies : public SharedServerTest { };

constexpr std::size_t kChunkContent = 0x10000;

// Streams a chunked body of `chunks` chunks of 64 KiB, stopping when the server stops reading or answers. Gives
// how many bytes were sent and the answer.
std::pair<std::size_t, std::string> sendChunked(int port, const std::string& requestLine, std::size_t chunks)
{
    RawConnection c(port);
    EXPECT_TRUE(c.connected());
    timeval limit{0, 200000};
    ::setsockopt(c.fd(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    EXPECT_TRUE(c.send(requestLine +
                       " HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/json\r\n"
                       "Transfer-Encoding: chunked\r\n\r\n"));
    const std::string chunk = "10000\r\n" + std::string(kChunkContent, ' ') + "\r\n";
    const std::size_t total = chunks * chunk.size();
    std::size_t sent = 0;
    int stalls = 0;
    while (sent < total && !c.readable(0ms)) {
        const std::size_t offset = sent % chunk.size();
        const ssize_t n = ::send(c.fd(), chunk.data() + offset, chunk.size() - offset, MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (++stalls > 10)
                break; // two seconds without the server reading on
            continue;
        }
        if (n <= 0)
            break;
        stalls = 0;
        sent += static_cast<std::size_t>(n);
    }
    if (sent >= total)
        c.send("0\r\n\r\n");
    return {sent, c.readAll(10s)};
}

TEST_F(StreamedBodies, AChunkedBodyIsRefusedAtTheRoutesLimitWhileItStreamsIn)
{
    constexpr std::size_t kChunks = 1024; // 64 MiB
    for (const char* route : {"POST /auth/login", "PATCH /auth/profile"}) {
        SCOPED_TRACE(route);
        const auto [sent, answer] = sendChunked(srv().port(), route, kChunks);
        EXPECT_EQ(statusLine(answer), "HTTP/1.1 413 Payload Too Large");
        EXPECT_EQ(bodyOf(answer), R"({"code":"payload_too_large","error":"The request body is too large."})");
        // The socket buffers on both sides hold a few MiB; the server read no further than the limit.
        EXPECT_LT(sent, kChunks * kChunkContent / 2);
    }
    // A chunked body within the limit is read as any other.
    httplib::Client c("127.0.0.1", srv().port());
    const std::string login = std::string(R"({"email":")") + kUserEmail + R"(","password":")" + kUserPassword + "\"}";
    const auto r = c.Post(
        "/auth/login",
        [&login](size_t, httplib::DataSink& sink) {
            sink.write(login.data(), login.size());
            sink.done();
            return true;
        },
        "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
}

} // namespace
} // namespace dusklane::devserver::test
