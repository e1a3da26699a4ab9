/*
 * Implements a caption strip and the buttons painted on it. Button clicks, drags and double clicks
 * turn into calls on the host's window control, which is looked up anew for each action. The glyph
 * of the maximise button is the strip's only record of the window state; it is refreshed after a
 * toggle, on show and when the top-level window reports a state change. The buttons accept their
 * mouse presses, so pressing one does not start a drag of the strip.
 */
#include "ui/window_caption_bar.h"

#include "kit/core/log.h"
#include "services/app/module_plugins.h"

#include "engine/api/plugin_registry.h"
#include "engine/api/plugins/window_control.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

namespace app::frame {

WindowCaptionBar::WindowCaptionBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("WindowCaptionBar"));
    setFixedHeight(m_style.height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Keeps Qt from filling the strip, so the page beneath stays visible.
    setAttribute(Qt::WA_NoSystemBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The stretch pushes the buttons to the right; the space it leaves belongs to the strip
    // itself, whose mouse handlers move the window.
    row->addStretch(1);
    m_minimize = new CaptionButton(CaptionButton::Glyph::Minimize, m_style, this);
    m_minimize->setObjectName(QStringLiteral("CaptionMinimize"));
    m_maximize = new CaptionButton(CaptionButton::Glyph::Maximize, m_style, this);
    m_maximize->setObjectName(QStringLiteral("CaptionMaximize"));
    m_close = new CaptionButton(CaptionButton::Glyph::Close, m_style, this);
    m_close->setObjectName(QStringLiteral("CaptionClose"));
    row->addWidget(m_minimize);
    row->addWidget(m_maximize);
    row->addWidget(m_close);

    connect(m_minimize, &CaptionButton::clicked, this, [] {
        if (auto* window = windowControl()) {
            window->minimize();
        }
    });
    connect(m_maximize, &CaptionButton::clicked, this, &WindowCaptionBar::toggleMaximized);
    connect(m_close, &CaptionButton::clicked, this, [] {
        if (auto* window = windowControl()) {
            window->close();
        }
    });
}

engine::WindowControl* WindowCaptionBar::windowControl()
{
    engine::PluginRegistry* registry = services::pluginRegistry();
    // The result can be null, both without a registry and without the facility, so callers check
    // it.
    engine::WindowControl* control = registry ? registry->find<engine::WindowControl>() : nullptr;
    if (!control) {
        kit::logLine(QStringLiteral("[WindowCaptionBar] No window-control facility"));
    }
    return control;
}

bool WindowCaptionBar::showsRestore() const
{
    return m_maximize->glyph() == CaptionButton::Glyph::Restore;
}

void WindowCaptionBar::toggleMaximized()
{
    engine::WindowControl* window = windowControl();
    if (!window) {
        return;
    }
    if (window->isMaximized()) {
        window->unmaximize();
    } else {
        window->maximize();
    }
    // Shows the new state at once if the host has already applied it; if the window changes later,
    // eventFilter() catches that.
    refreshState();
}

void WindowCaptionBar::refreshState()
{
    // Looks the facility up directly, since windowControl() would write a log line on every show
    // and state change when there is none. A missing facility counts as not maximised.
    engine::PluginRegistry* registry = services::pluginRegistry();
    engine::WindowControl* control = registry ? registry->find<engine::WindowControl>() : nullptr;
    const bool maximized = control ? control->isMaximized() : false;
    m_maximize->setGlyph(maximized ? CaptionButton::Glyph::Restore : CaptionButton::Glyph::Maximize);
}

// The filter is installed here and not in the constructor, because the top-level window is known
// only once the strip has been placed in it.
void WindowCaptionBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window's own state changes (a keyboard shortcut, the window manager) flip the maximise glyph too.
    if (QWidget* top = window(); top != m_watchedWindow) {
        if (m_watchedWindow) {
            m_watchedWindow->removeEventFilter(this);
        }
        m_watchedWindow = top;
        top->installEventFilter(this);
    }
    refreshState();
}

bool WindowCaptionBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::WindowStateChange) {
        refreshState();
    }
    // The filter only observes: the base class returns false, so the window still receives its
    // event.
    return QWidget::eventFilter(watched, event);
}

void WindowCaptionBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressPosition = event->position().toPoint();
        // A press only arms the drag; mouseMoveEvent() starts it and a release disarms it.
        m_dragArmed = true;
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void WindowCaptionBar::mouseMoveEvent(QMouseEvent* event)
{
    // The move starts once the pointer travels, not on the press: the window manager's move grab would swallow the
    // second click of a double click.
    if (m_dragArmed && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - m_pressPosition).manhattanLength() >= QApplication::startDragDistance()) {
        // Disarmed first, so one press starts at most one move. With a drag distance of 10, a
        // press at (100, 10) and a pointer at (106, 14) give 6 + 4 = 10, which is enough.
        m_dragArmed = false;
        if (auto* window = windowControl()) {
            window->startDragging();
        }
    }
    event->accept();
}

