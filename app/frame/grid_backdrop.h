#pragma once

#include <QWidget>

namespace app::frame {

// The line grid behind the full-window screens outside the shell: 0.5 px lines, every 40 px from 0, in the border
// grey at 30 %.
class GridBackdrop : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSpacing = 40;

    explicit GridBackdrop(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace app::frame
