#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

namespace e2e {

// For driving the real program from outside (the end-to-end tests): loaded into the program as a Qt plugin
// (geometry_dump_plugin.cpp) with DUSKLANE_WIDGET_GEOMETRY_FILE set, it writes the screen geometry of every shown
// widget that has an object name, of every top-level window and of the entries of open menus to that file a few
// times a second. Without the variable nothing runs. While a file of the same name with ".pause" added exists,
// nothing is looked at (finding where the windows are costs round trips to the X server; a benchmark measures the
// program without them).
class WidgetGeometryDump : public QObject {
public:
    static constexpr const char* kFileVariable = "DUSKLANE_WIDGET_GEOMETRY_FILE";
    // The name QT_QPA_GENERIC_PLUGINS gives to have Qt load it.
    static constexpr const char* kPluginKey = "dusklanegeometry";

    // Does nothing when `file` is empty.
    explicit WidgetGeometryDump(QString file);

    // One line per entry, its fields separated by tabs: kind ("widget", "window" or "action"), name, x, y,
    // width, height, window id, enabled (1 or 0), text (the widget's "text" property, what a text field shows,
    // a window's title or an action's text; on one line), on top (1 when what the window draws at the widget's
    // centre is the widget or one of its children, 0 when something else of the window covers that point),
    // opacity in percent (100 unless the widget or an ancestor is being faded by an opacity effect).
    // A snapshot reaches the file only after the window has painted what it shows: paints wait as low-priority
    // events, and the write is queued behind them.
    [[nodiscard]] static QByteArray snapshot();

protected:
    bool event(QEvent* event) override;

private:
    void look();
    void write();
    void followMarker();

    QString m_file;
    QTimer m_timer;
    QFileSystemWatcher m_watcher;
    QByteArray m_last;
    QByteArray m_pending;
    bool m_writeQueued = false;
};

} // namespace e2e
