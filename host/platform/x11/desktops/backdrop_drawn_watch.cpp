#include "host/platform/x11/desktops/backdrop_drawn_watch.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include "host/platform/x11/x11_connection.h"

namespace host::platform::x11 {

BackdropDrawnWatch::BackdropDrawnWatch(const QString& displayName)
{
    const QByteArray name = displayName.toLocal8Bit();
    m_connection = X11Connection::open(displayName.isEmpty() ? nullptr : name.constData());
    if (!m_connection)
        return;
    auto guard = m_connection->lock();
    m_property = m_connection->atom("_XROOTPMAP_ID");
    XSelectInput(m_connection->display(), m_connection->root(), PropertyChangeMask);
    m_connection->sync();
}

BackdropDrawnWatch::~BackdropDrawnWatch() = default;

int BackdropDrawnWatch::currentWorkspace() const
{
    if (!m_connection)
        return 0;
    const auto current = m_connection->cardinals(m_connection->root(), "_NET_CURRENT_DESKTOP", XA_CARDINAL);
    return current && !current->empty() ? static_cast<int>(current->front()) : 0;
}

void BackdropDrawnWatch::waitForDrawn(int count, std::chrono::milliseconds timeout)
{
    if (!m_connection)
        return;
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + timeout;
    Display* display = m_connection->display();
    int seen = 0;
    while (true) {
        {
            auto guard = m_connection->lock();
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == PropertyNotify && event.xproperty.atom == m_property)
                    ++seen;
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (seen >= count || left <= 0)
            return;
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left));
    }
}

} // namespace host::platform::x11
