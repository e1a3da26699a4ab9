#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace host::platform::linux_desktop {

// The resize border a frameless window lacks: within a few pixels of the window's edges the pointer shows the
// resize cursor and a left press starts the window system's resize. Only while the window can be resized (not
// maximised, not full screen, minimum and maximum size apart). Watches the application's events for that window.
class FramelessResizeBorder final : public QObject {
public:
    static constexpr int kBorder = 6;

    explicit FramelessResizeBorder(QWidget* window);
    ~FramelessResizeBorder() override;

    // The edges at a point of the window (its own coordinates); none when resizing is not possible there.
    [[nodiscard]] Qt::Edges edgesAt(QPointF position) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showCursorFor(Qt::Edges edges);

    QPointer<QWidget> m_window;
    Qt::Edges m_cursorEdges;
};

} // namespace host::platform::linux_desktop
