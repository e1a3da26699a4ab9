#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

namespace app::kit {

// An endless progress spinner: an arc in one colour turning once every 1.33 s, drawn in the middle of the widget
// at the given diameter. It repaints only while shown, and stands still with animations off (duration factor 0).
class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(QWidget* parent = nullptr);

    void setColor(const QColor& color);
    void setStrokeWidth(double width);
    // The arc's diameter (the widget's smaller side when 0).
    void setDiameter(double diameter);

    [[nodiscard]] QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor m_color = Qt::white;
    double m_stroke = 4;
    double m_diameter = 0;
    QTimer m_frames;
};

} // namespace app::kit
