#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

namespace app::kit {

// An indeterminate progress ring: a quarter-open arc turning once a second, `diameter` square, `stroke` wide. It
// turns only while shown and while animations run (it stands still with the duration factor 0).
class ProgressRing : public QWidget {
    Q_OBJECT
public:
    ProgressRing(int diameter, double stroke, const QColor& color, QWidget* parent = nullptr);

    void setColor(const QColor& color);
    [[nodiscard]] QColor color() const { return m_color; }
    [[nodiscard]] int diameter() const { return m_diameter; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_diameter;
    double m_stroke;
    QColor m_color;
    QTimer m_frames;
};

} // namespace app::kit
