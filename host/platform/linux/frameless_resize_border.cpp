#include "host/platform/linux/frameless_resize_border.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWindow>

namespace host::platform::linux_desktop {
namespace {

Qt::CursorShape CursorFor(Qt::Edges edges)
{
    const bool left = edges & Qt::LeftEdge;
    const bool right = edges & Qt::RightEdge;
    const bool top = edges & Qt::TopEdge;
    const bool bottom = edges & Qt::BottomEdge;
    if ((left && top) || (right && bottom)) {
        return Qt::SizeFDiagCursor;
    }
    if ((right && top) || (left && bottom)) {
        return Qt::SizeBDiagCursor;
    }
    if (left || right) {
        return Qt::SizeHorCursor;
    }
    return Qt::SizeVerCursor;
}

} // namespace

FramelessResizeBorder::FramelessResizeBorder(QWidget* window) : m_window(window)
{
    qApp->installEventFilter(this);
}

FramelessResizeBorder::~FramelessResizeBorder()
{
    showCursorFor({});
}

Qt::Edges FramelessResizeBorder::edgesAt(QPointF position) const
{
    if (!m_window || m_window->isMaximized() || m_window->isFullScreen() ||
        m_window->minimumSize() == m_window->maximumSize()) {
        return {};
    }
    Qt::Edges edges;
    const QSize size = m_window->size();
    if (position.x() < kBorder) {
        edges |= Qt::LeftEdge;
    } else if (position.x() >= size.width() - kBorder) {
        edges |= Qt::RightEdge;
    }
    if (position.y() < kBorder) {
        edges |= Qt::TopEdge;
    } else if (position.y() >= size.height() - kBorder) {
        edges |= Qt::BottomEdge;
    }
    return edges;
}

bool FramelessResizeBorder::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_window || watched != m_window->windowHandle()) {
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->buttons() == Qt::NoButton) {
            showCursorFor(edgesAt(mouse->position()));
        }
        return false;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const Qt::Edges edges = edgesAt(mouse->position());
        if (mouse->button() != Qt::LeftButton || !edges) {
            return false;
        }
        // The press is the window system's from here; the page under the border does not see it.
        return m_window->windowHandle()->startSystemResize(edges);
    }
    case QEvent::Leave:
        showCursorFor({});
        return false;
    default:
        return false;
    }
}

void FramelessResizeBorder::showCursorFor(Qt::Edges edges)
{
    if (edges == m_cursorEdges) {
        return;
    }
    if (m_cursorEdges) {
        QGuiApplication::restoreOverrideCursor();
    }
    if (edges) {
        QGuiApplication::setOverrideCursor(CursorFor(edges));
    }
    m_cursorEdges = edges;
}

} // namespace host::platform::linux_desktop
