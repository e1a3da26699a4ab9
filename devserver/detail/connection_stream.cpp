/*
 * Puts time and size limits around a raw socket by polling before it reads or writes. A request
 * goes through awaitRequest, beginRequest, reads of the head, limitBody, then reads of the body;
 * limitBody switches from the head's deadline to the body's pace. read serves bytes from m_buffer
 * and calls fill when it is empty, and fill asks readWait how long it may block. The flags for an
 * oversized or slow body are cleared by beginRequest, while m_spent, once set, stays set.
 */
#include "devserver/detail/connection_stream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace dusklane::devserver {

namespace {

thread_local ConnectionStream* t_current = nullptr;

using std::chrono::milliseconds;

// Polls against a fixed deadline, so a poll interrupted by a signal restarts with the time left,
// not the full wait. A wait of zero still polls once.
bool waitFor(socket_t sock, short events, milliseconds wait)
{
    pollfd p{sock, events, 0};
    const auto deadline = ConnectionStream::Clock::now() + wait;
    for (;;) {
        // Rounded up: a wait never ends before its time.
        const auto left = std::chrono::ceil<milliseconds>(deadline - ConnectionStream::Clock::now());
        const int r = ::poll(&p, 1, static_cast<int>(std::max<milliseconds::rep>(0, left.count())));
        // A hang-up or error counts as ready, because the recv or send that follows then reports
        // it at once.
        if (r > 0)
            return (p.revents & (events | POLLHUP | POLLERR)) != 0;
        if (r == 0 || errno != EINTR)
            return false;
    }
}

void addressOf(const sockaddr_storage& a, std::string& ip, int& port)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (a.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(a);
        ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        port = ntohs(v4.sin_port);
    } else if (a.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(a);
        ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        port = ntohs(v6.sin6_port);
    }
    ip = text;
}

} // namespace

// The head deadline starts as now, so a read has no time to wait until beginRequest sets a later
// one.
ConnectionStream::ConnectionStream(socket_t sock, milliseconds readTimeout, milliseconds writeTimeout,
                                   BodyPace bodyPace)
    : m_sock(sock), m_readTimeout(readTimeout), m_writeTimeout(writeTimeout), m_bodyPace(bodyPace),
      m_headDeadline(Clock::now())
{ }

ConnectionStream* ConnectionStream::current()
{
    return t_current;
}

// Scopes on one thread must not nest: the destructor stores null and does not bring back an outer
// stream.
ConnectionStream::Serving::Serving(ConnectionStream& stream)
{
    t_current = &stream;
}

ConnectionStream::Serving::~Serving()
{
    t_current = nullptr;
}

bool ConnectionStream::awaitRequest(milliseconds idle, const std::function<bool()>& giveUp)
{
    // As cpp-httplib's own loop, which reads each request through a buffer of its own: what the last request left
    // unread in the buffer (a body its answer did not need) is dropped, not taken for the next request.
    m_begin = m_end = 0;
    constexpr milliseconds kSlice{20};
    const auto until = Clock::now() + idle;
    for (;;) {
        const auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now());
        if (left.count() <= 0)
            return false;
        if (waitFor(m_sock, POLLIN, giveUp ? std::min(left, kSlice) : left))
            break;
        // Without giveUp the wait covered all the time left, so its end is final; with it, a slice
        // of at most 20 ms ended and the loop goes on unless told to stop.
        if (!giveUp || giveUp())
            return false;
    }
    char probe = 0;
    // A closed peer also polls as readable. Peeking tells it apart (0 bytes) and leaves the first
    // byte for read.
    return ::recv(m_sock, &probe, 1, MSG_PEEK) > 0;
}

void ConnectionStream::beginRequest(Clock::time_point headDeadline)
{
    m_inHead = true;
    m_headDeadline = headDeadline;
    m_bodyRead = 0;
    m_bodyLimit.reset();
    m_overflowed = false;
    m_tooSlow = false;
}

void ConnectionStream::limitBody(std::size_t bytes)
{
    m_inHead = false;
    m_bodyLimit = bytes;
    m_bodyStart = Clock::now();
}

