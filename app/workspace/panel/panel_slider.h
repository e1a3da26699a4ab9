#pragma once

#include <QWidget>

#include <functional>

namespace app::workspace {

// A horizontal slider over [minimum, maximum] in `divisions` equal steps, for the monitor panel: the active part of
// the track in the accent colour, a round knob, and while dragging an optional value label above the knob.
// onChanged runs on every change of the value by the user (press, drag), onChangeEnd once when the press ends.
// Positions past the ends give the end values. Without handlers (setInteractive(false)) it ignores the pointer.
class PanelSlider : public QWidget {
    Q_OBJECT
public:
    PanelSlider(double minimum, double maximum, int divisions, QWidget* parent = nullptr);

    [[nodiscard]] double minimum() const { return m_minimum; }
    [[nodiscard]] double maximum() const { return m_maximum; }
    [[nodiscard]] int divisions() const { return m_divisions; }
    [[nodiscard]] double value() const { return m_value; }
    // The shown value, clamped into the range; runs no handler.
    void setValue(double value);

    void setOnChanged(std::function<void(double)> onChanged) { m_onChanged = std::move(onChanged); }
    void setOnChangeEnd(std::function<void(double)> onChangeEnd) { m_onChangeEnd = std::move(onChangeEnd); }
    void setLabelFormatter(std::function<QString(double)> formatter);
    [[nodiscard]] QString label() const { return m_labelFormatter ? m_labelFormatter(m_value) : QString(); }

    void setInteractive(bool interactive);
    [[nodiscard]] bool isInteractive() const { return m_interactive; }
    [[nodiscard]] bool isDragging() const { return m_dragging; }

    // The value a pointer at x (widget coordinates) picks, snapped to a division; the ends past the track.
    [[nodiscard]] double valueAt(double x) const;
    // Where the knob's centre sits for a value.
    [[nodiscard]] double positionOf(double value) const;

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // A drag ends when the slider goes (its row collapses under it).
    void hideEvent(QHideEvent* event) override;

private:
    void moveTo(double x);

    double m_minimum;
    double m_maximum;
    int m_divisions;
    double m_value;
    bool m_interactive = true;
    bool m_dragging = false;
    std::function<void(double)> m_onChanged;
    std::function<void(double)> m_onChangeEnd;
    std::function<QString(double)> m_labelFormatter;
};

} // namespace app::workspace
