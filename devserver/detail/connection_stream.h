#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>

namespace dusklane::devserver {

// One accepted connection as cpp-httplib reads and writes it, with the limits its own socket stream lacks: the
// request line and headers must arrive whole before a deadline (a slow or silent client cannot hold a worker for
// long), and a request's body may be capped while it streams in (chunk framing counts, as sent). A connection
// whose body was refused or left unread is spent: it carries no further request.
class ConnectionStream final : public httplib::Stream {
public:
    using Clock = std::chrono::steady_clock;

    // How long a body may take: `grace`, plus a second for every `bytesPerSecond` of it that has arrived.
    struct BodyPace {
        std::chrono::milliseconds grace{5000};
        std::size_t bytesPerSecond = 64 * 1024;
    };

    ConnectionStream(socket_t sock, std::chrono::milliseconds readTimeout, std::chrono::milliseconds writeTimeout,
                     BodyPace bodyPace);

    // Drops what is left of the last request in the buffer, then waits up to `idle` for the first byte of the next
    // request; false when none came, the peer closed, or `giveUp` said so (asked every few milliseconds).
    [[nodiscard]] bool awaitRequest(std::chrono::milliseconds idle, const std::function<bool()>& giveUp = {});
    // A new request: its head must be read by `headDeadline`.
    void beginRequest(Clock::time_point headDeadline);
    // The head has been read (the routing starts): from here on the body is read at the body's pace (see BodyPace),
    // and reading more than `bytes` of it, or too slowly, fails and spends the connection.
    void limitBody(std::size_t bytes);
    [[nodiscard]] bool bodyOverflowed() const { return m_overflowed; }
    [[nodiscard]] bool bodyTooSlow() const { return m_tooSlow; }
    void markSpent() { m_spent = true; }
    [[nodiscard]] bool spent() const { return m_spent; }
    // After the last answer of a spent connection: no more writes, then what the client still sends is read and
    // dropped for a moment, so the answer is not lost to a reset.
    void drainBeforeClose();

    // The connection the calling worker thread serves, if any (handlers run on that thread).
    [[nodiscard]] static ConnectionStream* current();
    class Serving {
    public:
        explicit Serving(ConnectionStream& stream);
        ~Serving();
        Serving(const Serving&) = delete;
        Serving& operator=(const Serving&) = delete;
    };

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return m_sock; }

private:
    // How long the next wait for input may last: what is left of the head's time, or the read time-out.
    [[nodiscard]] std::chrono::milliseconds readWait() const;
    [[nodiscard]] bool fill();

    socket_t m_sock;
    std::chrono::milliseconds m_readTimeout;
    std::chrono::milliseconds m_writeTimeout;
    BodyPace m_bodyPace;
    char m_buffer[4096];
    std::size_t m_begin = 0;
    std::size_t m_end = 0;

    bool m_inHead = true;
    Clock::time_point m_headDeadline;
    std::size_t m_bodyRead = 0;
    std::optional<std::size_t> m_bodyLimit;
    Clock::time_point m_bodyStart;
    bool m_overflowed = false;
    mutable bool m_tooSlow = false;
    bool m_spent = false;
};

} // namespace dusklane::devserver
