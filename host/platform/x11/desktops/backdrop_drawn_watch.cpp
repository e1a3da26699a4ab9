#include "host/platform/x11/desktops/backdrop_drawn_watch.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <algorithm>
#include <optional>

#include "host/platform/x11/x11_connection.h"

namespace host::platform::x11 {

BackdropDrawnWatch::BackdropDrawnWatch(const QString& displayName)
{
    const QByteArray name = displayName.toLocal8Bit();
    m_connection = X11Connection::open(displayName.isEmpty() ? nullptr : name.constData());
    if (!m_connection) {
        return;
    }
    auto guard = m_connection->lock();
    m_property = m_connection->atom("_XROOTPMAP_ID");
    XSelectInput(m_connection->display(), m_connection->root(), PropertyChangeMask);
    m_connection->sync();
}

BackdropDrawnWatch::~BackdropDrawnWatch() = default;

int BackdropDrawnWatch::currentWorkspace() const
{
    if (!m_connection) {
        return 0;
    }
    const auto current = m_connection->cardinals(m_connection->root(), "_NET_CURRENT_DESKTOP", XA_CARDINAL);
    return current && !current->empty() ? static_cast<int>(current->front()) : 0;
}

void BackdropDrawnWatch::waitForDrawn(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout)
{
    if (!m_connection) {
        return;
    }
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + timeout;
    Display* display = m_connection->display();
    std::optional<Clock::time_point> last; // the last drawing seen
    while (true) {
        {
            auto guard = m_connection->lock();
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == PropertyNotify && event.xproperty.atom == m_property) {
                    last = Clock::now();
                }
            }
        }
        const auto now = Clock::now();
        const auto until = last ? std::min(end, *last + quiet) : end;
        if (now >= until) {
            return;
        }
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count()) + 1);
    }
}

} // namespace host::platform::x11
