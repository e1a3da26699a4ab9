#pragma once

#include <QColor>
#include <QWidget>

#include <chrono>

namespace app::kit {

// A loading placeholder: a rounded box of the base colour with a lighter band sweeping from left to right once per
// period, without end (the Shimmer of the skeleton cards: base #121212, highlight #1F1F1F, 1.5 s). Every box reads
// the same clock, so boxes on screen sweep together. With animations off (duration factor 0) the band stands still.
class ShimmerBox : public QWidget {
    Q_OBJECT
public:
    explicit ShimmerBox(QWidget* parent = nullptr);
    ~ShimmerBox() override;

    void setRadius(double radius);
    void setColors(const QColor& base, const QColor& highlight);
    void setPeriod(std::chrono::milliseconds period);

    // Where the band is, 0..1 of its sweep, at the clock's present time.
    [[nodiscard]] double phase() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    double m_radius = 8;
    QColor m_base;
    QColor m_highlight;
    std::chrono::milliseconds m_period{1500};
};

} // namespace app::kit
