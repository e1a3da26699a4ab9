/*
 * Installs the hooks that surround the route handlers. The pre-routing hook resets the per-request
 * state in RequestTrace, refuses bodies that are unclear or too large, and in test mode applies a
 * matching fault. The error hook fills in bare error answers, and the post-routing hook adds
 * caching headers, cuts a body if a fault asks for it, and records the request. The fault chosen
 * before routing reaches the post-routing hook through RequestTrace, and its logged flag keeps a
 * request from being recorded twice.
 */
#include "devserver/detail/connection_stream.h"
#include "devserver/detail/crypto.h"
#include "devserver/detail/http_util.h"
#include "devserver/detail/request_trace.h"
#include "devserver/detail/routes.h"
#include "devserver/detail/server_context.h"

#include <QJsonArray>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cctype>
#include <charconv>
#include <thread>

namespace dusklane::devserver {

namespace {

bool isTestPath(const std::string& path)
{
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    return path.rfind("/__test/", 0) == 0;
}

// If-None-Match holds our tag (or "*"), possibly among others.
bool etagMatches(const std::string& header, const std::string& etag)
{
    if (header.empty())
        return false;
    if (header == "*")
        return true;
    std::size_t pos = 0;
    while (pos < header.size()) {
        auto comma = header.find(',', pos);
        if (comma == std::string::npos)
            comma = header.size();
        // Each item between commas is trimmed and loses its weak mark, so for the header W/"a",
        // "b" the tags compared are "a" and "b", quotes included.
        std::string item = header.substr(pos, comma - pos);
        const auto b = item.find_first_not_of(" \t");
        const auto e = item.find_last_not_of(" \t");
        item = b == std::string::npos ? std::string() : item.substr(b, e - b + 1);
        if (item.rfind("W/", 0) == 0)
            item = item.substr(2);
        if (item == etag)
            return true;
        pos = comma + 1;
    }
    return false;
}

const char* reasonText(int status)
{
    switch (status) {
    case 400:
        return "Bad request.";
    case 401:
        return "Sign in first.";
    case 403:
        return "Not allowed.";
    case 404:
        return "Not found.";
    case 405:
        return "Method not allowed.";
    case 408:
        return "The request body did not arrive in time.";
    case 413:
        return "The request body is too large.";
    case 414:
        return "The request URL is too long.";
    case 415:
        return "Unsupported media type.";
    default:
        // Statuses without a text of their own are told apart only as server or client errors.
        return status >= 500 ? "Internal server error." : "The request was refused.";
    }
}

// A dropped request is recorded with status 0, since no answer is sent for it.
void recordRequest(ServerContext& ctx, const httplib::Request& req, int status, bool dropped)
{
    QJsonObject headers;
    for (const auto& [name, value] : req.headers) {
        QString key = QString::fromStdString(name).toLower();
        // cpp-httplib puts these among the headers itself; the client did not send them.
        if (key == "remote_addr" || key == "remote_port" || key == "local_addr" || key == "local_port")
            continue;
        // Secrets never reach the log: only the presence of a bearer token.
        headers.insert(key, key == "authorization" ? QString("<redacted>") : QString::fromStdString(value));
    }
    QJsonArray form;
    for (const auto& f : RequestTrace::takeFormFields())
        form.append(QString::fromStdString(f));
    // Taken from the raw target, so the query stays encoded as it was sent: "/a?b=%20" records
    // "b=%20". Without a question mark it is an empty text.
    const auto q = req.target.find('?');
    QJsonObject entry{{"method", QString::fromStdString(req.method)},
                      {"path", QString::fromStdString(req.path)},
                      {"query", q == std::string::npos ? QString() : QString::fromStdString(req.target.substr(q + 1))},
                      {"headers", headers},
                      {"form_fields", form},
                      {"status", status},
                      {"dropped", dropped}};
    ctx.requests.add(std::move(entry));
}

int portOf(const sockaddr_storage& a)
{
    // The family tells which address struct the storage really holds. Ports are stored in network
    // byte order and are converted to compare with the request's.
    if (a.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(a).sin_port);
    if (a.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(a).sin6_port);
    return -1;
}

// cpp-httplib does not hand the connection to handlers; find it among our descriptors by its two ports.
int connectionSocket(const httplib::Request& req)
{
    DIR* dir = opendir("/proc/self/fd");
    if (!dir)
        return -1;
    int found = -1;
    while (dirent* e = readdir(dir)) {
        char* end = nullptr;
        const long fd = std::strtol(e->d_name, &end, 10);
        // Skips "." and "..", which are not numbers.
        if (*end || end == e->d_name)
            continue;
        sockaddr_storage local{}, peer{};
        socklen_t ll = sizeof local, pl = sizeof peer;
        // Plain files fail the first call and listening sockets the second, so only connected
        // sockets go on.
        if (getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&local), &ll) != 0 ||
            getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &pl) != 0)
            continue;
        // Connections accepted on one listening port share the local port, so the peer's port is
        // needed to tell them apart.
        if (portOf(local) == req.local_port && portOf(peer) == req.remote_port) {
            found = static_cast<int>(fd);
            break;
        }
    }
    closedir(dir);
    // The descriptor still belongs to cpp-httplib; the caller must not close it.
    return found;
}

