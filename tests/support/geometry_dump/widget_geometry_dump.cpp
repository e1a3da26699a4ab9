#include "widget_geometry_dump.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QGraphicsEffect>
#include <QLineEdit>
#include <QMenu>
#include <QSaveFile>
#include <QWidget>

namespace e2e {

namespace {

constexpr int kIntervalMs = 150;
const QEvent::Type kWriteEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

QString oneLine(QString text)
{
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

void addLine(QByteArray& out, const char* kind, const QString& name, QRect rect, quintptr window, bool enabled,
             const QString& text, bool onTop = true, int opacityPercent = 100)
{
    out += kind;
    out += '\t' + oneLine(name).toUtf8();
    out += '\t' + QByteArray::number(rect.x()) + '\t' + QByteArray::number(rect.y());
    out += '\t' + QByteArray::number(rect.width()) + '\t' + QByteArray::number(rect.height());
    out += '\t' + QByteArray::number(window);
    out += enabled ? "\t1" : "\t0";
    out += '\t' + oneLine(text).toUtf8();
    out += onTop ? "\t1" : "\t0";
    out += '\t' + QByteArray::number(opacityPercent) + '\n';
}

// The strength the widget is drawn with: the product of the opacity effects on it and its ancestors.
int opacityPercent(const QWidget& widget)
{
    double opacity = 1.0;
    for (const QWidget* at = &widget; at; at = at->isWindow() ? nullptr : at->parentWidget()) {
        if (const auto* effect = qobject_cast<const QGraphicsOpacityEffect*>(at->graphicsEffect());
            effect && effect->isEnabled())
            opacity *= effect->opacity();
    }
    return static_cast<int>(opacity * 100.0 + 0.5);
}

// The widget drawn topmost at `point` (in `parent`'s coordinates) among the shown descendants of `parent`, by
// stacking order and masks; null when none covers it.
QWidget* drawnAt(const QWidget& parent, QPoint point)
{
    const QObjectList& children = parent.children();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        auto* child = qobject_cast<QWidget*>(*it);
        if (!child || child->isWindow() || !child->isVisible() || !child->geometry().contains(point))
            continue;
        const QPoint inside = point - child->pos();
        if (!child->mask().isEmpty() && !child->mask().contains(inside))
            continue;
        QWidget* deeper = drawnAt(*child, inside);
        return deeper ? deeper : child;
    }
    return nullptr;
}

// Whether the widget (or one of its children) is what its window draws at the widget's centre.
bool onTop(QWidget& widget)
{
    QWidget* window = widget.window();
    QWidget* hit = drawnAt(*window, widget.mapTo(window, widget.rect().center()));
    return hit == &widget || widget.isAncestorOf(hit);
}

QString textOf(const QObject& object)
{
    // What the field shows: a password stays masked.
    if (const auto* edit = qobject_cast<const QLineEdit*>(&object))
        return edit->displayText();
    const QVariant text = object.property("text");
    return text.canConvert<QString>() ? text.toString() : QString();
}

// Named widgets by their names; a text field without a name by its named ancestor's ("LoginEmailField/QLineEdit").
// `clip` is the part of the window (in its coordinates) that the ancestors leave visible; a widget wholly outside
// it (scrolled away) is left out.
void addWidget(QByteArray& out, QWidget& widget, quintptr window, const QString& ancestor, QRect clip)
{
    if (!widget.isVisible())
        return;
    const QPoint inWindow = widget.mapTo(widget.window(), QPoint(0, 0));
    clip &= QRect(inWindow, widget.size());
    if (clip.isEmpty())
        return;
    QString name = widget.objectName();
    if (name.isEmpty() && qobject_cast<QLineEdit*>(&widget))
        name = ancestor + QStringLiteral("/QLineEdit");
    if (!name.isEmpty()) {
        const QRect rect(widget.mapToGlobal(QPoint(0, 0)), widget.size());
        addLine(out, "widget", name, rect, window, widget.isEnabled(), textOf(widget), onTop(widget),
                opacityPercent(widget));
    }
    const QString inner = widget.objectName().isEmpty() ? ancestor : widget.objectName();
    for (QObject* child : widget.children()) {
        if (auto* childWidget = qobject_cast<QWidget*>(child); childWidget && !childWidget->isWindow())
            addWidget(out, *childWidget, window, inner, clip);
    }
}

} // namespace

WidgetGeometryDump::WidgetGeometryDump(QString file) : m_file(std::move(file))
{
    if (m_file.isEmpty())
        return;
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &WidgetGeometryDump::look);
    // The pause marker is watched, not polled: while it exists the program does no work of this helper at all.
    m_watcher.addPath(QFileInfo(m_file).absolutePath());
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &WidgetGeometryDump::followMarker);
    followMarker();
}

void WidgetGeometryDump::followMarker()
{
    const bool paused = QFileInfo::exists(m_file + QStringLiteral(".pause"));
    if (paused)
        m_timer.stop();
    else if (!m_timer.isActive())
        m_timer.start();
}

QByteArray WidgetGeometryDump::snapshot()
{
    QByteArray out;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        const quintptr window = top->internalWinId();
        const QString name =
            top->objectName().isEmpty() ? QString::fromLatin1(top->metaObject()->className()) : top->objectName();
        addLine(out, "window", name, QRect(top->mapToGlobal(QPoint(0, 0)), top->size()), window, top->isEnabled(),
                top->windowTitle());
        addWidget(out, *top, window, name, top->rect());
        if (auto* menu = qobject_cast<QMenu*>(top)) {
            for (QAction* action : menu->actions()) {
                if (action->isSeparator() || !action->isVisible())
                    continue;
                const QRect box = menu->actionGeometry(action);
                addLine(out, "action", action->objectName(), QRect(menu->mapToGlobal(box.topLeft()), box.size()),
                        window, action->isEnabled(), action->text());
            }
        }
    }
    return out;
}

void WidgetGeometryDump::look()
{
    // One write at a time: a newer snapshot waits for the next look, so its paints are queued before its write.
    if (m_writeQueued)
        return;
    QByteArray now = snapshot();
    if (now == m_last)
        return;
    m_pending = std::move(now);
    m_writeQueued = true;
    // Widgets ask for their paint with a low-priority event; this one comes after those already asked for.
    QCoreApplication::postEvent(this, new QEvent(kWriteEvent), Qt::LowEventPriority);
}

bool WidgetGeometryDump::event(QEvent* event)
{
    if (event->type() != kWriteEvent)
        return QObject::event(event);
    m_writeQueued = false;
    write();
    return true;
}

void WidgetGeometryDump::write()
{
    QSaveFile file(m_file);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(m_pending);
    if (file.commit())
        m_last = std::move(m_pending);
    m_pending.clear();
}

} // namespace e2e
