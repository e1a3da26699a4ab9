#include "devserver/dev_server.h"

#include "devserver/detail/auth.h"
#include "devserver/detail/connection_stream.h"
#include "devserver/detail/routes.h"
#include "devserver/detail/schema.h"
#include "devserver/detail/seeder.h"
#include "devserver/detail/server_context.h"
#include "devserver/detail/worker_pool.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <stdexcept>
#include <thread>

namespace dusklane::devserver {

namespace fs = std::filesystem;

namespace {

using std::chrono::milliseconds;

// Between two reads of a body, and between two writes of an answer.
constexpr milliseconds kReadTimeout{30000};
constexpr milliseconds kWriteTimeout{120000};
// A kept-alive connection waits this long for its next request, and carries at most this many.
constexpr int kKeepAliveSeconds = 2;
constexpr std::size_t kRequestsPerConnection = 5;

// Address reuse only (a new server binds at once after another closed); never port sharing, so a second server
// on a taken port fails instead of splitting the connections with the first.
void reuseAddressOnly(socket_t sock)
{
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

// Why the port cannot be bound on the loopback address of `family` (errno), or 0 when it can.
int bindFailure(int family, int port)
{
    const int sock = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (sock < 0)
        return errno;
    reuseAddressOnly(sock);
    int result = 0;
    if (family == AF_INET) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        result = ::bind(sock, reinterpret_cast<sockaddr*>(&a), sizeof a);
    } else {
        sockaddr_in6 a{};
        a.sin6_family = AF_INET6;
        a.sin6_port = htons(static_cast<uint16_t>(port));
        a.sin6_addr = in6addr_loopback;
        result = ::bind(sock, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    const int error = result == 0 ? 0 : errno;
    ::close(sock);
    return error;
}

std::runtime_error portTaken(const std::string& address, int port)
{
    return std::runtime_error("port " + std::to_string(port) + " is already in use on " + address +
                              " (another dev server or program listens there); stop it or choose another port "
                              "with --port");
}

} // namespace

// One listening socket with every route.
class LoopbackListener : public httplib::Server {
public:
    LoopbackListener(ServerContext& ctx, std::string host)
        : m_host(std::move(host)),
          m_headTimeout(ctx.options.headTimeout), m_bodyPace{ctx.options.bodyTimeout, ctx.options.minBodyBytesPerSecond}
    {
        installMiddleware(*this, ctx);
        addAuthRoutes(*this, ctx);
        addCatalogueRoutes(*this, ctx);
        addFavouriteRoutes(*this, ctx);
        addUploadRoutes(*this, ctx);
        addSiteRoutes(*this, ctx);
        if (ctx.options.testMode)
            addTestRoutes(*this, ctx);
        set_socket_options(reuseAddressOnly);
        set_payload_max_length(ctx.options.maxUploadBytes + 256 * 1024);
        set_keep_alive_timeout(kKeepAliveSeconds);
        set_keep_alive_max_count(kRequestsPerConnection);
        set_read_timeout(std::chrono::duration_cast<std::chrono::seconds>(kReadTimeout).count());
        set_write_timeout(std::chrono::duration_cast<std::chrono::seconds>(kWriteTimeout).count());
        new_task_queue = [this, workers = ctx.options.workers, waiting = ctx.options.waitingConnections] {
            auto* pool = new WorkerPool(workers, waiting);
            m_pool = pool;
            return pool;
        };
    }
    ~LoopbackListener() override { stopAndJoin(); }

    [[nodiscard]] const std::string& host() const { return m_host; }

    // port 0: any free port. Gives the bound port, or -1.
    int bindTo(int port)
    {
        const int bound = port == 0 ? bind_to_any_port(m_host) : (bind_to_port(m_host, port) ? port : -1);
        // cpp-httplib listens with a backlog of 5: a burst of clients would find the accept queue full and lose
        // their first packets for seconds. Listening again only makes the queue longer.
        if (bound > 0)
            ::listen(svr_sock_, SOMAXCONN);
        return bound;
    }

    void run()
    {
        m_thread = std::thread([this] {
            listen_after_bind();
            m_pool = nullptr;
            m_finished = true;
        });
        while (!is_running() && !m_finished)
            std::this_thread::yield();
    }

    void stopAndJoin()
    {
        if (m_thread.joinable()) {
            stop();
            m_thread.join();
        }
    }

private:
    // cpp-httplib's own loop waits for each read afresh, so a client trickling its headers holds a worker for ever;
    // here the head has a deadline and each request's body is capped by the middleware through the stream.
    bool process_and_close_socket(socket_t sock) override
    {
        ConnectionStream stream(sock, kReadTimeout, kWriteTimeout, m_bodyPace);
        if (WorkerPool::refusing()) {
            static constexpr char kBusy[] =
                "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json; charset=utf-8\r\n"
                "Content-Length: 45\r\nRetry-After: 1\r\nConnection: close\r\n\r\n"
                R"({"code":"busy","error":"The server is busy."})";
            // On the accepting thread: no waiting here, not even for the client to read.
            ::send(sock, kBusy, sizeof kBusy - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        } else {
            ConnectionStream::Serving serving(stream);
            auto headDeadline = ConnectionStream::Clock::now() + m_headTimeout;
            for (std::size_t left = keep_alive_max_count_; left > 0 && svr_sock_ != INVALID_SOCKET; --left) {
                if (left != keep_alive_max_count_) {
                    // An idle kept-alive connection gives its worker up to a connection that waits for one.
                    WorkerPool* pool = m_pool.load();
                    const auto othersWait = [pool] { return pool && pool->waitingCount() > 0; };
                    if (!stream.awaitRequest(std::chrono::seconds(keep_alive_timeout_sec_), othersWait))
                        break;
                    headDeadline = ConnectionStream::Clock::now() + m_headTimeout;
                }
                stream.beginRequest(headDeadline);
                bool closedByClient = false;
                if (!process_request(stream, left == 1, closedByClient, nullptr) || closedByClient || stream.spent())
                    break;
            }
        }
        if (stream.spent())
            stream.drainBeforeClose();
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return true;
    }

    std::string m_host;
    // A client that has not sent its whole request line and headers by then is dropped, silent ones included.
    std::chrono::milliseconds m_headTimeout;
    ConnectionStream::BodyPace m_bodyPace;
    // Made by cpp-httplib's listen loop, which owns it for as long as connections are served.
    std::atomic<WorkerPool*> m_pool{nullptr};
    std::thread m_thread;
    std::atomic<bool> m_finished{false};
};

DevServer::DevServer(DevServerOptions options) : m_options(std::move(options))
{ }

DevServer::~DevServer()
{
    stop();
}

void DevServer::start()
{
    if (m_context)
        return;
    if (m_options.dataDir.empty())
        throw std::runtime_error("no data folder given");
    auto ctx = std::make_unique<ServerContext>(m_options);
    ctx->mediaDir = m_options.dataDir / "media";
    ctx->incomingDir = m_options.dataDir / "incoming";
    std::error_code ec;
    fs::create_directories(ctx->mediaDir, ec);
    fs::create_directories(ctx->incomingDir, ec);
    if (ec)
        throw std::runtime_error("cannot create the data folder " + m_options.dataDir.string() + ": " + ec.message());
    // The database holds password hashes and token digests: only the owner may read the folder.
    fs::permissions(m_options.dataDir, fs::perms::owner_all, fs::perm_options::replace, ec);
    for (const auto& e : fs::directory_iterator(ctx->incomingDir, ec))
        fs::remove(e.path(), ec);

    // A taken port is reported before the first start spends time seeding the demo catalogue.
    if (m_options.port != 0 && bindFailure(AF_INET, m_options.port) == EADDRINUSE)
        throw portTaken("127.0.0.1", m_options.port);

    const fs::path databaseFile = m_options.dataDir / "devserver.sqlite";
    try {
        ctx->db = std::make_unique<Database>(databaseFile);
        createSchema(*ctx->db);
        seedIfEmpty(*ctx);
        applyConfiguredPasswords(*ctx);
    } catch (const std::exception& e) {
        throw std::runtime_error("the database " + databaseFile.string() + " cannot be used (" + e.what() +
                                 "). Stop the dev server, then move the file aside (or delete it) to start again "
                                 "with fresh demo data.");
    }

    auto v4 = std::make_unique<LoopbackListener>(*ctx, "127.0.0.1");
    const int port = v4->bindTo(m_options.port);
    if (port <= 0) {
        if (m_options.port != 0 && bindFailure(AF_INET, m_options.port) == EADDRINUSE)
            throw portTaken("127.0.0.1", m_options.port);
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(m_options.port));
    }
    ctx->port = port;
    std::vector<std::unique_ptr<LoopbackListener>> listeners;
    listeners.push_back(std::move(v4));
    auto v6 = std::make_unique<LoopbackListener>(*ctx, "::1");
    if (v6->bindTo(port) == port)
        listeners.push_back(std::move(v6));
    else if (bindFailure(AF_INET6, port) == EADDRINUSE)
        throw portTaken("[::1]", port);
    else
        ctx->log.line("IPv6 loopback [::1]:" + std::to_string(port) + " is not available; serving 127.0.0.1 only.");

    m_context = std::move(ctx);
    m_port = port;
    m_listeners = std::move(listeners);
    for (auto& l : m_listeners)
        l->run();
}

void DevServer::stop()
{
    for (auto& l : m_listeners)
        l->stopAndJoin();
    m_listeners.clear();
    m_context.reset();
}

std::vector<std::string> DevServer::boundAddresses() const
{
    std::vector<std::string> out;
    for (const auto& l : m_listeners)
        out.push_back(l->host());
    return out;
}

void DevServer::advanceClock(std::chrono::seconds by)
{
    if (m_context)
        m_context->clock.advance(by);
}

} // namespace dusklane::devserver