// Sends only the first bytes of the answer, then closes: the client sees a cut-off body.
void truncateBody(httplib::Response& res, long long keep)
{
    // The provider runs after this function has returned, so the body moves into shared storage
    // that the lambda keeps alive.
    auto body = std::make_shared<std::string>(std::move(res.body));
    res.body.clear();
    const std::string type = res.get_header_value("Content-Type");
    // Never more than there is: keep 10 on a body of 4 bytes gives 4.
    const auto limit = static_cast<std::size_t>(std::min<long long>(keep, static_cast<long long>(body->size())));
    // The full size is announced although at most limit bytes follow, which is how the client can
    // tell that the body was cut.
    res.set_content_provider(body->size(), type, [body, limit](size_t offset, size_t, httplib::DataSink& sink) {
        if (offset < limit)
            sink.write(body->data() + offset, limit - offset);
        // Returning false makes cpp-httplib give up on the answer instead of asking for the rest.
        return false;
    });
}

// The largest body a route takes: an upload's form with its file, or a JSON (or form) body for every other route.
std::size_t bodyLimit(const ServerContext& ctx, const httplib::Request& req)
{
    // The extra 256 KiB leaves room for the form's other fields and its boundaries around the
    // file.
    if (req.method == "POST" && req.path == "/wallpapers")
        return ctx.options.maxUploadBytes + 256 * 1024;
    return ctx.options.maxJsonBytes;
}

// A declared length above the route's limit, decided before a byte of the body is read.
bool declaresTooLargeBody(const ServerContext& ctx, const httplib::Request& req)
{
    if (!req.has_header("Content-Length"))
        return false;
    const std::string declared = req.get_header_value("Content-Length");
    unsigned long long length = 0;
    const auto [end, error] = std::from_chars(declared.data(), declared.data() + declared.size(), length);
    // A number too big for 64 bits is surely above the limit.
    if (error == std::errc::result_out_of_range)
        return true;
    // Text that is not wholly a number gives false here; hasAmbiguousFraming has to run first, as
    // it refuses such a length.
    return error == std::errc() && end == declared.data() + declared.size() && length > bodyLimit(ctx, req);
}

bool isDigits(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// A body whose end can't be told for sure: a length that is no plain number (or given twice), a length beside
// chunked framing, or a transfer coding other than chunked. Read any way, it would leave the server waiting for
// bytes that never come, or take part of one request for the next.
bool hasAmbiguousFraming(const httplib::Request& req)
{
    const auto lengths = req.get_header_value_count("Content-Length");
    const auto codings = req.get_header_value_count("Transfer-Encoding");
    // Two equal lengths are refused as well, since only the count is looked at.
    if (lengths > 1 || codings > 1 || (lengths == 1 && codings == 1))
        return true;
    if (lengths == 1)
        return !isDigits(req.get_header_value("Content-Length"));
    if (codings == 1) {
        // Compared without regard to case, so "Chunked" passes, while a list such as "gzip,
        // chunked" does not.
        std::string coding = req.get_header_value("Transfer-Encoding");
        for (auto& c : coding)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return coding != "chunked";
    }
    return false;
}

} // namespace

