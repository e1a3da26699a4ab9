#pragma once

#include "kit/widgets/animation.h"
#include "workspace/panel/panel_target.h"

#include <QWidget>

class QPushButton;

namespace app::kit {
class TextLabel;
}

namespace app::workspace {

class PanelSlider;
namespace panel {
class TapBox;
}

// "ZOOM": minus, a slider from 50 % to 300 % in steps of 10 %, plus, and the percentage, which a tap sets back to
// 100 %. The slider stores at every step and sends at the end of a drag; the buttons and the percentage store and
// send at once.
class ZoomSection : public QWidget {
    Q_OBJECT
public:
    explicit ZoomSection(QWidget* parent = nullptr);

    void refresh(const PanelTarget& target);

    [[nodiscard]] QPushButton* minusButton() const { return m_minus; }
    [[nodiscard]] QPushButton* plusButton() const { return m_plus; }
    [[nodiscard]] PanelSlider* slider() const { return m_slider; }
    [[nodiscard]] panel::TapBox* percentBox() const { return m_percentBox; }
    [[nodiscard]] QString percentText() const;
    // 1 while the zoom is not 100 % (the percentage is brighter), 0 at 100 %.
    [[nodiscard]] double emphasis() const { return m_emphasis.value(); }

private:
    QPushButton* makeStepButton(const QString& glyphName);
    void applyPercentColour();

    PanelTarget m_target;
    double m_zoom = 1.0;
    QPushButton* m_minus = nullptr;
    QPushButton* m_plus = nullptr;
    PanelSlider* m_slider = nullptr;
    panel::TapBox* m_percentBox = nullptr;
    kit::TextLabel* m_percent = nullptr;
    kit::Animation m_emphasis;
};

} // namespace app::workspace