void WindowCaptionBar::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragArmed = false;
    QWidget::mouseReleaseEvent(event);
}

void WindowCaptionBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Qt delivers the second press of a double click as this event and not through
        // mousePressEvent(), so the drag stays unarmed while the button is held.
        m_dragArmed = false;
        toggleMaximized();
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

CaptionButton::CaptionButton(Glyph glyph, const kit::CaptionBarStyle& style, QWidget* parent)
    : QWidget(parent), m_glyph(glyph), m_style(style)
{
    setFixedSize(style.buttonWidth, style.height);
    // Makes Qt repaint the button when the pointer enters or leaves.
    setAttribute(Qt::WA_Hover);
}

void CaptionButton::setGlyph(Glyph glyph)
{
    // Refreshes often set the same glyph again; those cause no repaint.
    if (glyph != m_glyph) {
        m_glyph = glyph;
        update();
    }
}

void CaptionButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void CaptionButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    m_pressed = false;
    update();
    QWidget::leaveEvent(event);
}

void CaptionButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        update();
    }
    // Accepted for every mouse button, or the press would pass to the strip below and arm a window
    // drag. The default double-click handler calls this one too, so the second of two quick clicks
    // also counts as a press.
    event->accept();
}

void CaptionButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Saved before the flag is cleared, as the click test below still needs it.
    const bool wasPressed = m_pressed;
    m_pressed = false;
    update();
    event->accept();
    // Qt keeps sending events to the pressed widget while the button is held, so the release can
    // lie outside; dragging off the button thus cancels the click. The signal comes last, after
    // the state has been updated.
    if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
    }
}

void CaptionButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool close = m_glyph == Glyph::Close;
    if (m_hovered || m_pressed) {
        // The close button has one background for both hover and press; the others show the
        // pressed colour first.
        const QRgb background =
            close ? m_style.closeHoverBackground : (m_pressed ? m_style.pressedBackground : m_style.hoverBackground);
        painter.fillRect(rect(), QColor::fromRgba(background));
    }
    const QColor glyphColor = QColor::fromRgba(close && m_hovered ? m_style.closeHoverGlyph : m_style.glyph);
    // Only the close glyph has diagonals; the other glyphs are straight lines on pixel centres and
    // stay sharp without smoothing.
    painter.setRenderHint(QPainter::Antialiasing, close);
    // Antialiased diagonals look thinner than the straight glyphs: a slightly wider pen evens them out.
    painter.setPen(QPen(glyphColor, close ? 1.2 : 1.0));
    painter.setBrush(Qt::NoBrush);
    const int s = m_style.glyphSize;
    const QPointF c(width() / 2.0, height() / 2.0);
    // The added half puts a line of width 1 on the centre of a pixel, so it fills one column
    // instead of straddling two. For a width of 46 and a glyph size of 10: 23 - 5 = 18, then 18.5.
    const double left = std::floor(c.x() - s / 2.0) + 0.5;
    const double top = std::floor(c.y() - s / 2.0) + 0.5;
    switch (m_glyph) {
    case Glyph::Minimize:
        painter.drawLine(QPointF(left, std::floor(c.y()) + 0.5), QPointF(left + s, std::floor(c.y()) + 0.5));
        break;
    case Glyph::Maximize:
        // The outline runs along pixel centres, so a side of s - 1 covers s pixels: with 10, from
        // left to left + 9.
        painter.drawRect(QRectF(left, top, s - 1, s - 1));
        break;
    case Glyph::Restore:
        // The front window sits at the lower left. With a size of 10 its side is 7, and its bottom
        // edge at top + 9 matches that of the maximise square.
        painter.drawRect(QRectF(left, top + 2, s - 3, s - 3));
        // Draws only the visible edges of the window behind: up from the front square's top edge,
        // across, down, and back to the front square's right edge at left + 7. Leaving the path
        // open keeps hidden lines out of the front square.
        painter.drawPolyline(QPolygonF({QPointF(left + 2, top + 2), QPointF(left + 2, top), QPointF(left + s - 1, top),
                                        QPointF(left + s - 1, top + s - 3), QPointF(left + s - 3, top + s - 3)}));
        break;
    case Glyph::Close:
        painter.drawLine(QPointF(left, top), QPointF(left + s - 1, top + s - 1));
        painter.drawLine(QPointF(left + s - 1, top), QPointF(left, top + s - 1));
        break;
    }
}

} // namespace app::frame