milliseconds ConnectionStream::readWait() const
{
    if (m_inHead)
        return std::max(milliseconds(0), std::chrono::duration_cast<milliseconds>(m_headDeadline - Clock::now()));
    // A body trickling in holds a worker as a trickling head would: what has arrived buys time, waiting does not.
    const auto earned = milliseconds(
        m_bodyPace.bytesPerSecond == 0 ? 0
                                       : static_cast<milliseconds::rep>(m_bodyRead * 1000 / m_bodyPace.bytesPerSecond));
    // With the default pace, 131072 bytes read earn 2000 ms, so the deadline lies 7000 ms after
    // limitBody.
    const auto deadline = m_bodyStart + m_bodyPace.grace + earned;
    // Rounded up, so a wait that runs out ends at or after the deadline.
    const auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
        m_tooSlow = true;
        return milliseconds(0);
    }
    // Silence longer than the read time-out ends the wait sooner, without marking the body too
    // slow.
    return std::min(m_readTimeout, left);
}

bool ConnectionStream::fill()
{
    const milliseconds wait = readWait();
    if (wait.count() <= 0 || !waitFor(m_sock, POLLIN, wait)) {
        if (!m_inHead)
            (void)readWait(); // notes a body that has run out of time
        return false;
    }
    ssize_t n = 0;
    do {
        n = ::recv(m_sock, m_buffer, sizeof m_buffer, 0);
    } while (n < 0 && errno == EINTR);
    if (n <= 0)
        return false;
    m_begin = 0;
    m_end = static_cast<std::size_t>(n);
    return true;
}

bool ConnectionStream::is_readable() const
{
    if (m_begin < m_end)
        return true;
    const milliseconds wait = readWait();
    if (wait.count() > 0 && waitFor(m_sock, POLLIN, wait))
        return true;
    if (!m_inHead)
        (void)readWait(); // notes a body that has run out of time
    return false;
}

bool ConnectionStream::is_writable() const
{
    return waitFor(m_sock, POLLOUT, m_writeTimeout);
}

ssize_t ConnectionStream::read(char* ptr, size_t size)
{
    if (m_tooSlow)
        m_spent = true;
    // A stream spent through markSpent alone can still be read; an overflow or a slow body is what
    // blocks further reads.
    if (m_spent && (m_overflowed || m_tooSlow))
        return -1;
    if (m_begin == m_end && !fill()) {
        if (m_tooSlow)
            m_spent = true;
        return -1;
    }
    std::size_t n = std::min(size, m_end - m_begin);
    if (!m_inHead && m_bodyLimit) {
        // A body of exactly the limit passes. With a limit of 10 and 12 bytes buffered, a large
        // read gets 10 and the next one fails here. The check also keeps the subtraction below
        // from wrapping.
        if (m_bodyRead >= *m_bodyLimit) {
            m_overflowed = true;
            m_spent = true;
            return -1;
        }
        n = std::min(n, *m_bodyLimit - m_bodyRead);
        m_bodyRead += n;
    }
    std::memcpy(ptr, m_buffer + m_begin, n);
    m_begin += n;
    return static_cast<ssize_t>(n);
}

ssize_t ConnectionStream::write(const char* ptr, size_t size)
{
    if (!is_writable())
        return -1;
    ssize_t n = 0;
    do {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return, where SIGPIPE would by
        // default end the process. The count may be less than size.
        n = ::send(m_sock, ptr, size, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n;
}

void ConnectionStream::drainBeforeClose()
{
    ::shutdown(m_sock, SHUT_WR);
    constexpr std::size_t kMostDrained = 1024 * 1024;
    const auto until = Clock::now() + milliseconds(1000);
    std::size_t drained = 0;
    // Tested before each recv, so the total can pass the cap by less than one buffer.
    while (drained < kMostDrained) {
        const auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now());
        if (left.count() <= 0 || !waitFor(m_sock, POLLIN, left))
            return;
        const ssize_t n = ::recv(m_sock, m_buffer, sizeof m_buffer, 0);
        if (n <= 0)
            return;
        drained += static_cast<std::size_t>(n);
    }
}

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const
{
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    // On failure ip and port keep the caller's values.
    if (::getpeername(m_sock, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        addressOf(a, ip, port);
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const
{
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    if (::getsockname(m_sock, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        addressOf(a, ip, port);
}

} // namespace dusklane::devserver
