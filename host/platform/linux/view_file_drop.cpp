#include "host/platform/linux/view_file_drop.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace host::platform::linux_desktop {
namespace {

std::vector<std::string> LocalPaths(const QMimeData* data)
{
    std::vector<std::string> paths;
    if (!data || !data->hasUrls()) {
        return paths;
    }
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) {
            paths.push_back(url.toLocalFile().toStdString());
        }
    }
    return paths;
}

engine::FileDrop::Point PositionOf(const QDropEvent& event)
{
    return {event.position().x(), event.position().y()};
}

} // namespace

ViewFileDrop::ViewFileDrop(QWidget* view) : m_view(view)
{
    if (!m_view) {
        return;
    }
    m_view->setAcceptDrops(true);
    m_view->installEventFilter(this);
}

ViewFileDrop::~ViewFileDrop()
{
    if (m_view) {
        m_view->removeEventFilter(this);
    }
}

engine::FileDrop::ListenerId ViewFileDrop::addListener(Handlers handlers)
{
    const ListenerId id = m_nextId++;
    m_listeners.emplace_back(id, std::move(handlers));
    return id;
}

void ViewFileDrop::removeListener(ListenerId id)
{
    std::erase_if(m_listeners, [id](const auto& entry) { return entry.first == id; });
}

template <class Call>
void ViewFileDrop::notify(Call call)
{
    // A listener may add or remove listeners while it is called; the ones present at the start are called.
    const auto listeners = m_listeners;
    for (const auto& [id, handlers] : listeners) {
        call(handlers);
    }
}

bool ViewFileDrop::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_view) {
        return false;
    }
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* drag = static_cast<QDragEnterEvent*>(event);
        if (LocalPaths(drag->mimeData()).empty()) {
            return false;
        }
        drag->acceptProposedAction();
        m_dragging = true;
        const Point at = PositionOf(*drag);
        notify([at](const Handlers& h) {
            if (h.entered) {
                h.entered(at);
            }
        });
        return true;
    }
    case QEvent::DragMove: {
        if (!m_dragging) {
            return false;
        }
        auto* drag = static_cast<QDragMoveEvent*>(event);
        drag->acceptProposedAction();
        const Point at = PositionOf(*drag);
        notify([at](const Handlers& h) {
            if (h.moved) {
                h.moved(at);
            }
        });
        return true;
    }
    case QEvent::DragLeave:
        if (!m_dragging) {
            return false;
        }
        m_dragging = false;
        notify([](const Handlers& h) {
            if (h.exited) {
                h.exited();
            }
        });
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const auto paths = LocalPaths(drop->mimeData());
        if (paths.empty()) {
            return false;
        }
        drop->acceptProposedAction();
        m_dragging = false;
        const Point at = PositionOf(*drop);
        notify([&paths, at](const Handlers& h) {
            if (h.dropped) {
                h.dropped(paths, at);
            }
        });
        return true;
    }
    default:
        return false;
    }
}

} // namespace host::platform::linux_desktop