// The hooks keep a reference to ctx, so it must outlive the server.
void installMiddleware(httplib::Server& server, ServerContext& ctx)
{
    server.set_pre_routing_handler([&ctx](const httplib::Request& req, httplib::Response& res) {
        // Cleared before any early return, or a refused request could be changed by, or recorded
        // with, what an earlier one left behind.
        RequestTrace::setFault(std::nullopt);
        RequestTrace::setFormFields({});
        RequestTrace::setLogged(false);
        ConnectionStream* connection = ConnectionStream::current();
        // Chunked bodies (and bodies without a length) declare nothing: the cap holds while the body streams in.
        if (connection)
            connection->limitBody(bodyLimit(ctx, req));
        if (hasAmbiguousFraming(req)) {
            sendError(res, 400, "The length of the request body is not clear.", "bad_framing");
            // The body is left unread, so its bytes would be taken for the next request if the
            // connection stayed open.
            res.set_header("Connection", "close");
            if (connection)
                connection->markSpent();
            return httplib::Server::HandlerResponse::Handled;
        }
        if (declaresTooLargeBody(ctx, req)) {
            sendError(res, 413, reasonText(413), "payload_too_large");
            res.set_header("Connection", "close");
            if (connection)
                connection->markSpent();
            return httplib::Server::HandlerResponse::Handled;
        }
        if (!ctx.options.testMode || isTestPath(req.path))
            return httplib::Server::HandlerResponse::Unhandled;
        // The match is counted as used here, whatever the rule then does.
        auto fault = ctx.faults.take(req.method, req.path);
        if (!fault)
            return httplib::Server::HandlerResponse::Unhandled;
        // Blocks the thread that serves this request; a drop or an injected answer comes only
        // after the wait.
        if (fault->delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(fault->delayMs));
        if (fault->drop) {
            recordRequest(ctx, req, 0, true);
            // Marked at once, so the post-routing hook does not record the same request again.
            RequestTrace::setLogged(true);
            const int sock = connectionSocket(req);
            // Ends the traffic both ways but leaves the descriptor open for cpp-httplib to close.
            // Closing it here could free the number for another connection while it is still in
            // use.
            if (sock >= 0)
                ::shutdown(sock, SHUT_RDWR);
            res.status = 500;
            return httplib::Server::HandlerResponse::Handled;
        }
        // Kept for the post-routing hook, which applies the rule's Cache-Control and truncation.
        RequestTrace::setFault(fault);
        // With status 0 the real handler runs, and the rule only delays or alters its answer.
        if (fault->status == 0)
            return httplib::Server::HandlerResponse::Unhandled;
        if (fault->body.empty())
            sendError(res, fault->status, "Injected fault.", "injected_fault");
        else {
            res.status = fault->status;
            res.set_content(fault->body, fault->contentType.empty() ? kJsonType : fault->contentType);
        }
        return httplib::Server::HandlerResponse::Handled;
    });

    server.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        ConnectionStream* connection = ConnectionStream::current();
        // The connection knows why reading stopped, so its reason replaces the status set so far.
        if (connection && connection->bodyOverflowed()) {
            sendError(res, 413, reasonText(413), "payload_too_large");
        } else if (connection && connection->bodyTooSlow()) {
            sendError(res, 408, reasonText(408), "body_timeout");
        }
        // A refused body is not read to its end: nothing after it on this connection can be understood.
        if (res.status == 413 || res.status == 408) {
            res.set_header("Connection", "close");
            if (connection)
                connection->markSpent();
        }
        // An answer that already has content keeps it, so messages set by handlers survive; only a
        // bare status, such as a 404 for an unknown route, gets a text below.
        if (!res.body.empty() || res.content_provider_)
            return httplib::Server::HandlerResponse::Unhandled;
        sendError(res, res.status, reasonText(res.status));
        return httplib::Server::HandlerResponse::Handled;
    }));

    server.set_exception_handler([&ctx](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
        std::string what = "unknown error";
        // An exception_ptr can't be read directly; throwing it again gives access to its message.
        // Something not derived from std::exception keeps the default text.
        try {
            std::rethrow_exception(ep);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) { }
        ctx.log.line("Error in " + req.method + " " + req.path + ": " + what);
        // The client gets a fixed text, and the exception's own message goes only to the log.
        sendError(res, 500, "Internal server error.", "internal");
    });

    server.set_post_routing_handler([&ctx](const httplib::Request& req, httplib::Response& res) {
        const bool get = req.method == "GET" || req.method == "HEAD";
        if (const auto& rule = RequestTrace::fault(); rule && !rule->cacheControl.empty())
            res.set_header("Cache-Control", rule->cacheControl);
        const std::string cache = res.get_header_value("Cache-Control");
        // Only a body held in memory can be hashed. Answers streamed by a content provider have an
        // empty body here and get no tag.
        if (get && res.status == 200 && !res.body.empty() && cache != "no-store") {
            if (cache.empty())
                res.set_header("Cache-Control", "private, no-cache");
            // The answer may differ by user and language, so a cache must not reuse it across
            // them.
            res.set_header("Vary", "Authorization, Accept-Language");
            std::string etag(1, '"');
            // The tag is made from the content: the first 32 characters of the hash between
            // quotes. Equal bodies give equal tags, even after a restart.
            etag.append(sha256Hex(res.body), 0, 32);
            etag.push_back('"');
            res.set_header("ETag", etag);
            if (etagMatches(req.get_header_value("If-None-Match"), etag)) {
                res.status = 304;
                res.body.clear();
                // Both headers describe the body that was just removed.
                res.headers.erase("Content-Length");
                res.headers.erase("Content-Type");
            }
        }
        const auto& fault = RequestTrace::fault();
        // Comes after the tag, which needs the whole body, because truncateBody moves the body
        // away. A 304 has none left and is not cut.
        if (fault && fault->truncateBytes >= 0 && !res.body.empty())
            truncateBody(res, fault->truncateBytes);
        // Recorded before the answer goes out, so a client that reads the log next finds its request there.
        if (ctx.options.testMode && !isTestPath(req.path) && !RequestTrace::logged()) {
            recordRequest(ctx, req, res.status, false);
            RequestTrace::setLogged(true);
        }
    });

    server.set_logger([&ctx](const httplib::Request& req, const httplib::Response& res) {
        // Test calls and media that were served well stay out of the log, but a media request that
        // fails, such as a 404, is still printed.
        const bool quiet = isTestPath(req.path) || (req.path.rfind("/media/", 0) == 0 && res.status < 400);
        if (!quiet)
            ctx.log.line(req.method + " " + req.path + " " + std::to_string(res.status));
    });
}

} // namespace dusklane::devserver
