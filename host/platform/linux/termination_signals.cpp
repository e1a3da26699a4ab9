#include "host/platform/linux/termination_signals.h"

#include <QSocketNotifier>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace host::platform::linux_desktop {

namespace {

constexpr std::array<int, 3> kSignals = {SIGTERM, SIGINT, SIGHUP};

// A signal handler gets no context: the write end is the one thing it may see.
std::atomic<int> g_writeEnd{-1};

extern "C" void WriteSignalNumber(int signal)
{
    const int saved = errno;
    const int fd = g_writeEnd.load(std::memory_order_relaxed);
    if (fd >= 0) {
        const unsigned char number = static_cast<unsigned char>(signal);
        [[maybe_unused]] const ssize_t written = ::write(fd, &number, 1);
    }
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal) : m_onSignal(std::move(onSignal))
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, m_fds) != 0) {
        m_fds[0] = m_fds[1] = -1;
        return;
    }
    m_notifier = new QSocketNotifier(m_fds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { takeSignal(); });
    g_writeEnd.store(m_fds[1]);
    struct sigaction action { };
    action.sa_handler = WriteSignalNumber;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        ::sigaction(kSignals[i], &action, &m_before[i]);
    }
}

TerminationSignals::~TerminationSignals()
{
    restoreBefore();
    g_writeEnd.store(-1);
    for (int& fd : m_fds) {
        if (fd >= 0) {
            ::close(fd);
        }
        fd = -1;
    }
}

void TerminationSignals::restoreBefore()
{
    if (!m_notifier || m_restored) {
        return;
    }
    m_restored = true;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        ::sigaction(kSignals[i], &m_before[i], nullptr);
    }
}

void TerminationSignals::takeSignal()
{
    unsigned char number = 0;
    bool got = false;
    while (::read(m_fds[0], &number, 1) == 1) {
        got = true;
    }
    if (!got) {
        return;
    }
    m_notifier->setEnabled(false);
    restoreBefore();
    if (m_onSignal) {
        m_onSignal(number);
    }
}

} // namespace host::platform::linux_desktop
