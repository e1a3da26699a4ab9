#pragma once

#include <QObject>

#include <array>
#include <functional>
#include <memory>

#include <csignal>

class QSocketNotifier;

namespace host::platform::linux_desktop {

// SIGTERM (log-out, kill), SIGINT (Ctrl+C) and SIGHUP (the terminal went away) turned into one call on the Qt
// loop, so that the program leaves as it does from its menu. The handler only writes the signal's number to a
// socket; everything else happens in the loop. After the first signal the actions from before come back (the
// defaults): a second one ends a program that hangs on its way out. One instance at a time; platform thread.
class TerminationSignals final : public QObject {
public:
    explicit TerminationSignals(std::function<void(int signal)> onSignal);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // False when the socket could not be made: the signals keep their default actions.
    [[nodiscard]] bool armed() const { return m_notifier != nullptr; }

private:
    void takeSignal();
    void restoreBefore();

    std::function<void(int)> m_onSignal;
    int m_fds[2] = {-1, -1};
    std::array<struct sigaction, 3> m_before{}; // SIGTERM, SIGINT, SIGHUP as they were
    bool m_restored = false;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace host::platform::linux_desktop
