#pragma once

#include <QPainter>
#include <QSizeF>
#include <QWidget>

namespace app::frame {

// The line grid behind the full-window screens outside the shell: lines 0.5 px wide in #1F1F1F at 30 %, every
// 40 px from 0, vertical ones at x = 0, 40, ... below the width and horizontal ones at y = 0, 40, ... below the
// height. It holds no data.
struct GridBackdropPainter {
    static constexpr double kSpacing = 40.0;
    static constexpr double kLineWidth = 0.5;
    static constexpr double kOpacity = 0.30;

    static void paint(QPainter& painter, const QSizeF& size);
};

// A widget filling its area with the near-black window ground and the grid over it.
class GridBackdrop : public QWidget {
    Q_OBJECT
public:
    explicit GridBackdrop(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace app::frame
